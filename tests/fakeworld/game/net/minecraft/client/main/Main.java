// The fake game of the fake world's client jar: it reports how it was started and ends.
//
// By default it prints "Fake game started", one line "arg: <argument>" per argument, sleeps
// $FAKEWORLD_GAME_SLEEP_MS milliseconds when that is set, prints "Fake game exiting" and ends with
// the exit code $FAKEWORLD_GAME_EXIT (0 when unset). With $FAKEWORLD_GAME_REPORT set to 1 it also
// prints, after the arguments, "classpath: <its class path>", "cwd: <its working folder>", the
// line "crlf line" ended by "\r\n" and the line "bad utf8: " followed by the bytes FF FE and "!".
// With $FAKEWORLD_GAME_BURST set to N it then prints N lines "burst <i>" (i from 0).
package net.minecraft.client.main;

import java.io.BufferedOutputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;

public final class Main {
    public static void main(String[] args) throws Exception {
        System.out.println("Fake game started");
        for (String arg : args) {
            System.out.println("arg: " + arg);
        }
        System.out.flush();
        if ("1".equals(System.getenv("FAKEWORLD_GAME_REPORT"))) {
            OutputStream out = System.out;
            out.write(("classpath: " + System.getProperty("java.class.path") + "\n").getBytes(StandardCharsets.UTF_8));
            out.write(("cwd: " + System.getProperty("user.dir") + "\n").getBytes(StandardCharsets.UTF_8));
            out.write("crlf line\r\n".getBytes(StandardCharsets.UTF_8));
            out.write(new byte[] {'b', 'a', 'd', ' ', 'u', 't', 'f', '8', ':', ' ', (byte) 0xFF, (byte) 0xFE, '!', '\n'});
            out.flush();
        }
        String burst = System.getenv("FAKEWORLD_GAME_BURST");
        if (burst != null && !burst.isEmpty()) {
            OutputStream out = new BufferedOutputStream(System.out, 1 << 16);
            int n = Integer.parseInt(burst);
            for (int i = 0; i < n; i++) {
                out.write(("burst " + i + "\n").getBytes(StandardCharsets.UTF_8));
            }
            out.flush();
        }
        String sleep = System.getenv("FAKEWORLD_GAME_SLEEP_MS");
        if (sleep != null && !sleep.isEmpty()) {
            Thread.sleep(Long.parseLong(sleep));
        }
        System.out.println("Fake game exiting");
        System.out.flush();
        String code = System.getenv("FAKEWORLD_GAME_EXIT");
        System.exit(code == null || code.isEmpty() ? 0 : Integer.parseInt(code));
    }
}
