package net.neoforged.fake.launch;

import java.io.File;

/**
 * The fake loader's main class: says whether the client processor's output (system property
 * fake.patched) is there, then starts the fake game with the same arguments.
 */
public final class Launcher {
  private Launcher() {}

  public static void main(String[] args) throws Exception {
    String patched = System.getProperty("fake.patched");
    boolean present = patched != null && new File(patched).isFile();
    System.out.println("Fake NeoForge launcher: patched jar " + (present ? "present" : "missing"));
    Class.forName("net.minecraft.client.main.Main").getMethod("main", String[].class).invoke(null, (Object) args);
  }
}
