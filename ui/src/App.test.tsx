import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const ipc = vi.hoisted(() => ({
  invoke: vi.fn(),
  listen: vi.fn(),
  currentWindow: {
    close: vi.fn(),
    minimize: vi.fn(),
    startDragging: vi.fn(),
    toggleMaximize: vi.fn(),
  },
}));
vi.mock("./lib/ipc", () => ipc);

import { App } from "./App";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;

async function render() {
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
  await act(async () => root.render(<App />));
  await act(async () => {}); // let the version answer arrive
}

beforeEach(() => {
  vi.clearAllMocks();
  for (const f of Object.values(ipc.currentWindow)) f.mockResolvedValue(undefined);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("placeholder page", () => {
  it.each([
    { name: "shows the version the shell reports", answer: () => Promise.resolve("0.8.3"), text: "0.8.3", alert: false },
    {
      name: "shows why when the version cannot be read",
      answer: () => Promise.reject("Command plugin:app|version not allowed by ACL"),
      text: "not allowed by ACL",
      alert: true,
    },
  ])("$name", async ({ answer, text, alert }) => {
    ipc.invoke.mockImplementation(answer);
    await render();
    expect(ipc.invoke).toHaveBeenCalledWith("plugin:app|version");
    expect(container.textContent).toContain(text);
    expect(container.querySelector("[role=alert]") !== null).toBe(alert);
  });

  it("closes the window from the close button without waiting for the answer", async () => {
    ipc.invoke.mockResolvedValue("0.8.3");
    ipc.currentWindow.close.mockReturnValue(new Promise(() => {})); // never answers
    await render();
    const button = container.querySelector<HTMLButtonElement>("button[aria-label=Fechar]")!;
    await act(async () => button.click());
    expect(ipc.currentWindow.close).toHaveBeenCalledTimes(1);
    expect(ipc.currentWindow.startDragging).not.toHaveBeenCalled();
  });

  it.each([
    { press: { button: 0, detail: 1 }, drag: 1, toggle: 0 },
    { press: { button: 0, detail: 2 }, drag: 0, toggle: 1 },
    { press: { button: 2, detail: 1 }, drag: 0, toggle: 0 },
    { press: { button: 1, detail: 1 }, drag: 0, toggle: 0 },
  ])("drag strip on $press: drags $drag, toggles $toggle", async ({ press, drag, toggle }) => {
    ipc.invoke.mockResolvedValue("0.8.3");
    await render();
    const strip = container.querySelector("[data-drag-region]")!;
    await act(async () => {
      strip.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, ...press }));
    });
    expect(ipc.currentWindow.startDragging).toHaveBeenCalledTimes(drag);
    expect(ipc.currentWindow.toggleMaximize).toHaveBeenCalledTimes(toggle);
  });

  it("a refused window command leaves the page as it is", async () => {
    ipc.invoke.mockResolvedValue("0.8.3");
    ipc.currentWindow.close.mockRejectedValue("Command plugin:window|close not allowed by ACL");
    await render();
    await act(async () => container.querySelector<HTMLButtonElement>("button[aria-label=Fechar]")!.click());
    expect(container.textContent).toContain("0.8.3");
  });
});
