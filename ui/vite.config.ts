import tailwindcss from "@tailwindcss/postcss";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// Every asset reference is absolute from the origin's root, so the entry page works the same
// under "/" and under "/home" (the shell answers unknown paths with the entry page).
export default defineConfig({
  base: "/",
  plugins: [react()],
  css: {
    postcss: { plugins: [tailwindcss()] },
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Scripts, styles and pictures always become files of their own: the shell serves them from
    // its asset table.
    assetsInlineLimit: 0,
  },
  test: {
    environment: "happy-dom",
    include: ["src/**/*.test.{ts,tsx}"],
    setupFiles: ["src/test/setup.ts"],
    // Generous: a machine busy with other builds runs the page tests several times slower.
    testTimeout: 20_000,
  },
});
