import { motion } from "../../shared";

export const teamMembers = [
  { name: "Lucas Andrade", role: "Admin" },
  { name: "Marina Costa", role: "DEV" },
  { name: "Rafael Nogueira", role: "Modpack Manager" },
] as const;

export function TeamPanel({ showLogs }: { showLogs: boolean }) {
  return (
    <motion.div
      data-team-panel=""
      className={showLogs ? "w-[300px] shrink-0" : "w-[400px] shrink-0"}
      initial={{ x: -20, opacity: 0 }}
      animate={{ x: 0, opacity: 1 }}
    >
      <h2 className="text-lg font-semibold text-white/90">Equipe</h2>
      <div className="mt-3 mb-6 h-px bg-white/10" />
      <div className="scrollbar-thin flex max-h-[350px] flex-col gap-2 overflow-y-auto pr-2">
        {teamMembers.map((m) => (
          <motion.div
            key={m.name}
            whileHover={{ x: 4, scale: 1.01 }}
            className="group flex items-center justify-between gap-3 rounded-xl border border-white/10 bg-white/5 px-4 py-2.5 glass-20 transition-all duration-300 hover:border-white/20 hover:bg-white/10"
          >
            <span className="truncate text-xs font-medium text-white/80 group-hover:text-white">{m.name}</span>
            <span className="shrink-0 text-[11px] text-white/50 group-hover:text-white/70">{m.role}</span>
          </motion.div>
        ))}
      </div>
      <div className="mt-6 inline-flex items-center gap-2 rounded-xl border border-white/10 bg-white/5 px-3 py-2 text-xs text-white/60 glass-20">
        <span>🦊</span>
        <span>OstrelSMP - NeoForge 1.21.1</span>
      </div>
    </motion.div>
  );
}
