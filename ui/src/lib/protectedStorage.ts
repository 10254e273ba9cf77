// The operating system's per-user protected storage, reached through the shell's "secrets"
// service. Values are texts kept under a key; the shell answers each call asynchronously and within
// a time limit of its own. This module adds a limit of its own as well, so that a shell that never
// answers cannot hold the page.
//
//   "plugin:secrets|get"    {key}         -> the value, or null when nothing is stored under key
//   "plugin:secrets|set"    {key, value}  -> null
//   "plugin:secrets|delete" {key}         -> null (also when nothing was stored)
import { invoke } from "./ipc";

export const PROTECTED_STORAGE_TIMEOUT_MS = 5000;

function limited<T>(call: Promise<T>, what: string): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new Error(`Protected storage did not answer ${what} in time`)),
      PROTECTED_STORAGE_TIMEOUT_MS,
    );
    call.then(
      (v) => {
        clearTimeout(timer);
        resolve(v);
      },
      (e: unknown) => {
        clearTimeout(timer);
        reject(e);
      },
    );
  });
}

export async function readProtected(key: string): Promise<string | null> {
  const value = await limited(invoke<unknown>("plugin:secrets|get", { key }), "get");
  if (value === null || value === undefined) return null;
  if (typeof value !== "string") throw new Error("Protected storage answered a value that is not text");
  return value;
}

export async function writeProtected(key: string, value: string): Promise<void> {
  await limited(invoke<null>("plugin:secrets|set", { key, value }), "set");
}

export async function deleteProtected(key: string): Promise<void> {
  await limited(invoke<null>("plugin:secrets|delete", { key }), "delete");
}
