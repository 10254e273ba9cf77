import type { MouseEvent } from "react";
import { currentWindow } from "../lib/ipc";

// The frameless window's own title bar, over the top 24 px of every page: a drag strip over the
// whole width except the close button.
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
    <div className="titlebar absolute top-0 left-0 z-50 h-6 w-full">
      <div className="absolute top-0 left-0 h-full w-[calc(100%-30px)]" data-drag-region="" onMouseDown={onStripMouseDown} />
      <button
        type="button"
        aria-label="Fechar"
        onClick={onClose}
        className="absolute top-0 right-1 h-[23px] w-[30px] cursor-pointer rounded text-center text-[17px] leading-[23px] text-white transition hover:bg-red-500 hover:opacity-80"
      >
        ×
      </button>
    </div>
  );
}
