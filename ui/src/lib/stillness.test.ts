import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { markGameRunning, REST_AFTER_MS, watchStillness } from "./stillness";

const root = document.documentElement;
const marks = () => ["data-hidden", "data-still", "data-idle", "data-game"].filter((a) => root.hasAttribute(a));
let stop: (() => void) | null = null;

beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] }));
afterEach(() => {
  stop?.();
  markGameRunning(false);
  root.removeAttribute("data-idle");
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
  vi.useRealTimers();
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

  it("rest comes after a spell without pointer or keys, and goes with the next move", () => {
    stop = watchStillness();
    window.dispatchEvent(new Event("focus"));
    vi.advanceTimersByTime(REST_AFTER_MS - 1000);
    window.dispatchEvent(new Event("pointermove"));
    vi.advanceTimersByTime(REST_AFTER_MS - 1);
    expect(marks()).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(marks()).toEqual(["data-idle"]);
    window.dispatchEvent(new Event("keydown"));
    expect(marks()).toEqual([]);
    vi.advanceTimersByTime(REST_AFTER_MS);
    expect(marks()).toEqual(["data-idle"]);
    // A move that goes nowhere (the web view's own, when the page changes under the pointer).
    const move = (x: number) => window.dispatchEvent(new MouseEvent("pointermove", { clientX: x, clientY: 10 }));
    move(5);
    expect(marks()).toEqual([]);
    vi.advanceTimersByTime(REST_AFTER_MS);
    move(5);
    expect(marks()).toEqual(["data-idle"]);
    move(6);
    expect(marks()).toEqual([]);
  });
});
