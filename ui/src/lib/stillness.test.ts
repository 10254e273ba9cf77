import { afterEach, describe, expect, it } from "vitest";
import { markGameRunning, watchStillness } from "./stillness";

const root = document.documentElement;
const marks = () => ["data-hidden", "data-still", "data-game"].filter((a) => root.hasAttribute(a));
let stop: (() => void) | null = null;

afterEach(() => {
  stop?.();
  markGameRunning(false);
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
});

function setVisibility(state: "visible" | "hidden") {
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
  document.dispatchEvent(new Event("visibilitychange"));
}

describe("stillness marks", () => {
  it("follow the window's focus and visibility, and the game", () => {
    stop = watchStillness();
    window.dispatchEvent(new Event("focus"));
    expect(marks()).toEqual([]);
    window.dispatchEvent(new Event("blur"));
    expect(marks()).toEqual(["data-still"]);
    setVisibility("hidden");
    expect(marks()).toEqual(["data-hidden", "data-still"]);
    setVisibility("visible");
    window.dispatchEvent(new Event("focus"));
    expect(marks()).toEqual([]);
    markGameRunning(true);
    expect(marks()).toEqual(["data-game"]);
  });
});
