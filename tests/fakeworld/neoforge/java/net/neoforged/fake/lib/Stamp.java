package net.neoforged.fake.lib;

/** A class of the processor library, which the client processor finds only through its class path. */
public final class Stamp {
  private Stamp() {}

  public static String text() {
    return "stamped by the processor library";
  }
}
