import { useEffect, useRef, useState } from "react";
import toast from "react-hot-toast";
import { FailureNotice } from "../../components/FailureNotice";
import { errorText } from "../../lib/errors";
import { invoke } from "../../lib/ipc";
import { AnimatePresence, backdropStyle, HOME_SHADES, motion, pickBackground } from "../../shared";
import { useLauncher, useLauncherStore } from "../../state/launcher";
import type { FailureKind } from "../../state/launcherStore";
import type { LogEntry, ProgressStatus } from "../../state/types";
import { ActionButtons } from "./ActionButtons";
import { ConsolePanel } from "./ConsolePanel";
import { ProfileColumn } from "./ProfileColumn";
import { ProgressBar } from "./ProgressBar";
import { SettingsPanel } from "./SettingsPanel";
import { TeamPanel } from "./TeamPanel";

export const MODPACK_CHECK_INTERVAL_MS = 300_000;

const line = (message: string): LogEntry => ({ message: "[Launcher] " + message, type: "launcher" });
const WORKING: ProgressStatus[] = ["downloading", "installing", "launching", "launched"];
const HOME_FAILURES: FailureKind[] = ["launch", "update", "check", "refresh"];

export function HomePage() {
  const launcher = useLauncher();
  const store = useLauncherStore();
  const { userSettings, logs, progressStatus, rootPath } = launcher;
  const [showSettings, setShowSettings] = useState(false);
  const [hasUpdate, setHasUpdate] = useState(false);
  const [backgroundImage] = useState(() => pickBackground());
  const updateAnnounced = useRef(false);

  // The application version, once per mount.
  useEffect(() => {
    let alive = true;
    invoke<string>("plugin:app|version").then(
      (v) => alive && store.updateLogs(line("Versão: V" + String(v))),
      (e: unknown) => alive && store.updateLogs(line("Erro ao obter versão: " + errorText(e))),
    );
    return () => {
      alive = false;
    };
  }, [store]);

  // The modpack check: at mount, at every change of the root directory, and every 300 s after.
  useEffect(() => {
    let active = true;
    const check = () => {
      store.checkModpackUpdate().then(
        (pending) => {
          if (!active) return;
          const status = store.getValues().progressStatus;
          if (pending) {
            setHasUpdate(true);
            if (!WORKING.includes(status)) store.setProgressStatus("modpack_update");
            if (!updateAnnounced.current) {
              updateAnnounced.current = true;
              store.updateLogs(line("Atualização disponível no modpack"));
            }
          } else {
            setHasUpdate(false);
            if (status === "modpack_update") store.setProgressStatus("launch");
            updateAnnounced.current = false;
          }
        },
        (e: unknown) => {
          if (!active) return;
          console.error("Erro ao verificar atualização:", e);
          store.updateLogs(line("Erro ao verificar atualização: " + errorText(e)));
        },
      );
    };
    check();
    const timer = setInterval(check, MODPACK_CHECK_INTERVAL_MS);
    return () => {
      active = false;
      clearInterval(timer);
    };
  }, [rootPath, store]);

  const onLaunch = () => {
    const launch = () => void store.LaunchMinecraft().catch(() => undefined);
    if (progressStatus === "launch" || progressStatus === "done" || progressStatus === "idle") {
      launch();
    } else if (progressStatus === "modpack_update") {
      if (!hasUpdate) launch();
      else toast("Aguarde a operação em andamento...", { position: "top-center" });
    }
  };

  const onUpdate = async () => {
    store.updateLogs(line("Iniciando atualização do modpack..."));
    await store.updateModpack();
    let pending: boolean;
    try {
      pending = await store.checkModpackUpdate();
    } catch {
      return;
    }
    setHasUpdate(pending);
    if (!pending) toast("Modpack atualizado com sucesso!", { icon: "✅", position: "top-center" });
  };

  const showLogs = userSettings.developer_mode === true && logs.length > 0;

  return (
    <div
      data-home=""
      data-background={backgroundImage}
      className="relative flex h-[552px] w-full flex-col overflow-hidden"
      style={backdropStyle(backgroundImage, HOME_SHADES)}
    >
      <AnimatePresence mode="wait">
        {showSettings ? (
          <SettingsPanel
            key="settings"
            onBack={() => setShowSettings(false)}
            userSettings={userSettings}
            updateUserSettings={store.updateUserSettings}
            root_dir={rootPath}
            updateRootPath={store.updateRootPath}
          />
        ) : (
          <motion.div
            key="content"
            data-content=""
            className="relative flex h-full w-full flex-col"
            initial={{ opacity: 0 }}
            animate={{ opacity: 1 }}
            exit={{ opacity: 0 }}
            transition={{ duration: 0.5 }}
          >
            <div className="flex h-[calc(100%-100px)] justify-between px-8 pt-6 pb-4 text-white">
              <TeamPanel showLogs={showLogs} />
              {showLogs && (
                <div className="mx-6 max-w-[400px] min-w-0 flex-1" data-console-column="">
                  <ConsolePanel logs={logs} launcher_logs={userSettings.launcher_logs === true} />
                </div>
              )}
              <ProfileColumn
                username={String(userSettings.username ?? "")}
                onSettingsClick={() => setShowSettings(true)}
                onLogout={() => void store.Logout().catch((e: unknown) => console.error("Erro ao sair:", e))}
              />
            </div>
            <div className="flex h-[100px] items-center gap-4 px-8 pb-6">
              <div className="min-w-0 flex-1">
                <ProgressBar
                  progressStatus={progressStatus}
                  progressMessage={launcher.progressMessage}
                  progressCurrent={launcher.progressCurrent}
                  progressTotal={launcher.progressTotal}
                />
              </div>
              <ActionButtons
                progressStatus={progressStatus}
                hasUpdate={hasUpdate}
                onLaunch={onLaunch}
                onUpdate={() => void onUpdate()}
              />
            </div>
          </motion.div>
        )}
      </AnimatePresence>
      <FailureNotice kinds={HOME_FAILURES} className="bottom-[108px]" />
    </div>
  );
}
