import { RouterProvider } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { Toaster } from "react-hot-toast";
import { TitleBar } from "./components/TitleBar";
import { watchStillness } from "./lib/stillness";
import { makeRouter } from "./router";
import { LauncherProvider } from "./state/launcher";
import { UserSettingsStore } from "./state/settingsStore";
import "./styles.css";

const router = makeRouter();

// The stored settings load at once; an account's tokens come back from protected storage
// asynchronously. Until they have, only the title bar shows, so that the pages and the launcher
// state start with the whole settings.
function Front() {
  const store = UserSettingsStore.getInstance();
  const [ready, setReady] = useState(false);
  useEffect(() => {
    let alive = true;
    void store.ready.then(() => alive && setReady(true));
    return () => {
      alive = false;
    };
  }, [store]);
  return (
    <>
      <Toaster />
      {ready ? (
        <LauncherProvider>
          <RouterProvider router={router} />
        </LauncherProvider>
      ) : (
        <TitleBar />
      )}
    </>
  );
}

// Mount only into an existing, empty container: anything else means the page is not ours to fill.
const container = document.getElementById("app");
if (container && container.childNodes.length === 0) {
  watchStillness();
  createRoot(container).render(<Front />);
}
