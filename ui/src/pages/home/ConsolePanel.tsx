import { useEffect, useMemo, useRef } from "react";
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

export function filterLogs(logs: LogEntry[], launcherLogs: boolean): LogEntry[] {
  return logs.filter((l) => l.type === "minecraft" || (launcherLogs && l.type === "launcher"));
}

export function ConsolePanel({ logs, launcher_logs }: { logs: LogEntry[]; launcher_logs: boolean }) {
  const filteredLogs = useMemo(() => filterLogs(logs, launcher_logs), [logs, launcher_logs]);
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
      className="h-[420px] overflow-hidden rounded-2xl border border-[rgba(255,255,255,0.1)] bg-[rgba(0,0,0,0.4)] shadow-lg backdrop-blur-[30px]"
    >
      <div className="flex items-center border-b border-[rgba(255,255,255,0.1)] bg-[rgba(255,255,255,0.05)] px-4 py-2 backdrop-blur-[20px]">
        <div className="flex gap-1.5">
          <span className="h-3 w-3 rounded-full bg-red-500 shadow" />
          <span className="h-3 w-3 rounded-full bg-yellow-500 shadow" />
          <span className="h-3 w-3 rounded-full bg-emerald-500 shadow" />
        </div>
        <span className="ml-3 font-mono text-xs text-white/60">Console</span>
      </div>
      <div ref={body} data-console-body="" className="scrollbar-thin h-[380px] overflow-y-auto p-4 font-mono text-xs">
        {filteredLogs.map((l) => (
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
    </div>
  );
}
