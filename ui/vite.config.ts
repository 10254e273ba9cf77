import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// Every asset reference is absolute from the origin's root, so the entry page works the same
// under "/" and under "/home" (the shell answers unknown paths with the entry page).
export default defineConfig({
  base: "/",
  plugins: [react()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Scripts and styles always become files of their own: the shell serves them from its asset table.
    assetsInlineLimit: 0,
  },
  test: {
    environment: "happy-dom",
    include: ["src/**/*.test.{ts,tsx}"],
  },
});
