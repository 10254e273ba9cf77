// The front end's wrapper of the launcher's Microsoft sign-in commands.
import { errorText } from "../lib/errors";
import { invoke } from "../lib/ipc";
import type { MicrosoftAccount } from "./types";

async function call<T>(prefix: string, cmd: string, args: Record<string, unknown>): Promise<T> {
  try {
    return await invoke<T>(cmd, args);
  } catch (e) {
    throw new Error(prefix + errorText(e));
  }
}

let instance: AuthService | null = null;

export class AuthService {
  static getInstance(): AuthService {
    if (!instance) instance = new AuthService();
    return instance;
  }

  private constructor() {}

  createMicrosoftAuthLink(): Promise<string> {
    return call("Failed to create Microsoft auth link: ", "create_microsoft_auth_link", {});
  }

  authenticateMicrosoft(code: string): Promise<MicrosoftAccount> {
    return call("Failed to authenticate with Microsoft: ", "authenticate_microsoft", { code });
  }

  refreshMicrosoftToken(refreshToken: string): Promise<MicrosoftAccount> {
    return call("Failed to refresh Microsoft token: ", "refresh_microsoft_token", { refreshToken });
  }

  validateMicrosoftToken(exp: number): Promise<boolean> {
    return call("Failed to validate Microsoft token: ", "validate_microsoft_token", { exp });
  }

  extractCodeFromUrl(url: string): Promise<string> {
    return call("Failed to extract code: ", "extract_code_from_redirect_url", { url });
  }

  // Opens the sign-in window, waits for the player and answers the signed-in account.
  async authenticateWithMicrosoftModal(): Promise<MicrosoftAccount> {
    try {
      const code = await invoke<string>("open_microsoft_auth_modal", {});
      return await invoke<MicrosoftAccount>("authenticate_microsoft", { code });
    } catch (e) {
      console.error("Error during Microsoft authentication:", e);
      throw new Error("Authentication failed: " + errorText(e));
    }
  }

  // The same account while its token is valid, a refreshed one when it has expired, null when
  // either step fails. Never rejects.
  async checkAndRefreshToken(account: MicrosoftAccount): Promise<MicrosoftAccount | null> {
    try {
      if (await this.validateMicrosoftToken(account.exp)) return account;
      console.log("Microsoft token expired, refreshing...");
      return await this.refreshMicrosoftToken(account.refreshToken);
    } catch (e) {
      console.error("Failed to refresh Microsoft token:", e);
      return null;
    }
  }
}

// Tests only.
export function resetAuthServiceForTests(): void {
  instance = null;
}
