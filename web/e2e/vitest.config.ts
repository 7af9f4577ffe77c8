// The end-to-end tests of the built page in an ordinary browser (the preview mode).
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.e2e.ts"],
    // A test that passes only on its retry is named at the end of the run, not hidden.
    reporters: ["default", "./e2e/retryReporter.ts"],
    testTimeout: 60_000,
    hookTimeout: 120_000,
    // A page under a busy machine may take seconds to show what a poll waits for.
    expect: { poll: { timeout: 10_000 } },
  },
});
