import { useState } from "react";
import { cn } from "../../lib/cn";
import { openExternal } from "../../lib/external";
import { motion, pickBackground } from "../../shared";
import { ButtonBlock, buttonFrame, Footnote, Heading, largeButton, largeSpring, ScreenFrame } from "./ScreenFrame";

export interface LauncherUpdateScreenProps {
  version: string;
  releaseNotes: string | null;
  downloadUrl: string;
  onSkip?: () => void;
}

function DownloadGlyph() {
  return (
    <svg
      width="24"
      height="24"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="2"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      <path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4" />
      <line x1="12" y1="3" x2="12" y2="15" />
      <polyline points="7 10 12 15 17 10" />
    </svg>
  );
}

export function LauncherUpdateScreen({ version, releaseNotes, downloadUrl, onSkip }: LauncherUpdateScreenProps) {
  const [background] = useState(() => pickBackground());

  // The installer opens in the system browser, through the shell's URL opener only.
  const download = async () => {
    try {
      await openExternal(downloadUrl);
    } catch (e) {
      console.error("Erro ao abrir link de download:", e);
    }
  };

  return (
    <ScreenFrame background={background}>
      <Heading>
        <p className="mb-2 text-lg font-semibold text-white/90">Nova Atualização Disponível</p>
        <p className="text-sm text-white/70">Versão {version} está disponível para download</p>
      </Heading>
      {typeof releaseNotes === "string" && releaseNotes !== "" && (
        // Long notes scroll, and a block that scrolls is a keyboard stop in some engines: it has a name.
        <motion.div
          data-release-notes=""
          role="region"
          aria-label="Notas da versão"
          className="max-h-[200px] w-[500px] overflow-y-auto rounded-2xl border border-[rgba(255,255,255,0.1)] bg-[rgba(255,255,255,0.05)] p-6 glass-20"
          initial={{ y: 20, opacity: 0 }}
          animate={{ y: 0, opacity: 1 }}
          transition={{ duration: 0.6, delay: 0.3 }}
        >
          <p className="text-sm break-words whitespace-pre-wrap text-white/80">{releaseNotes}</p>
        </motion.div>
      )}
      <ButtonBlock className="flex flex-col gap-3">
        <motion.button
          type="button"
          onClick={() => void download()}
          whileHover={{ scale: 1.05, y: -2 }}
          whileTap={{ scale: 0.98 }}
          transition={largeSpring}
          className={cn(
            largeButton,
            "cursor-pointer border-orange-400/40 bg-orange-500/20 shadow-lg shadow-orange-500/20 hover:border-orange-400/60 hover:bg-orange-500/30 hover:shadow-xl",
          )}
        >
          <DownloadGlyph />
          <span>Atualizar</span>
        </motion.button>
        {onSkip && (
          <motion.button
            type="button"
            onClick={onSkip}
            whileHover={{ scale: 1.02 }}
            whileTap={{ scale: 0.98 }}
            className={cn(
              buttonFrame,
              "h-[45px] cursor-pointer rounded-xl border-white/10 bg-white/5 text-xs text-white/70 hover:border-white/20 hover:bg-white/10 hover:text-white",
            )}
          >
            Pular por enquanto
          </motion.button>
        )}
      </ButtonBlock>
      <Footnote>
        Recomendamos manter o launcher atualizado para ter acesso às últimas funcionalidades e correções.
      </Footnote>
    </ScreenFrame>
  );
}
