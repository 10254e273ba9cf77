// A stand-in for lib/ipc in the unit tests: commands answer through handlers set per test, event
// subscriptions are kept so that tests can push events, and every call is recorded.
//
//   vi.mock("../lib/ipc", async () => (await import("../test/fakeIpc")).ipcModule);
import type { EventMessage } from "../lib/ipc";

type Handler = (args: Record<string, unknown>) => unknown;

export interface Call {
  cmd: string;
  args: Record<string, unknown>;
}

class FakeShell {
  calls: Call[] = [];
  private handlers = new Map<string, Handler>();
  private listeners = new Map<string, Set<(e: EventMessage<unknown>) => void>>();
  private nextEventId = 1;
  secrets = new Map<string, string>();

  reset(): void {
    this.calls = [];
    this.handlers.clear();
    this.listeners.clear();
    this.secrets.clear();
    this.nextEventId = 1;
    // The protected-storage service, kept in `secrets`.
    this.on("plugin:secrets|get", ({ key }) => this.secrets.get(String(key)) ?? null);
    this.on("plugin:secrets|set", ({ key, value }) => {
      this.secrets.set(String(key), String(value));
      return null;
    });
    this.on("plugin:secrets|delete", ({ key }) => {
      this.secrets.delete(String(key));
      return null;
    });
  }

  // A handler's value answers the call; a thrown value, or a rejected promise, rejects it.
  on(cmd: string, handler: Handler): void;
  on(cmd: string, value: unknown): void;
  on(cmd: string, handler: unknown): void {
    this.handlers.set(cmd, typeof handler === "function" ? (handler as Handler) : () => handler);
  }

  // Each command of `values` answers its value.
  onAll(values: Record<string, unknown>): void {
    for (const [cmd, value] of Object.entries(values)) this.on(cmd, value);
  }

  reject(cmd: string, value: unknown): void {
    this.handlers.set(cmd, () => Promise.reject(value));
  }

  // Leaves calls of `cmd` unanswered until the returned function is called with an answer.
  hold(cmd: string): { answer: (v: unknown) => void; fail: (v: unknown) => void; count: () => number } {
    const waiting: Array<{ ok: (v: unknown) => void; no: (v: unknown) => void }> = [];
    this.handlers.set(cmd, () => new Promise((ok, no) => waiting.push({ ok, no })));
    return {
      answer: (v) => waiting.splice(0).forEach((w) => w.ok(v)),
      fail: (v) => waiting.splice(0).forEach((w) => w.no(v)),
      count: () => waiting.length,
    };
  }

  invoke = async <T,>(cmd: string, args: Record<string, unknown> = {}): Promise<T> => {
    this.calls.push({ cmd, args: JSON.parse(JSON.stringify(args)) as Record<string, unknown> });
    const h = this.handlers.get(cmd);
    if (!h) throw `Command ${cmd} not found`;
    return (await h(args)) as T;
  };

  listen = async <T,>(event: string, handler: (e: EventMessage<T>) => void): Promise<() => Promise<void>> => {
    this.calls.push({ cmd: "plugin:event|listen", args: { event } });
    let set = this.listeners.get(event);
    if (!set) this.listeners.set(event, (set = new Set()));
    const h = handler as (e: EventMessage<unknown>) => void;
    set.add(h);
    return async () => {
      set.delete(h);
    };
  };

  emit(event: string, payload: unknown): void {
    for (const h of this.listeners.get(event) ?? []) h({ event, id: this.nextEventId++, payload });
  }

  listening(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  called(cmd: string): Call[] {
    return this.calls.filter((c) => c.cmd === cmd);
  }

  commands(): string[] {
    return this.calls.map((c) => c.cmd);
  }
}

export const shell = new FakeShell();

// What the launcher state asks as it starts, answered for a quiet start: no game running, root
// "/r", the modpack and the launcher up to date.
export const quietStartAnswers: Record<string, unknown> = {
  is_minecraft_running: false,
  get_root_dir: "/r",
  check_manifest_update: false,
  "plugin:app|version": "0.8.3",
  check_launcher_update_command: null,
};
shell.reset();

const windowCommand = (cmd: string, args: Record<string, unknown> = {}) => () => shell.invoke<null>(cmd, args);

export const ipcModule = {
  invoke: shell.invoke,
  listen: shell.listen,
  currentWindow: {
    label: "main",
    close: windowCommand("plugin:window|close", { label: "main" }),
    minimize: windowCommand("plugin:window|minimize", { label: "main" }),
    startDragging: windowCommand("plugin:window|start_dragging"),
    toggleMaximize: windowCommand("plugin:window|internal_toggle_maximize"),
  },
};

// Lets every pending promise callback run.
export async function settle(times = 5): Promise<void> {
  for (let i = 0; i < times; i++) await Promise.resolve();
}
