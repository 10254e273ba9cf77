package net.neoforged.fake.processor;

/** The fake installer's server processor: a client install must never run it. */
public final class ServerProcessor {
  private ServerProcessor() {}

  public static void main(String[] args) {
    System.out.println("server processor output");
    System.err.println("the server processor must not run on a client");
    System.exit(1);
  }
}
