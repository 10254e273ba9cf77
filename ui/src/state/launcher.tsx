// LauncherProvider holds the page's one LauncherStore; useLauncher gives its values and operations.
import { createContext, useContext, useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from "react";
import { markGameRunning } from "../lib/stillness";
import { LauncherStore, type LauncherState } from "./launcherStore";
import { UserSettingsStore } from "./settingsStore";

const StoreContext = createContext<LauncherStore | null>(null);

export function LauncherProvider({ children, store }: { children: ReactNode; store?: LauncherStore }) {
  const [launcher] = useState(() => store ?? new LauncherStore({ settingsStore: UserSettingsStore.getInstance() }));
  useEffect(() => {
    launcher.start();
    // The page's decorative motion rests while the game runs.
    const mark = () => {
      const status = launcher.getValues().progressStatus;
      markGameRunning(status === "launched" || status === "done");
    };
    mark();
    const unsubscribe = launcher.subscribe(mark);
    return () => {
      unsubscribe();
      markGameRunning(false);
      launcher.stop();
    };
  }, [launcher]);
  return <StoreContext.Provider value={launcher}>{children}</StoreContext.Provider>;
}

// The store itself, for the page parts that need the values as they are at the moment of a reply.
export function useLauncherStore(): LauncherStore {
  const store = useContext(StoreContext);
  if (!store) throw new Error("useLauncher must be used within a LauncherProvider");
  return store;
}

export function useLauncher(): LauncherState {
  const store = useLauncherStore();
  const values = useSyncExternalStore(store.subscribe, store.getValues);
  return useMemo(
    () => ({
      ...values,
      updateUserSettings: store.updateUserSettings,
      Logout: store.Logout,
      LaunchMinecraft: store.LaunchMinecraft,
      checkModpackUpdate: store.checkModpackUpdate,
      updateModpack: store.updateModpack,
      updateRootPath: store.updateRootPath,
      checkLauncherUpdate: store.checkLauncherUpdate,
      updateLogs: store.updateLogs,
      setProgressStatus: store.setProgressStatus,
      reportFailure: store.reportFailure,
      beginAttempt: store.beginAttempt,
      dismissFailure: store.dismissFailure,
    }),
    [values, store],
  );
}
