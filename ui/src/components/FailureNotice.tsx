// The notice that tells the player why their last attempt failed (see Failure in the launcher
// state): what failed, the reason, and a button that puts it away. A page shows the kinds of
// failure that can happen on it.
import { FiAlertTriangle, FiX } from "react-icons/fi";
import { cn } from "../lib/cn";
import { useLauncher } from "../state/launcher";
import type { FailureKind } from "../state/launcherStore";

export function FailureNotice({ kinds, className }: { kinds: FailureKind[]; className?: string }) {
  const { failure, dismissFailure } = useLauncher();
  if (!failure || !kinds.includes(failure.kind)) return null;
  return (
    <div
      role="alert"
      data-failure={failure.kind}
      className={cn(
        "absolute inset-x-0 z-40 mx-auto flex w-[560px] max-w-[calc(100%-64px)] items-start gap-3 rounded-2xl border border-red-500/50 bg-gray-900/90 py-3 pr-3 pl-4 text-white shadow-lg shadow-black/30",
        className,
      )}
    >
      <FiAlertTriangle size={18} className="mt-0.5 shrink-0 text-red-500" aria-hidden="true" />
      <div className="min-w-0 flex-1">
        <p className="text-sm font-semibold" data-failure-title="">
          {failure.title}
        </p>
        <p className="mt-1 text-xs break-words text-white/80" data-failure-reason="">
          {failure.reason}
        </p>
        {failure.detail && (
          <p className="mt-1 line-clamp-2 text-[11px] break-words text-white/50" title={failure.detail} data-failure-detail="">
            {failure.detail}
          </p>
        )}
      </div>
      <button
        type="button"
        aria-label="Fechar aviso"
        onClick={dismissFailure}
        className="shrink-0 cursor-pointer rounded-lg p-1 text-white/60 transition-colors duration-200 hover:bg-white/10 hover:text-white"
      >
        <FiX size={16} />
      </button>
    </div>
  );
}
