// Opening addresses that come from outside (release assets, the community link) in the system
// browser. They go only through the shell's URL opener, and only when they are http or https.
import { invoke } from "./ipc";

export function isWebAddress(url: unknown): url is string {
  if (typeof url !== "string") return false;
  try {
    const u = new URL(url);
    return (u.protocol === "http:" || u.protocol === "https:") && url.startsWith(u.protocol);
  } catch {
    return false;
  }
}

// Rejects without calling the opener when the address is not an http or https address.
export async function openExternal(url: string): Promise<void> {
  if (!isWebAddress(url)) throw new Error(`Not an http or https address: ${url}`);
  await invoke<null>("plugin:opener|open_url", { url });
}
