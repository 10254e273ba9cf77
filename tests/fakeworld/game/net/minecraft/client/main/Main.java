// The fake game of the fake world's client jar: it reports how it was started and ends.
package net.minecraft.client.main;

public final class Main {
    public static void main(String[] args) throws Exception {
        System.out.println("Fake game started");
        for (String arg : args) {
            System.out.println("arg: " + arg);
        }
        System.out.flush();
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
