import { afterEach, describe, expect, it } from "vitest";
import { currentWindow, invoke, listen } from "./ipc";

type Message = { cmd: string; args: Record<string, unknown> };

let relay: ((e: Event) => void) | null = null;
const texts: unknown[] = [];

// A relay that answers the way the shell's does: it takes each "ostrel:call" (cancelling it),
// reads its message as the JSON text of one call, and replies later with "ostrel:reply" carrying
// "ostrel-reply:" + {"ok", "v"}.
function installBridge(answer: (m: Message) => { ok: boolean; v: unknown }) {
  const calls: Message[] = [];
  relay = (e: Event) => {
    e.preventDefault();
    const { id, message } = (e as CustomEvent).detail as { id: string; message: unknown };
    texts.push(message);
    const m = JSON.parse(message as string) as Message;
    calls.push(m);
    const reply = "ostrel-reply:" + JSON.stringify(answer(m));
    setTimeout(() => window.dispatchEvent(new CustomEvent("ostrel:reply", { detail: { id, reply } })), 0);
  };
  window.addEventListener("ostrel:call", relay);
  return calls;
}

function push(detail: unknown) {
  window.dispatchEvent(new CustomEvent("ostrel:event", { detail }));
}

afterEach(() => {
  if (relay) window.removeEventListener("ostrel:call", relay);
  relay = null;
  texts.length = 0;
});

describe("invoke", () => {
  it("resolves with the answer and rejects with the rejection value as sent", async () => {
    const calls = installBridge((m) =>
      m.cmd === "plugin:app|version"
        ? { ok: true, v: "0.8.3" }
        : m.cmd === "check_manifest_update"
          ? { ok: false, v: false }
          : { ok: false, v: `Command ${m.cmd} not found` },
    );
    await expect(invoke<string>("plugin:app|version")).resolves.toBe("0.8.3");
    await expect(invoke("check_manifest_update")).rejects.toBe(false);
    await expect(invoke("nope", { a: 1 })).rejects.toBe("Command nope not found");
    expect(calls).toEqual([
      { cmd: "plugin:app|version", args: {} },
      { cmd: "check_manifest_update", args: {} },
      { cmd: "nope", args: { a: 1 } },
    ]);
  });

  it("rejects instead of throwing when the page has no bridge", async () => {
    await expect(invoke("plugin:app|version")).rejects.toThrow(/bridge/);
  });

  it("sends each call as one JSON text, names whole", async () => {
    const calls = installBridge((m) => ({ ok: false, v: `Command ${m.cmd} not found` }));
    await expect(invoke("get_system_ram\u0000x")).rejects.toBe("Command get_system_ram\u0000x not found");
    await expect(invoke("set_root_dir", { path: "/é \u2028" })).rejects.toBeDefined();
    expect(texts).toEqual([
      '{"cmd":"get_system_ram\\u0000x","args":{}}',
      '{"cmd":"set_root_dir","args":{"path":"/é \u2028"}}',
    ]);
    expect(calls[0].cmd).toHaveLength(16);
  });

  it("sends typed arrays and buffers as a base64 byte payload", async () => {
    installBridge(() => ({ ok: true, v: null }));
    const bytes = new Uint8Array([0, 1, 2, 250, 255]);
    await invoke("a", bytes);
    await invoke("b", bytes.buffer);
    await invoke("c", new Uint16Array([0x0201]).subarray(0, 1));
    await invoke("d", new Uint8Array(0));
    expect(texts).toEqual([
      '{"cmd":"a","bytes":"AAEC+v8="}',
      '{"cmd":"b","bytes":"AAEC+v8="}',
      '{"cmd":"c","bytes":"AQI="}',
      '{"cmd":"d","bytes":""}',
    ]);
  });

  it("matches each reply to its own call, in any order", async () => {
    const held: Array<() => void> = [];
    relay = (e: Event) => {
      e.preventDefault();
      const { id, message } = (e as CustomEvent).detail as { id: string; message: string };
      const reply = "ostrel-reply:" + JSON.stringify({ ok: true, v: JSON.parse(message).cmd });
      held.push(() => window.dispatchEvent(new CustomEvent("ostrel:reply", { detail: { id, reply } })));
    };
    window.addEventListener("ostrel:call", relay);
    const first = invoke<string>("first");
    const second = invoke<string>("second");
    // A stray reply for no call of ours changes nothing.
    window.dispatchEvent(new CustomEvent("ostrel:reply", { detail: { id: "test-1", reply: "ostrel-reply:{}" } }));
    held[1]();
    held[0]();
    await expect(second).resolves.toBe("second");
    await expect(first).resolves.toBe("first");
  });
});

describe("listen", () => {
  it("delivers only its own events and stops after unlisten", async () => {
    let nextId = 10;
    const calls = installBridge((m) =>
      m.cmd === "plugin:event|listen" ? { ok: true, v: nextId++ } : { ok: true, v: null },
    );
    const logs: unknown[] = [];
    const progress: unknown[] = [];
    const stopLogs = await listen<{ message: string }>("logs", (e) => logs.push(e));
    await listen("minecraft-progress", (e) => progress.push(e.payload));
    const logsHandler = calls[0].args.handler as number;
    expect(calls[0]).toEqual({
      cmd: "plugin:event|listen",
      args: { event: "logs", target: { kind: "Any" }, handler: logsHandler },
    });

    push({ handler: logsHandler, event: "logs", id: 10, payload: { message: "a" } });
    push({ handler: calls[1].args.handler, event: "minecraft-progress", id: 11, payload: 5 });
    push({ handler: 999, event: "logs", id: 1, payload: "stray" });
    expect(logs).toEqual([{ event: "logs", id: 10, payload: { message: "a" } }]);
    expect(progress).toEqual([5]);

    await stopLogs();
    expect(calls[2]).toEqual({ cmd: "plugin:event|unlisten", args: { event: "logs", eventId: 10 } });
    push({ handler: logsHandler, event: "logs", id: 10, payload: { message: "late" } });
    expect(logs).toHaveLength(1);
  });

  it("forgets the handler when the shell refuses the subscription", async () => {
    installBridge(() => ({ ok: false, v: "Command plugin:event|listen not allowed by ACL" }));
    const seen: unknown[] = [];
    await expect(listen("logs", (e) => seen.push(e))).rejects.toBe(
      "Command plugin:event|listen not allowed by ACL",
    );
    for (let h = 1; h < 50; h++) push({ handler: h, event: "logs", id: 1, payload: null });
    expect(seen).toEqual([]);
  });
});

describe("currentWindow", () => {
  it("sends the window commands of the title bar", async () => {
    const calls = installBridge(() => ({ ok: true, v: null }));
    await currentWindow.close();
    await currentWindow.minimize();
    await currentWindow.startDragging();
    await currentWindow.toggleMaximize();
    expect(calls).toEqual([
      { cmd: "plugin:window|close", args: { label: "main" } },
      { cmd: "plugin:window|minimize", args: { label: "main" } },
      { cmd: "plugin:window|start_dragging", args: {} },
      { cmd: "plugin:window|internal_toggle_maximize", args: {} },
    ]);
  });
});
