// Marks the page's root element for the style sheet's rules on motion (styles.css):
//   data-hidden  the window cannot be seen (minimised or hidden)
//   data-still   nobody looks at it: hidden, or another window has the focus
//   data-idle    nobody has moved the pointer or pressed a key in it for REST_AFTER_MS
//   data-game    the game runs
// Decorative motion stops under data-still, data-idle and data-game, motion that shows work under
// data-hidden. Without a GPU, every frame of even the smallest running animation composites the
// whole window again, so at rest nothing decorative moves.
export const REST_AFTER_MS = 8000;

const ACTIVITY = ["pointermove", "pointerdown", "keydown", "wheel"];

export function watchStillness(win: Window = window): () => void {
  const doc = win.document;
  const root = doc.documentElement;
  const update = (focused: boolean) => {
    const hidden = doc.visibilityState === "hidden";
    root.toggleAttribute("data-hidden", hidden);
    root.toggleAttribute("data-still", hidden || !focused);
  };
  const onVisibility = () => update(doc.hasFocus());
  const onFocus = () => update(true);
  const onBlur = () => update(false);

  // One timer at a time: activity only notes its time, and the timer, when it fires early, waits
  // for the rest.
  let lastActive = Date.now();
  let timer: ReturnType<typeof setTimeout> | null = null;
  const rest = () => {
    const left = lastActive + REST_AFTER_MS - Date.now();
    if (left > 0) {
      timer = setTimeout(rest, left);
      return;
    }
    timer = null;
    root.setAttribute("data-idle", "");
  };
  // The web view also sends a pointer move when the page changes under a pointer that stays put;
  // only a move to another place counts.
  let lastX = NaN;
  let lastY = NaN;
  const onActivity = (e: Event) => {
    if (e.type === "pointermove") {
      const { clientX, clientY } = e as PointerEvent;
      if (clientX === lastX && clientY === lastY) return;
      lastX = clientX;
      lastY = clientY;
    }
    lastActive = Date.now();
    if (timer === null) {
      root.removeAttribute("data-idle");
      timer = setTimeout(rest, REST_AFTER_MS);
    }
  };

  doc.addEventListener("visibilitychange", onVisibility);
  win.addEventListener("focus", onFocus);
  win.addEventListener("blur", onBlur);
  for (const type of ACTIVITY) win.addEventListener(type, onActivity, { capture: true, passive: true });
  update(doc.hasFocus());
  root.removeAttribute("data-idle");
  timer = setTimeout(rest, REST_AFTER_MS);
  return () => {
    doc.removeEventListener("visibilitychange", onVisibility);
    win.removeEventListener("focus", onFocus);
    win.removeEventListener("blur", onBlur);
    for (const type of ACTIVITY) win.removeEventListener(type, onActivity, { capture: true });
    if (timer !== null) clearTimeout(timer);
  };
}

export function markGameRunning(running: boolean, doc: Document = document): void {
  doc.documentElement.toggleAttribute("data-game", running);
}
