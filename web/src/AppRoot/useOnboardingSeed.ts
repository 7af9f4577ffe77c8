// First run: the guide tasks are seeded once per page life, whatever strict mode runs twice.
import { useEffect, useRef } from "react";
import type { Snapshot } from "../records";
import type { BackendApiClient } from "../lib/backendApi";
import type { Locale } from "../lib/dates";
import { errorText } from "../lib/errorText";
import { pageStorage } from "../lib/pageStorage";
import { seedOnboardingIfNeeded } from "./onboarding";

export function useOnboardingSeed(
  api: BackendApiClient,
  snapshot: Snapshot | null,
  locale: Locale,
  reload: () => Promise<void>,
  showError: (text: string) => void,
): void {
  const checked = useRef(false);
  useEffect(() => {
    if (!snapshot || checked.current) return;
    checked.current = true;
    seedOnboardingIfNeeded(api, snapshot, locale, pageStorage())
      .then((seeded) => (seeded ? reload() : undefined))
      .catch((error: unknown) => showError(errorText(error)));
  }, [api, snapshot, locale, reload, showError]);
}
