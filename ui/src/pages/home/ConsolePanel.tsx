import { memo, useDeferredValue, useEffect, useMemo, useRef } from "react";
import type { LogEntry } from "../../state/types";

// Each entry keeps one key for as long as it is shown, also when older lines are dropped.
const keys = new WeakMap<LogEntry, number>();
let nextKey = 1;
function keyOf(entry: LogEntry): number {
  let k = keys.get(entry);
  if (k === undefined) {
    k = nextKey++;
    keys.set(entry, k);
  }
  return k;
}

// Lines are drawn in blocks of CHUNK_LINES by the order in which the panel first saw them; a block
// whose lines did not change is not drawn again, so a new line costs the last block, not the
// whole console. The web view lays out only the blocks in view: the others keep the height they
// last had, or LINE_HEIGHT_PX a line before they were ever shown.
const CHUNK_LINES = 100;
const LINE_HEIGHT_PX = 19.5;

interface Chunk {
  id: number;
  lines: LogEntry[];
}

export function chunkLogs(logs: LogEntry[]): Chunk[] {
  const chunks: Chunk[] = [];
  let current: Chunk | null = null;
  for (const entry of logs) {
    const id = Math.floor(keyOf(entry) / CHUNK_LINES);
    if (!current || current.id !== id) chunks.push((current = { id, lines: [] }));
    current.lines.push(entry);
  }
  return chunks;
}

const ConsoleChunk = memo(
  function ConsoleChunk({ lines }: { lines: LogEntry[] }) {
    return (
      <div
        data-chunk=""
        style={{ contentVisibility: "auto", containIntrinsicSize: `auto ${lines.length * LINE_HEIGHT_PX}px` }}
      >
        {lines.map((l) => (
          <div
            key={keyOf(l)}
            data-type={l.type}
            className={
              "leading-relaxed break-words whitespace-pre-wrap " +
              (l.type === "minecraft" ? "text-emerald-400" : "text-orange-400")
            }
          >
            {l.message}
          </div>
        ))}
      </div>
    );
  },
  (a, b) => a.lines.length === b.lines.length && a.lines[0] === b.lines[0] && a.lines.at(-1) === b.lines.at(-1),
);

export function filterLogs(logs: LogEntry[], launcherLogs: boolean): LogEntry[] {
  return logs.filter((l) => l.type === "minecraft" || (launcherLogs && l.type === "launcher"));
}

export function ConsolePanel({ logs: latest, launcher_logs }: { logs: LogEntry[]; launcher_logs: boolean }) {
  // New lines are drawn in the background, in slices that leave the page free to answer between
  // them; a burst of lines never holds the page for the whole drawing.
  const logs = useDeferredValue(latest);
  const filteredLogs = useMemo(() => {
    // Keys follow the whole list's order, so the blocks stay in order whatever the filter hides.
    for (const l of logs) keyOf(l);
    return filterLogs(logs, launcher_logs);
  }, [logs, launcher_logs]);
  const chunks = useMemo(() => chunkLogs(filteredLogs), [filteredLogs]);
  const body = useRef<HTMLDivElement>(null);

  // The newest line stays in view.
  useEffect(() => {
    const el = body.current;
    if (el && typeof el.scrollTo === "function") el.scrollTo({ top: el.scrollHeight, behavior: "smooth" });
  }, [filteredLogs]);

  if (filteredLogs.length === 0) return null;
  return (
    <div
      data-console=""
      className="h-[420px] overflow-hidden rounded-2xl border border-[rgba(255,255,255,0.1)] bg-[rgba(0,0,0,0.4)] shadow-lg glass-30"
    >
      <div className="flex items-center border-b border-[rgba(255,255,255,0.1)] bg-[rgba(255,255,255,0.05)] px-4 py-2">
        <div className="flex gap-1.5">
          <span className="h-3 w-3 rounded-full bg-red-500 shadow" />
          <span className="h-3 w-3 rounded-full bg-yellow-500 shadow" />
          <span className="h-3 w-3 rounded-full bg-emerald-500 shadow" />
        </div>
        <span className="ml-3 font-mono text-xs text-white/60">Console</span>
      </div>
      {/* A body that scrolls is a keyboard stop in some engines: it carries the panel's name. */}
      <div
        ref={body}
        data-console-body=""
        role="region"
        aria-label="Console"
        className="scrollbar-thin h-[380px] overflow-y-auto p-4 font-mono text-xs"
      >
        {chunks.map((c) => (
          <ConsoleChunk key={c.id} lines={c.lines} />
        ))}
      </div>
    </div>
  );
}
