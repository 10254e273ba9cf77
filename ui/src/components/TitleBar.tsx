import type { MouseEvent } from "react";
import { currentWindow } from "./lib/ipc";

// The frameless window's own title bar: a drag strip over the whole width except the close button.
export function TitleBar() {
  const onStripMouseDown = (e: MouseEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    // The second press of a double click toggles maximise; any other press starts a window drag.
    const request = e.detail === 2 ? currentWindow.toggleMaximize() : currentWindow.startDragging();
    void request.catch(() => undefined);
  };

  const onClose = () => {
    // Not awaited: a refused close simply leaves the window open.
    void currentWindow.close().catch(() => undefined);
  };

  return (
    <div className="titlebar">
      <div className="titlebar-drag" data-drag-region="" onMouseDown={onStripMouseDown} />
      <button type="button" className="titlebar-close" aria-label="Fechar" onClick={onClose}>
        ×
      </button>
    </div>
  );
}
