import { motion } from "../../shared";
import type { ProgressStatus } from "../../state/types";

export interface ProgressBarProps {
  progressStatus: ProgressStatus;
  progressMessage: string;
  progressCurrent: number;
  progressTotal: number;
}

export function progressPercent(current: number, total: number): number {
  return total > 0 ? (current / total) * 100 : 0;
}

// The count in parentheses, as in (12/340). The game install's messages already end with it
// ("Library (7/17)"), and then the bar does not repeat it.
export function progressCount(message: string, current: number, total: number): string | null {
  const count = `(${current}/${total})`;
  return message.trimEnd().endsWith(count) ? null : count;
}

export function ProgressBar({ progressStatus, progressMessage, progressCurrent, progressTotal }: ProgressBarProps) {
  const percent = progressPercent(progressCurrent, progressTotal);
  const working =
    (progressStatus === "downloading" || progressStatus === "installing") && progressCurrent > 0 && progressTotal > 0;

  const count = progressCount(progressMessage, progressCurrent, progressTotal);
  let left;
  if (working) {
    left = (
      <div className="flex items-center gap-2" data-progress-text="">
        <span className="h-2 w-2 shrink-0 animate-pulse rounded-full bg-orange-400" data-work="" />
        <span className="max-w-md truncate text-xs font-medium text-white/90">
          {progressStatus === "downloading" ? "Baixando: " : "Instalando: "}
          {progressMessage || "Desconhecido"}
        </span>
        {count && <span className="shrink-0 text-xs text-white/50">{count}</span>}
      </div>
    );
  } else if (percent === 100) {
    left = (
      <span className="text-xs font-semibold text-emerald-400" data-progress-text="">
        ✅ Download Concluído!
      </span>
    );
  } else {
    left = (
      <span className="text-xs text-white/50" data-progress-text="">
        Pronto para iniciar
      </span>
    );
  }

  return (
    <div className="w-full" data-progress="">
      <div className="h-2.5 w-full overflow-hidden rounded-full border border-white/10 bg-black/30 shadow-inner glass-10">
        <motion.div
          data-progress-fill=""
          className="h-full rounded-full bg-gradient-to-r from-orange-500 via-orange-400 to-orange-300 shadow-lg shadow-orange-500/50"
          initial={{ width: 0 }}
          animate={{ width: `${percent}%` }}
          transition={{ duration: 0.3, ease: "easeOut" }}
        />
      </div>
      <div className="mt-2.5 flex items-center justify-between">
        {left}
        {percent > 0 && percent < 100 && (
          <span className="text-xs font-medium text-white/70" data-progress-percent="">
            {Math.round(percent)}%
          </span>
        )}
      </div>
    </div>
  );
}
