import { useEffect, useState } from "react";
import { FailureNotice } from "../../components/FailureNotice";
import { cn } from "../../lib/cn";
import { loadPage } from "../../lib/navigation";
import { pickBackground, motion } from "../../shared";
import { AuthService } from "../../state/authService";
import { useLauncher } from "../../state/launcher";
import { DEFAULT_USERNAME } from "../../state/types";
import { ButtonBlock, Footnote, Heading, largeButton, largeSpring, ScreenFrame, Spinner } from "./ScreenFrame";

function MicrosoftLogo() {
  return (
    <svg width="24" height="24" viewBox="0 0 23 23" aria-hidden="true">
      <rect x="1" y="1" width="10" height="10" fill="#f35325" />
      <rect x="12" y="1" width="10" height="10" fill="#81bc06" />
      <rect x="1" y="12" width="10" height="10" fill="#05a6f0" />
      <rect x="12" y="12" width="10" height="10" fill="#ffba08" />
    </svg>
  );
}

export function LoginScreen() {
  const { userSettings, updateUserSettings, beginAttempt, reportFailure } = useLauncher();
  const [signingIn, setSigningIn] = useState(false);
  const [background] = useState(() => pickBackground());

  // A player already signed in passes straight to the home page (decided once, on first showing).
  useEffect(() => {
    if (userSettings.username !== DEFAULT_USERNAME) loadPage("/home");
  }, []);

  const signIn = async () => {
    setSigningIn(true);
    beginAttempt("sign_in");
    try {
      const account = await AuthService.getInstance().authenticateWithMicrosoftModal();
      await updateUserSettings({ authMethod: "microsoft", microsoftAccount: account, username: account.username });
      loadPage("/home");
    } catch (e) {
      console.error("Falha na autenticação Microsoft:", e);
      reportFailure("sign_in", e);
    } finally {
      setSigningIn(false);
    }
  };

  return (
    <>
    <ScreenFrame background={background}>
      <Heading>
        <p className="text-sm text-white/70">Entre com sua conta Microsoft para continuar</p>
      </Heading>
      <ButtonBlock>
        <motion.button
          type="button"
          disabled={signingIn}
          onClick={() => void signIn()}
          whileHover={signingIn ? { scale: 1, y: -2 } : { scale: 1.05, y: -2 }}
          whileTap={signingIn ? { scale: 1 } : { scale: 0.98 }}
          transition={largeSpring}
          className={cn(
            largeButton,
            signingIn
              ? "cursor-not-allowed border-white bg-white/5 opacity-60"
              : "cursor-pointer border-white/20 bg-white/10 shadow-lg hover:border-white/30 hover:bg-white/15 hover:shadow-xl",
          )}
        >
          {signingIn ? (
            <>
              <Spinner />
              <span>Autenticando...</span>
            </>
          ) : (
            <>
              <MicrosoftLogo />
              <span>Entrar com Microsoft</span>
            </>
          )}
        </motion.button>
      </ButtonBlock>
      <Footnote>
        Ao entrar, você concorda com nossos termos de uso e política de privacidade.
        <br />
        Sua conta Microsoft será usada apenas para autenticação no Minecraft.
      </Footnote>
    </ScreenFrame>
    <FailureNotice kinds={["sign_in"]} className="bottom-6" />
    </>
  );
}
