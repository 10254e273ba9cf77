import { useState } from "react";
import { isWebAddress } from "../../lib/external";
import { useLauncher } from "../../state/launcher";
import type { GitHubRelease, ReleaseAsset } from "../../state/types";
import { LauncherUpdateScreen } from "./LauncherUpdateScreen";
import { LoginScreen } from "./LoginScreen";

// The first installer of a release: an asset whose name ends in ".msi" or ".exe" (case-sensitive)
// and whose address is an http or https address.
export function installerAsset(release: GitHubRelease): ReleaseAsset | null {
  const assets: unknown = release.assets;
  if (!Array.isArray(assets)) return null;
  for (const a of assets as ReleaseAsset[]) {
    if (!a || typeof a.name !== "string") continue;
    if (!(a.name.endsWith(".msi") || a.name.endsWith(".exe"))) continue;
    if (isWebAddress(a.browser_download_url)) return a;
  }
  return null;
}

// The page of "/": the launcher-update screen while a newer release with an installer is known and
// the player has not skipped it in this page load, else the sign-in screen.
export function IndexGate() {
  const { launcherUpdate } = useLauncher();
  const [skipped, setSkipped] = useState(false);
  const asset = launcherUpdate && !skipped ? installerAsset(launcherUpdate) : null;
  if (!launcherUpdate || !asset) return <LoginScreen />;
  return (
    <LauncherUpdateScreen
      version={launcherUpdate.tag_name}
      releaseNotes={launcherUpdate.body}
      downloadUrl={asset.browser_download_url}
      onSkip={() => {
        console.log("Atualização pulada");
        setSkipped(true);
      }}
    />
  );
}
