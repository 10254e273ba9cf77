// The text of a rejection or an error, as the log lines and error messages show it: a command's
// rejection text as sent, an Error's message, any other value as its JSON text.
export function errorText(e: unknown): string {
  if (typeof e === "string") return e;
  if (e instanceof Error) return e.message;
  if (e === undefined) return "undefined";
  try {
    return JSON.stringify(e) ?? String(e);
  } catch {
    return String(e);
  }
}
