import { useEffect, useState } from "react";
import { invoke } from "./lib/ipc";
import { TitleBar } from "./TitleBar";

type VersionState = { kind: "loading" } | { kind: "ready"; version: string } | { kind: "failed"; error: string };

export function App() {
  const [version, setVersion] = useState<VersionState>({ kind: "loading" });

  useEffect(() => {
    let alive = true;
    invoke<string>("plugin:app|version")
      .then((v) => alive && setVersion({ kind: "ready", version: String(v) }))
      .catch((e: unknown) => alive && setVersion({ kind: "failed", error: String(e) }));
    return () => {
      alive = false;
    };
  }, []);

  return (
    <div className="panel">
      <TitleBar />
      <main className="content">
        <h1 className="title">Ostrel Launcher</h1>
        {version.kind === "loading" && <p className="version muted">Carregando...</p>}
        {version.kind === "ready" && (
          <p className="version" data-testid="version">
            Versao {version.version}
          </p>
        )}
        {version.kind === "failed" && (
          <p className="version error" role="alert">
            Falha ao obter a versao: {version.error}
          </p>
        )}
      </main>
    </div>
  );
}
