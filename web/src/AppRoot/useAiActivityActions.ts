// What the panel can do with the AI activity feed: undo an agent's step, or stage one to see
// how the ribbon looks.
import { useCallback } from "react";
import type { BackendApiClient } from "../lib/backendApi";
import type { Locale } from "../lib/dates";
import type { AiActivityFeed } from "./useAiActivityFeed";
import type { SnapshotLoader } from "./useSnapshotLoader";
import type { AiActivityEntry } from "./viewProps";

const SIMULATED_TITLES: Record<"en" | "zh", string[]> = {
  en: ["Draft API changelog notes", "Audit dark mode contrast tokens", "Prepare next release checklist"],
  zh: ["整理本周接口变更说明", "复核设计稿暗色对比度", "同步下周版本发布清单"],
};

export function useAiActivityActions(
  api: BackendApiClient,
  loader: SnapshotLoader,
  feed: AiActivityFeed,
  locale: Locale,
) {
  const { snapshotRef, reload } = loader;
  const { dismissRibbon, addActivity, activities } = feed;
  const feedLength = activities.length;

  const onUndoAiActivity = useCallback(
    async (entry: AiActivityEntry) => {
      if (!entry.taskId) return;
      dismissRibbon();
      if (entry.kind === "created") await api.softDeleteTask(entry.taskId);
      else if (entry.kind === "completed") await api.toggleComplete(entry.taskId);
      else return;
      await reload();
    },
    [api, dismissRibbon, reload],
  );

  const onSimulateAiActivity = useCallback(async () => {
    const titles = SIMULATED_TITLES[locale === "en" ? "en" : "zh"];
    const title = titles[feedLength % titles.length];
    const task = await api.createTask({
      title,
      priority: "P1",
      scheduledDate: snapshotRef.current?.logicalToday ?? api.getDefaultLogicalToday(),
    });
    await reload();
    addActivity({ kind: "created", taskId: task.id, title: task.title, sourceApp: "MCP" });
  }, [api, addActivity, feedLength, locale, reload, snapshotRef]);

  return { onUndoAiActivity, onSimulateAiActivity };
}
