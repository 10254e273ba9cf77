package net.neoforged.fake.processor;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardOpenOption;
import java.util.HashMap;
import java.util.Map;
import net.neoforged.fake.lib.Stamp;

/**
 * The fake installer's client processor. Arguments come in pairs: --side, --data (the installer's
 * data file), --minecraft (the game jar), --mcp (a quoted text), --output (the file to write) and
 * --root. It checks that both files exist, writes plenty to both output streams, writes the output
 * file and appends "client" to root/processor-runs.log. A missing argument or file: a line on
 * standard error and exit status 2.
 */
public final class ClientProcessor {
  private ClientProcessor() {}

  public static void main(String[] args) throws Exception {
    Map<String, String> a = new HashMap<>();
    for (int i = 0; i + 1 < args.length; i += 2) a.put(args[i], args[i + 1]);
    for (String key : new String[] {"--side", "--data", "--minecraft", "--mcp", "--output", "--root"}) {
      if (!a.containsKey(key)) fail("missing argument " + key);
    }
    Path data = Paths.get(a.get("--data"));
    if (!Files.isRegularFile(data)) fail("data file missing: " + data);
    Path game = Paths.get(a.get("--minecraft"));
    if (!Files.isRegularFile(game)) fail("game jar missing: " + game);

    // Much output on both streams: the launcher must read both while it waits.
    for (int i = 0; i < 3000; i++) {
      System.out.println("patching class " + i + " of the fake game");
      System.err.println("processor note " + i);
    }

    String content = "patched by the fake client processor\n"
        + "side=" + a.get("--side") + "\n"
        + "mcp=" + a.get("--mcp") + "\n"
        + "data=" + new String(Files.readAllBytes(data), StandardCharsets.UTF_8) + "\n"
        + Stamp.text() + "\n";
    Path out = Paths.get(a.get("--output"));
    Files.createDirectories(out.getParent());
    Files.write(out, content.getBytes(StandardCharsets.UTF_8));
    Files.write(Paths.get(a.get("--root"), "processor-runs.log"), "client\n".getBytes(StandardCharsets.UTF_8),
        StandardOpenOption.CREATE, StandardOpenOption.APPEND);
  }

  private static void fail(String message) {
    System.err.println(message);
    System.exit(2);
  }
}
