import { useEffect, useState, type ReactNode } from "react";
import type { IconType } from "react-icons";
import { FiChevronLeft, FiFolder, FiInfo, FiSettings } from "react-icons/fi";
import { MdOutlineDeveloperMode } from "react-icons/md";
import { Switch } from "../../components/Switch";
import { cn } from "../../lib/cn";
import { invoke } from "../../lib/ipc";
import { motion } from "../../shared";
import type { StoredUserSettings } from "../../state/types";

export interface SettingsPanelProps {
  onBack: () => void;
  userSettings: StoredUserSettings;
  updateUserSettings: (settings: StoredUserSettings) => Promise<void>;
  root_dir: string;
  updateRootPath: (path: string) => Promise<void>;
}

type TabId = "general" | "launcher" | "about";

const TABS: { id: TabId; label: string; icon: IconType }[] = [
  { id: "general", label: "Geral", icon: FiSettings },
  { id: "launcher", label: "Launcher", icon: MdOutlineDeveloperMode },
  { id: "about", label: "Sobre", icon: FiInfo },
];

const SWITCHES = [
  {
    label: "Modo Desenvolvedor",
    description: "Recursos avancados de depuracao",
    key: "developer_mode",
    on: "data-[state=checked]:bg-orange-500",
  },
  {
    label: "Logs do Launcher",
    description: "Registra eventos detalhados",
    key: "launcher_logs",
    on: "data-[state=checked]:bg-orange-500",
  },
  {
    label: "Minimizar ao Abrir Minecraft",
    description: "O launcher sera minimizado quando o jogo iniciar",
    key: "minimize_on_launch",
    on: "data-[state=checked]:bg-green-500",
  },
] as const;

export const SLIDER_MIN = 1;
export const SLIDER_STEP = 0.5;
const DEFAULT_SYSTEM_RAM = 16;

// The slider's range and the recommended memory for a machine of `systemRam` GiB.
export function memoryRange(systemRam: number) {
  return {
    min: SLIDER_MIN,
    max: Math.min(systemRam, 32),
    recommended: Math.min(16, Math.round(systemRam * 0.5)),
  };
}

// The slider track: orange up to the value, dark gray after it.
export function trackFill(value: number, min: number, max: number): string {
  const p = max > min ? ((value - min) / (max - min)) * 100 : 100;
  return `linear-gradient(to right, #f97316 0%, #ea580c ${p}%, #1f2937 ${p}%, #1f2937 100%)`;
}

function Card({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <div className={cn("space-y-4 rounded-2xl border border-white/10 bg-white/5 p-6", className)}>
      {children}
    </div>
  );
}

function TabHeading({ icon: Icon, children }: { icon: IconType; children: ReactNode }) {
  return (
    <h3 className="mb-4 flex items-center gap-2 text-lg font-bold text-white">
      <Icon className="text-orange-400" />
      {children}
    </h3>
  );
}

