// Build of the packed pages: the output folder becomes the executable's asset table.
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

export default defineConfig({
  plugins: [react()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Keep every asset a file of its own: the packer stores one stream per file.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
  test: {
    environment: "happy-dom",
    include: ["src/**/*.test.{ts,tsx}"],
    setupFiles: ["src/testing/setup.ts"],
    // One zone with daylight-saving changes for every page test, whatever the machine's zone.
    env: { TZ: "Europe/Berlin" },
    // A guard against a test that hangs, not a measure of speed: on a busy machine rendering the
    // whole panel in happy-dom can take longer than the default 5 s without anything being wrong.
    testTimeout: 30_000,
  },
});
