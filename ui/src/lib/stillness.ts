// Marks the page's root element for the style sheet's rules on motion (styles.css):
//   data-hidden  the window cannot be seen (minimised or hidden)
//   data-still   nobody looks at it: hidden, or another window has the focus
//   data-game    the game runs
// Decorative motion stops under data-still and data-game, motion that shows work under data-hidden.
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
  doc.addEventListener("visibilitychange", onVisibility);
  win.addEventListener("focus", onFocus);
  win.addEventListener("blur", onBlur);
  update(doc.hasFocus());
  return () => {
    doc.removeEventListener("visibilitychange", onVisibility);
    win.removeEventListener("focus", onFocus);
    win.removeEventListener("blur", onBlur);
  };
}

export function markGameRunning(running: boolean, doc: Document = document): void {
  doc.documentElement.toggleAttribute("data-game", running);
}