export function SettingsPanel({ onBack, userSettings, updateUserSettings, root_dir, updateRootPath }: SettingsPanelProps) {
  const [copy, setCopy] = useState<StoredUserSettings>(userSettings);
  const [systemRam, setSystemRam] = useState(DEFAULT_SYSTEM_RAM);
  const [detecting, setDetecting] = useState(true);
  const [tab, setTab] = useState<TabId>("general");

  // A new settings object from the launcher state replaces the working copy.
  useEffect(() => setCopy(userSettings), [userSettings]);

  useEffect(() => {
    let alive = true;
    invoke<number>("get_system_ram").then(
      (answer) => {
        if (!alive) return;
        const ram = Number(answer);
        if (Number.isFinite(ram) && ram > 0) {
          setSystemRam(ram);
        } else {
          console.error("Erro ao detectar RAM do sistema:", answer);
        }
        setDetecting(false);
      },
      (e: unknown) => {
        if (!alive) return;
        console.error("Erro ao detectar RAM do sistema:", e);
        setSystemRam(DEFAULT_SYSTEM_RAM);
        setDetecting(false);
      },
    );
    return () => {
      alive = false;
    };
  }, []);

  const { min, max, recommended } = memoryRange(systemRam);
  const ram = copy.allocatedRam;

  const onSlide = (text: string) => {
    const value = Math.max(1, Math.min(64, parseFloat(text)));
    if (Number.isFinite(value)) setCopy((c) => ({ ...c, allocatedRam: value }));
  };

  const save = () => {
    void updateUserSettings(copy).catch((e: unknown) => console.error("Erro ao salvar as configurações:", e));
    onBack();
  };

  const pickFolder = async () => {
    let chosen: unknown;
    try {
      const options: Record<string, unknown> = { multiple: false, directory: true };
      if (root_dir) options.defaultPath = root_dir;
      chosen = await invoke<string | null>("plugin:dialog|open", { options });
    } catch (e) {
      console.error("Erro ao abrir o seletor de pasta:", e);
      return;
    }
    if (typeof chosen !== "string" || chosen === "") return;
    try {
      await updateRootPath(chosen);
    } catch (e) {
      console.error("Erro ao alterar o caminho de instalação:", e);
    }
  };

  return (
    <div
      data-settings=""
      className="relative flex h-[552px] w-full flex-col overflow-hidden rounded-3xl border border-white/10 bg-black/20 glass-30"
    >
      <div className="flex items-center justify-between border-b border-white/10 bg-white/5 p-6">
        <div className="flex items-center gap-4">
          <motion.button
            type="button"
            onClick={onBack}
            whileHover={{ scale: 1.05, x: -2 }}
            whileTap={{ scale: 0.95 }}
            className="group flex cursor-pointer items-center gap-2 rounded-xl border border-white/10 bg-white/5 px-3 py-2 transition-all duration-200 hover:bg-white/10"
          >
            <FiChevronLeft size={18} className="text-white/70 transition-colors duration-150 group-hover:text-white" />
            <span className="text-sm font-medium text-white/70 transition-colors duration-150 group-hover:text-white">
              Voltar
            </span>
          </motion.button>
          <div className="h-6 w-px bg-white/20" />
          <div>
            <h2 className="text-xl font-semibold text-white">Configurações</h2>
            <p className="text-xs text-white/50">Configure as preferências do launcher</p>
          </div>
        </div>
        <motion.button
          type="button"
          onClick={save}
          whileHover={{ scale: 1.02, y: -1 }}
          whileTap={{ scale: 0.98 }}
          className="cursor-pointer rounded-xl border border-orange-400/40 bg-orange-500/20 px-6 py-3 text-sm font-semibold text-white shadow-lg transition-all duration-200 hover:bg-orange-500/30"
        >
          Salvar
        </motion.button>
      </div>

      <div className="flex min-h-0 flex-1 gap-6 p-6">
        <div
          role="tablist"
          className="flex w-[180px] shrink-0 flex-col gap-2 rounded-2xl border border-white/[0.04] bg-black/[0.18] p-3"
          style={{ boxShadow: "0 8px 30px rgba(2, 6, 23, 0.45)" }}
        >
          {TABS.map(({ id, label, icon: Icon }) => (
            <motion.button
              key={id}
              type="button"
              role="tab"
              aria-selected={tab === id}
              onClick={() => setTab(id)}
              whileHover={{ x: 4 }}
              whileTap={{ scale: 0.98 }}
              className={cn(
                "flex w-full cursor-pointer items-center gap-3 rounded-lg border px-3 py-2.5 text-sm font-medium transition-all duration-200",
                tab === id
                  ? "border-orange-400/30 bg-gradient-to-r from-orange-500/20 to-orange-500/10 text-white shadow-lg shadow-orange-500/20"
                  : "border-transparent text-white/80 hover:bg-white/5 hover:text-white",
              )}
            >
              <Icon size={16} />
              {label}
            </motion.button>
          ))}
        </div>

        <div className="scrollbar-thin flex-1 overflow-y-auto rounded-2xl border border-white/[0.04] bg-white/[0.02] p-6">
          {tab === "general" && (
            <div>
              <TabHeading icon={FiSettings}>Alocacao de Memoria</TabHeading>
              <Card>
                <div className="flex items-center justify-between">
                  <div>
                    <p className="font-semibold text-white">RAM Alocada</p>
                    <p className="text-sm text-white/50">Ajuste a memoria para o Minecraft</p>
                  </div>
                  <div className="text-right">
                    <p className="text-2xl font-bold text-orange-400" data-ram-value="">
                      {ram} GB
                    </p>
                    <p className="text-xs text-white/40">Alocada</p>
                  </div>
                </div>
                <input
                  type="range"
                  aria-label="RAM Alocada"
                  min={min}
                  max={max}
                  step={SLIDER_STEP}
                  value={ram}
                  onChange={(e) => onSlide(e.target.value)}
                  className="h-2 rounded-lg"
                  style={{ background: trackFill(ram, min, max) }}
                />
                <div className="mt-4 flex justify-between text-xs text-white/40" data-ram-scale="">
                  <span>{min}GB</span>
                  {detecting ? (
                    <span className="text-white/30">Detectando...</span>
                  ) : (
                    <span className="font-medium text-orange-400">{recommended}GB (Recomendado)</span>
                  )}
                  <span>{max}GB</span>
                </div>
                {!detecting && (
                  <p className="text-center text-xs text-white/40" data-ram-system="">
                    Sistema: {systemRam.toFixed(1)} GB disponivel
                  </p>
                )}
              </Card>
            </div>
          )}

          {tab === "launcher" && (
            <div>
              <TabHeading icon={MdOutlineDeveloperMode}>Configuracao do Launcher</TabHeading>
              <div className="space-y-4">
                <Card>
                  <div>
                    <div className="flex items-center gap-2">
                      <FiFolder size={16} className="text-orange-400" />
                      <p className="font-semibold text-white">Caminho de Instalacao</p>
                    </div>
                    <p className="text-sm text-white/50">Local onde as instancias sao armazenadas</p>
                  </div>
                  <div className="flex items-center justify-between gap-3 rounded-xl border border-white/10 bg-white/5 px-4 py-3">
                    <span className="truncate text-sm text-white/80" data-root-dir="">
                      {root_dir}
                    </span>
                    <motion.button
                      type="button"
                      onClick={() => void pickFolder()}
                      whileHover={{ scale: 1.02 }}
                      whileTap={{ scale: 0.98 }}
                      className="shrink-0 cursor-pointer rounded-lg border border-orange-400/40 bg-orange-500/20 px-4 py-2 text-sm font-medium text-white transition-all duration-200 hover:bg-orange-500/30"
                    >
                      Alterar
                    </motion.button>
                  </div>
                </Card>
                <Card className="space-y-0">
                  {SWITCHES.map((s, i) => (
                    <div
                      key={s.key}
                      className={cn(
                        "flex items-center justify-between gap-4 py-3",
                        i < SWITCHES.length - 1 && "border-b border-white/10",
                      )}
                    >
                      <div>
                        <p className="font-medium text-white">{s.label}</p>
                        <p className="text-sm text-white/50">{s.description}</p>
                      </div>
                      <Switch
                        aria-label={s.label}
                        checked={copy[s.key] === true}
                        onCheckedChange={(checked) => setCopy((c) => ({ ...c, [s.key]: checked }))}
                        className={s.on}
                      />
                    </div>
                  ))}
                </Card>
              </div>
            </div>
          )}

          {tab === "about" && (
            <div>
              <TabHeading icon={FiInfo}>Sobre o Launcher</TabHeading>
              <Card>
                <p className="font-semibold text-white">Ostrel Launcher</p>
                <div className="space-y-3 border-t border-white/10 pt-4">
                  <div>
                    <p className="text-xs font-semibold text-white/70 uppercase">Versao</p>
                    <p className="text-sm text-white">v2025.11.12</p>
                  </div>
                  <div>
                    <p className="text-xs font-semibold text-white/70 uppercase">Melhorias Recentes</p>
                    <ul>
                      <li className="text-sm text-white/70">Rebranding visual completo</li>
                    </ul>
                  </div>
                </div>
              </Card>
            </div>
          )}
        </div>
      </div>
    </div>
  );
}
