import { afterEach, describe, expect, it, vi } from "vitest";
import { currentWindow, invoke, listen } from "./ipc";

type Message = { cmd: string; args: Record<string, unknown> };

// A bridge that answers the way the shell does: "ostrel-reply:" + {"ok", "v"}.
function installBridge(answer: (m: Message) => { ok: boolean; v: unknown }) {
  const calls: Message[] = [];
  const postMessage = vi.fn(async (m: Message) => {
    calls.push(m);
    return "ostrel-reply:" + JSON.stringify(answer(m));
  });
  Object.defineProperty(globalThis, "webkit", {
    value: { messageHandlers: { ostrel: { postMessage } } },
    configurable: true,
  });
  return calls;
}

function push(detail: unknown) {
  window.dispatchEvent(new CustomEvent("ostrel:event", { detail }));
}

afterEach(() => {
  delete (globalThis as { webkit?: unknown }).webkit;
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
