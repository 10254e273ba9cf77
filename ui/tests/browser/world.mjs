// The answers of a working launcher, for the fake bridge, and the records the tests use.
export const ROOT = "/home/player/.local/share/OstrelLauncher";

export const ACCOUNT = {
  xuid: "2535400000000001",
  exp: 4_000_000_000,
  uuid: "4f1c2d3e-0000-4000-8000-00000000a11e",
  username: "Aurelia",
  accessToken: "ACCESS-TOKEN-SECRET",
  refreshToken: "REFRESH-TOKEN-SECRET",
  clientId: "client-id",
};

export const RELEASE = {
  tag_name: "v0.9.0",
  name: "Ostrel Launcher 0.9.0",
  body: "Novidades desta versão:\n  - Console mais rápido\n  - Correções no login",
  published_at: "2025-11-12T10:00:00Z",
  assets: [
    { name: "notes.txt", browser_download_url: "https://example.com/notes.txt", size: 10 },
    { name: "ostrel-setup-0.9.0.exe", browser_download_url: "https://example.com/ostrel-setup-0.9.0.exe", size: 1000 },
  ],
};

export function launcherAnswers(extra = {}) {
  return {
    "plugin:app|version": "0.8.3",
    "plugin:window|close": null,
    "plugin:window|minimize": null,
    "plugin:window|start_dragging": null,
    "plugin:window|internal_toggle_maximize": null,
    "plugin:opener|open_url": null,
    "plugin:dialog|open": null,
    is_minecraft_running: false,
    get_root_dir: ROOT,
    set_root_dir: null,
    check_manifest_update: false,
    update_modpack: null,
    verify_modpack: true,
    check_launcher_update_command: null,
    get_system_ram: 15.869141,
    launch_ostrel: null,
    validate_microsoft_token: true,
    open_microsoft_auth_modal: "M.C123_BAY.2.U.code",
    authenticate_microsoft: ACCOUNT,
    refresh_microsoft_token: ACCOUNT,
    ...extra,
  };
}

// Stored settings of a signed-in player: the account without its tokens, which lie in the keyring.
export function signedIn(extra = {}) {
  const { accessToken, refreshToken, ...inEntry } = ACCOUNT;
  return {
    settings: {
      username: ACCOUNT.username,
      allocatedRam: 4,
      authMethod: "microsoft",
      clientToken: "Xq3vR8b1m2N4k5L6p7Q8r9S0t1U2v3W4",
      developer_mode: false,
      launcher_logs: false,
      minimize_on_launch: false,
      microsoftAccount: inEntry,
      ...extra,
    },
    secrets: {
      "microsoft-account-tokens": JSON.stringify({ uuid: ACCOUNT.uuid, accessToken, refreshToken }),
    },
  };
}
