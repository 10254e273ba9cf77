// Renders React elements into the test document and lets pending work settle.
import { act, type ReactElement } from "react";
import { createRoot, type Root } from "react-dom/client";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const mounted: Array<{ root: Root; container: HTMLElement }> = [];

export async function render(ui: ReactElement) {
  const container = document.createElement("div");
  document.body.appendChild(container);
  const root = createRoot(container);
  mounted.push({ root, container });
  await act(async () => root.render(ui));
  await flush();
  return {
    container,
    text: () => container.textContent ?? "",
    rerender: async (next: ReactElement) => {
      await act(async () => root.render(next));
      await flush();
    },
    unmount: () => act(() => root.unmount()),
  };
}

export async function flush(rounds = 3): Promise<void> {
  for (let i = 0; i < rounds; i++) await act(async () => {});
}

export async function click(el: Element | null): Promise<void> {
  if (!el) throw new Error("nothing to click");
  await act(async () => {
    (el as HTMLElement).click();
  });
  await flush();
}

export function cleanup(): void {
  for (const { root, container } of mounted.splice(0)) {
    act(() => root.unmount());
    container.remove();
  }
}

// The element whose own text is exactly `text` (the innermost match).
export function byText(container: HTMLElement, text: string): HTMLElement | null {
  const all = Array.from(container.querySelectorAll<HTMLElement>("*")).filter((el) => el.textContent === text);
  return all.at(-1) ?? null;
}

export function button(container: HTMLElement, name: string): HTMLButtonElement | null {
  return (
    Array.from(container.querySelectorAll<HTMLButtonElement>("button")).find(
      (b) => b.textContent?.trim() === name || b.getAttribute("aria-label") === name,
    ) ?? null
  );
}
