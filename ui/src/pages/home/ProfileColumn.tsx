import { useState, type MouseEvent } from "react";
import { FaDiscord } from "react-icons/fa";
import { FiLogOut, FiSettings } from "react-icons/fi";
import { avatarServiceUrl, communityInviteUrl } from "../../config";
import { openExternal } from "../../lib/external";
import { motion } from "../../shared";
import { PLACEHOLDER_HEAD } from "./placeholderHead";

export const AVATAR_BUST_CLICKS = 9;

export function avatarAddress(username: string, clicks: number): string {
  const name = encodeURIComponent(username);
  return clicks < AVATAR_BUST_CLICKS ? `${avatarServiceUrl}/avatar/${name}` : `${avatarServiceUrl}/bust/${name}/100.png`;
}

const tile =
  "group relative rounded-xl border border-white/10 bg-white/5 p-3 glass-20 transition-all duration-200 hover:border-white/20 hover:bg-white/10";

// The settings and log-out tiles grow and shrink under the pointer, but only the icon inside them
// acts: a press gesture would make the tile a keyboard stop of its own, one that does nothing, so
// it is kept out of the tab order and the icon's button is the tile's one stop.
const NOT_A_STOP = -1;

function Hairline() {
  return <div className="h-px w-8 bg-gradient-to-r from-transparent via-white/20 to-transparent" />;
}

export interface ProfileColumnProps {
  username: string;
  onSettingsClick: () => void;
  onLogout: () => void;
}

export function ProfileColumn({ username, onSettingsClick, onLogout }: ProfileColumnProps) {
  const [avatarClicks, setAvatarClicks] = useState(0);
  // The address whose picture failed to load: our own head shows in its place.
  const [failedAddress, setFailedAddress] = useState<string | null>(null);
  const address = avatarAddress(username, avatarClicks);
  const failed = failedAddress === address;

  // The community link opens in the system browser through the URL opener: one more try when the
  // first fails, nothing shown either way.
  const openChat = async (e: MouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    try {
      await openExternal(communityInviteUrl);
    } catch {
      try {
        await openExternal(communityInviteUrl);
      } catch (err) {
        console.error("Erro ao abrir o convite da comunidade:", err);
      }
    }
  };

  return (
    <div className="flex w-[140px] shrink-0 flex-col items-center gap-6" data-profile="">
      {/* A button, so that the keyboard reaches the tile once and Enter or Space counts as a click;
          its name is the picture's alternative text. */}
      <motion.button
        type="button"
        data-avatar=""
        className="group relative block h-20 w-20 cursor-pointer"
        whileHover={{ scale: 1.05 }}
        whileTap={{ scale: 0.95 }}
        onClick={() => setAvatarClicks((n) => n + 1)}
      >
        <span className="absolute inset-0 scale-110 rounded-2xl bg-orange-500/20 opacity-0 blur-xl transition-opacity duration-500 group-hover:opacity-100" />
        <span className="relative block h-20 w-20 overflow-hidden rounded-2xl border border-white/20 bg-white/5 shadow-lg glass-20 transition-colors duration-300 group-hover:border-white/40">
          <img
            src={failed ? PLACEHOLDER_HEAD : address}
            alt="Profile"
            data-placeholder={failed ? "" : undefined}
            onError={() => !failed && setFailedAddress(address)}
            className="h-full w-full object-cover transition-transform duration-300 group-hover:scale-110"
          />
          <span className="absolute inset-0 bg-gradient-to-b from-transparent to-black/20 group-hover:to-black/10" />
        </span>
        <span className="absolute -right-1 -bottom-1 flex h-6 w-6 items-center justify-center rounded-full border-2 border-white/40 bg-emerald-500 shadow-lg shadow-emerald-500/50 group-hover:border-white/60">
          <span className="h-2 w-2 animate-pulse rounded-full bg-white" data-decor="" />
        </span>
      </motion.button>

      <p className="max-w-[120px] truncate text-center text-sm font-semibold text-white" data-username="">
        {username}
      </p>

      <div className="flex flex-col items-center gap-3">
        <motion.div
          className={tile}
          whileHover={{ scale: 1.1, rotate: 90 }}
          whileTap={{ scale: 0.95 }}
          tabIndex={NOT_A_STOP}
          data-tile="settings"
        >
          <button
            type="button"
            aria-label="Configurações"
            onClick={onSettingsClick}
            className="block h-6 w-6 cursor-pointer opacity-80 group-hover:opacity-100"
          >
            <FiSettings size={24} className="text-white" />
          </button>
        </motion.div>
        <Hairline />
        <motion.button
          type="button"
          aria-label="Comunidade"
          data-tile="community"
          className={tile + " cursor-pointer"}
          whileHover={{ scale: 1.1, rotate: 5 }}
          whileTap={{ scale: 0.95 }}
          onClick={(e) => void openChat(e)}
        >
          <span className="absolute inset-0 rounded-xl bg-[#5865F2]/20 opacity-0 transition-opacity duration-300 group-hover:opacity-100" />
          <FaDiscord size={24} className="relative text-white/70 group-hover:text-white" />
        </motion.button>
        <Hairline />
        <motion.div className={tile} whileHover={{ scale: 1.1 }} whileTap={{ scale: 0.95 }} tabIndex={NOT_A_STOP} data-tile="logout">
          <button
            type="button"
            aria-label="Sair"
            onClick={onLogout}
            className="block h-6 w-6 cursor-pointer opacity-80 group-hover:opacity-100"
          >
            <FiLogOut size={24} className="text-white" />
          </button>
        </motion.div>
      </div>
    </div>
  );
}
