// The frame shared by the sign-in and launcher-update screens: a full-window picture under a dark
// shade, and a centred column whose blocks slide and fade in one after another.
import type { ReactNode } from "react";
import { backdropStyle, motion, SCREEN_SHADES } from "../../shared";
import { cn } from "../../lib/cn";

export function ScreenFrame({ background, children }: { background: string; children: ReactNode }) {
  return (
    <div
      className="absolute z-[-40] h-screen w-full"
      style={backdropStyle(background, SCREEN_SHADES)}
      data-background={background}
    >
      <motion.div
        className="relative flex h-[calc(100vh-40px)] w-full flex-col items-center justify-center gap-8"
        initial={{ scale: 0, opacity: 0 }}
        animate={{ scale: 1, opacity: 1 }}
        transition={{ duration: 0.6, ease: "easeOut" }}
      >
        {children}
      </motion.div>
    </div>
  );
}

export function Heading({ children }: { children: ReactNode }) {
  return (
    <motion.div
      className="text-center"
      initial={{ y: -20, opacity: 0 }}
      animate={{ y: 0, opacity: 1 }}
      transition={{ duration: 0.6, delay: 0.2 }}
    >
      <h1 className="mb-3 text-4xl font-bold text-white" style={{ textShadow: "0 0 30px rgba(249, 115, 22, 0.5)" }}>
        Ostrel Launcher
      </h1>
      {children}
    </motion.div>
  );
}

export function ButtonBlock({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <motion.div
      className={cn("w-80", className)}
      initial={{ y: 20, opacity: 0 }}
      animate={{ y: 0, opacity: 1 }}
      transition={{ duration: 0.6, delay: 0.4 }}
    >
      {children}
    </motion.div>
  );
}

export function Footnote({ children }: { children: ReactNode }) {
  return (
    <motion.p
      className="max-w-md text-center text-xs leading-relaxed text-white/40"
      initial={{ y: 20, opacity: 0 }}
      animate={{ y: 0, opacity: 1 }}
      transition={{ duration: 0.6, delay: 0.6 }}
    >
      {children}
    </motion.p>
  );
}

// The frame of the screens' buttons; the large ones add their height, corners and label size.
export const buttonFrame = "w-full border font-medium px-6 glass-20 transition-all duration-300";
export const largeButton = cn(buttonFrame, "flex h-[65px] items-center justify-center gap-3 rounded-2xl text-sm text-white");
export const largeSpring = { type: "spring" as const, stiffness: 300, damping: 20 };

export function Spinner({ className }: { className?: string }) {
  return (
    <span
      aria-hidden="true"
      data-spinner=""
      data-work=""
      className={cn("inline-block h-5 w-5 animate-spin rounded-full border-2 border-white/30 border-t-white", className)}
    />
  );
}
