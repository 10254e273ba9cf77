// The front end's client of the shell's command bridge. Pages talk to the shell only through
// this module: commands (`invoke`), pushed events (`listen`) and the window's own commands.
//
// Wire form: each call is one JSON text, {"cmd": name, "args": {...}} (or, for a byte payload,
// {"cmd": name, "bytes": base64}), handed to the shell's relay with the DOM event "ostrel:call"
// {detail: {id, message}} dispatched cancelable on window; the relay cancels the event when it
// takes the call, and answers with the DOM event "ostrel:reply" {detail: {id, reply}}. The reply
// is the text REPLY_MARK followed by the JSON object {"ok": boolean, "v": value}: `v` is the
// answer when ok, else the rejection value (usually an error text). The bridge itself is out of
// the page's reach: the relay forwards only strings of at most 1 MiB, so no script value is ever
// converted by the web view. Pushed events arrive as the DOM event "ostrel:event" on window, with
// detail { handler, event, id, payload }.

const REPLY_MARK = "ostrel-reply:";
const CALL_EVENT = "ostrel:call";
const REPLY_EVENT = "ostrel:reply";
const PAGE_EVENT = "ostrel:event";

// Only the window "main" has the bridge, so the window the page runs in is always "main".
const CURRENT_WINDOW = "main";

const NO_BRIDGE = "The launcher's command bridge is not available on this page";

type Pending = { resolve: (v: unknown) => void; reject: (e: unknown) => void };

const pending = new Map<string, Pending>();
let nextCall = 1;
let awaitingReplies = false;

function unwrap<T>(reply: unknown): T {
  if (typeof reply === "string" && reply.startsWith(REPLY_MARK)) {
    const answer = JSON.parse(reply.slice(REPLY_MARK.length)) as { ok: boolean; v: unknown };
    if (answer.ok) return answer.v as T;
    throw answer.v;
  }
  // A stand-in bridge (tests, previews) answers with the value itself.
  return reply as T;
}

function onReply(ev: Event) {
  const d = (ev as CustomEvent).detail as { id?: unknown; reply?: unknown } | undefined;
  if (!d || typeof d.id !== "string") return;
  const p = pending.get(d.id);
  if (!p) return;
  pending.delete(d.id);
  try {
    p.resolve(unwrap(d.reply));
  } catch (e) {
    p.reject(e);
  }
}

function base64(bytes: Uint8Array): string {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

// The call as the bridge reads it. Typed arrays and buffers go as a byte payload.
function encode(cmd: string, args: unknown): string {
  if (args instanceof ArrayBuffer) return JSON.stringify({ cmd, bytes: base64(new Uint8Array(args)) });
  if (ArrayBuffer.isView(args)) {
    const view = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    return JSON.stringify({ cmd, bytes: base64(view) });
  }
  return JSON.stringify({ cmd, args });
}

export function invoke<T>(cmd: string, args: Record<string, unknown> | ArrayBuffer | ArrayBufferView = {}): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    if (!awaitingReplies) {
      window.addEventListener(REPLY_EVENT, onReply);
      awaitingReplies = true;
    }
    const id = `ipc-${nextCall++}`;
    pending.set(id, { resolve: resolve as (v: unknown) => void, reject });
    let taken = false;
    try {
      const message = encode(cmd, args);
      taken = !window.dispatchEvent(new CustomEvent(CALL_EVENT, { detail: { id, message }, cancelable: true }));
    } catch (e) {
      pending.delete(id);
      reject(e);
      return;
    }
    if (!taken && pending.delete(id)) reject(new Error(NO_BRIDGE));
  });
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
