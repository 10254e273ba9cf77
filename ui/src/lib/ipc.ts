// The front end's client of the shell's command bridge. Pages talk to the shell only through
// this module: commands (`invoke`), pushed events (`listen`) and the window's own commands.
//
// Wire form: the shell exposes window.webkit.messageHandlers.ostrel, whose postMessage({ cmd,
// args }) returns a promise of the shell's reply. The shell replies with the text REPLY_MARK
// followed by the JSON object {"ok": boolean, "v": value}: `v` is the answer when ok, else the
// rejection value (usually an error text). Pushed events arrive as the DOM event "ostrel:event"
// on window, with detail { handler, event, id, payload }.

const REPLY_MARK = "ostrel-reply:";
const PAGE_EVENT = "ostrel:event";

// Only the window "main" has the bridge, so the window the page runs in is always "main".
const CURRENT_WINDOW = "main";

interface Bridge {
  postMessage(message: { cmd: string; args: unknown }): Promise<unknown>;
}

function bridge(): Bridge {
  const w = globalThis as unknown as {
    webkit?: { messageHandlers?: { ostrel?: Bridge } };
  };
  const b = w.webkit?.messageHandlers?.ostrel;
  if (!b) throw new Error("The launcher's command bridge is not available on this page");
  return b;
}

function unwrap<T>(reply: unknown): T {
  if (typeof reply === "string" && reply.startsWith(REPLY_MARK)) {
    const answer = JSON.parse(reply.slice(REPLY_MARK.length)) as { ok: boolean; v: unknown };
    if (answer.ok) return answer.v as T;
    throw answer.v;
  }
  // A stand-in bridge (tests, previews) answers with the value itself.
  return reply as T;
}

export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const reply = await bridge().postMessage({ cmd, args });
  return unwrap<T>(reply);
}

export interface EventMessage<T> {
  event: string;
  id: number;
  payload: T;
}

type AnyHandler = (e: EventMessage<unknown>) => void;

const handlers = new Map<number, AnyHandler>();
let nextHandler = 1;
let receiving = false;

function receive(ev: Event) {
  const d = (ev as CustomEvent).detail as
    | { handler?: unknown; event?: unknown; id?: unknown; payload?: unknown }
    | undefined;
  if (!d || typeof d.handler !== "number") return;
  const h = handlers.get(d.handler);
  if (h) h({ event: String(d.event), id: Number(d.id), payload: d.payload });
}

export async function listen<T>(
  event: string,
  handler: (e: EventMessage<T>) => void,
): Promise<() => Promise<void>> {
  if (!receiving) {
    window.addEventListener(PAGE_EVENT, receive);
    receiving = true;
  }
  const handlerId = nextHandler++;
  handlers.set(handlerId, handler as AnyHandler);
  let eventId: number;
  try {
    eventId = await invoke<number>("plugin:event|listen", {
      event,
      target: { kind: "Any" },
      handler: handlerId,
    });
  } catch (e) {
    handlers.delete(handlerId);
    throw e;
  }
  return async () => {
    handlers.delete(handlerId);
    await invoke<null>("plugin:event|unlisten", { event, eventId });
  };
}

export const currentWindow = {
  label: CURRENT_WINDOW,
  close: () => invoke<null>("plugin:window|close", { label: CURRENT_WINDOW }),
  minimize: () => invoke<null>("plugin:window|minimize", { label: CURRENT_WINDOW }),
  startDragging: () => invoke<null>("plugin:window|start_dragging"),
  toggleMaximize: () => invoke<null>("plugin:window|internal_toggle_maximize"),
};
