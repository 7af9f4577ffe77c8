// Names every test that passed only on a retry: one line "e2e: <test>" appended to the file
// ORVANE_RETRIED_FILE names (scripts/test.sh sets it and lists the file at the end of the run).
import { appendFileSync } from "node:fs";
import type { Reporter, TestCase } from "vitest/node";

export default class RetryReporter implements Reporter {
  onTestCaseResult(testCase: TestCase): void {
    const file = process.env.ORVANE_RETRIED_FILE;
    if (!file || !testCase.diagnostic()?.flaky) return;
    appendFileSync(file, `e2e: ${testCase.fullName}\n`);
  }
}
