// Records the front end shares with the launcher's commands.

// The signed-in account as the sign-in commands answer it; sent back unchanged with every launch.
export interface MicrosoftAccount {
  xuid: string;
  exp: number;
  uuid: string;
  username: string;
  accessToken: string;
  refreshToken: string;
  clientId: string;
  [key: string]: unknown;
}

// The player's settings as the front end keeps them.
export interface StoredUserSettings {
  username: string;
  allocatedRam: number;
  authMethod: string;
  clientToken?: string;
  developer_mode: boolean;
  launcher_logs: boolean;
  minimize_on_launch?: boolean;
  microsoftAccount?: MicrosoftAccount | null;
  [key: string]: unknown;
}

// The launch settings of launch_ostrel.
export interface UserSettings {
  username: string;
  allocatedRam: number;
  authMethod: string;
  microsoftAccount: MicrosoftAccount | null;
  clientToken: string | null;
}

export interface ReleaseAsset {
  name: string;
  browser_download_url: string;
  size: number;
}

// A newer launcher release, as check_launcher_update_command answers it.
export interface GitHubRelease {
  tag_name: string;
  name: string;
  body: string | null;
  published_at: string;
  assets: ReleaseAsset[];
}

export type ProgressStatus =
  | "modpack_update"
  | "launch"
  | "launching"
  | "launched"
  | "downloading"
  | "installing"
  | "done"
  | "idle";

// One line of the console.
export interface LogEntry {
  message: string;
  type: string;
}

export const DEFAULT_USERNAME = "OstrelPlayer";
