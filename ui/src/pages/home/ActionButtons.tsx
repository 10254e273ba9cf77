import { FaRocket } from "react-icons/fa";
import { MdUpdate } from "react-icons/md";
import { cn } from "../../lib/cn";
import { motion } from "../../shared";
import type { ProgressStatus } from "../../state/types";

export interface ActionButtonsProps {
  progressStatus: ProgressStatus;
  hasUpdate: boolean;
  onLaunch: () => void;
  onUpdate: () => void;
}

const BUSY: ProgressStatus[] = ["downloading", "installing", "launching", "launched"];
const HIDES_UPDATE: ProgressStatus[] = ["downloading", "installing", "launching"];

export type PlayLook = "ready" | "running" | "muted";

// What the play button shows for a status: its label, whether it spins, is enabled, and its look.
export function playButtonState(status: ProgressStatus, hasUpdate: boolean) {
  const label =
    status === "downloading"
      ? "Baixando"
      : status === "installing"
        ? "Instalando"
        : status === "launched"
          ? "Executando"
          : "Iniciar";
  const look: PlayLook =
    status === "launched"
      ? "running"
      : (status === "launch" || status === "done" || status === "idle") && !hasUpdate
        ? "ready"
        : "muted";
  return {
    label,
    spinner: status === "downloading" || status === "installing",
    enabled: !BUSY.includes(status),
    look,
  };
}

const face =
  "relative flex items-center justify-center gap-2.5 overflow-hidden rounded-2xl border text-sm font-semibold shadow-lg glass-20 transition-all duration-300";

const LOOKS: Record<PlayLook, string> = {
  ready:
    "cursor-pointer border-orange-400/40 bg-orange-500/20 text-white shadow-orange-500/20 hover:border-orange-400/60 hover:bg-orange-500/30 hover:shadow-orange-500/30",
  running: "cursor-not-allowed border-emerald-400/30 bg-emerald-500/20 text-emerald-100 shadow-emerald-500/20",
  muted: "cursor-not-allowed border-white/20 bg-white/10 text-white/70 opacity-60 shadow-black/20",
};

function Sheen() {
  return <span className="pointer-events-none absolute inset-0 rounded-2xl bg-gradient-to-b from-white/10 to-transparent" />;
}

export function ActionButtons({ progressStatus, hasUpdate, onLaunch, onUpdate }: ActionButtonsProps) {
  const busy = BUSY.includes(progressStatus);
  const showUpdate = hasUpdate && !HIDES_UPDATE.includes(progressStatus);
  const play = playButtonState(progressStatus, hasUpdate);

  return (
    <div className="flex items-center gap-3">
      {showUpdate && (
        <motion.button
          type="button"
          data-action="update"
          disabled={busy}
          onClick={onUpdate}
          whileHover={busy ? undefined : { scale: 1.02, y: -1 }}
          whileTap={busy ? undefined : { scale: 0.98 }}
          className={cn(
            face,
            "min-w-[140px] border-white/20 bg-white/10 px-7 py-3.5 text-white shadow-black/20",
            "hover:border-white/30 hover:bg-white/15 hover:shadow-xl hover:shadow-black/30",
            "disabled:cursor-not-allowed disabled:opacity-60",
          )}
        >
          <Sheen />
          <MdUpdate size={18} />
          <span>Atualizar</span>
        </motion.button>
      )}
      <motion.button
        type="button"
        data-action="play"
        data-look={play.look}
        disabled={!play.enabled}
        onClick={onLaunch}
        whileHover={play.enabled ? { scale: 1.02, y: -1 } : undefined}
        whileTap={play.enabled ? { scale: 0.98 } : undefined}
        className={cn(face, "min-w-[150px] px-8 py-4", LOOKS[play.look])}
      >
        <Sheen />
        {play.look === "ready" && (
          <span
            className="pointer-events-none absolute inset-0 animate-[shimmer_2.5s_ease-in-out_infinite] rounded-2xl bg-gradient-to-r from-transparent via-white/10 to-transparent"
            data-decor=""
            data-shimmer=""
          />
        )}
        {play.spinner ? (
          <span className="h-4 w-4 animate-spin rounded-full border-2 border-white/40 border-t-white" data-spinner="" data-work="" />
        ) : (
          <FaRocket size={16} />
        )}
        <span>{play.label}</span>
      </motion.button>
    </div>
  );
}
