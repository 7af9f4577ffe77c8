// Export and import through the system's file chooser in the real application: the JSON export
// written where the chooser was told, and the same file imported back over a changed store,
// which takes the backup's fields again; the chooser is driven with xdotool as a person's keys.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { answerChooser, appSuite } from "../support.mjs";

const TEXTS = {
  en: {
    settings: "Settings",
    general: "General",
    backup: "Backup & Data",
    exportJson: "Export JSON",
    importJson: "Import JSON",
    exported: "Exported to",
    imported: (n) => `Imported ${n} tasks`,
    tasks: ["File the tax return", "Sort the photos"],
    changed: "Changed after the export",
  },
  zh: {
    settings: "设置",
    general: "通用",
    backup: "数据备份与迁移",
    exportJson: "导出 JSON",
    importJson: "导入 JSON",
    exported: "已导出到",
    imported: (n) => `已导入 ${n} 条任务`,
    tasks: ["报税", "整理照片"],
    changed: "导出后改过",
  },
};

for (const [language, t] of Object.entries(TEXTS)) {
  appSuite(`export and import (${language})`, `files-${language}`, language, (flow) => {
    flow("exports JSON and imports it back through the file chooser", async (app) => {
      const ids = [];
      for (const title of t.tasks) ids.push((await app.cli("add", title)).id);
      await app.card(t.tasks[1]);
      await app.click(await app.button(t.settings));
      await app.click(await app.findWithText('[role="tab"]', t.general));
      await app.click(await app.findWithText(".ov-drawer-fold", t.backup));

      const file = join(app.folder, "orvane-export.json");
      await app.click(await app.findWithText(".ov-drawer-btn", t.exportJson));
      await answerChooser(true, file);
      await app.findWithText(".ov-drawer-notice", `${t.exported} ${file}`);
      assert.ok(existsSync(file), "the export file is written");
      const exported = JSON.parse(readFileSync(file, "utf8"));
      const titles = exported.tasks.map((task) => task.title);
      for (const title of t.tasks) assert.ok(titles.includes(title), `${title} is exported`);

      await app.cli("update", ids[0], "--title", t.changed);
      await app.storedWhen(t.changed, "is renamed", () => true);
      await app.click(await app.findWithText(".ov-drawer-btn", t.importJson));
      await answerChooser(false, file);
      await app.findWithText(".ov-drawer-notice", t.imported(exported.tasks.length));
      await app.storedWhen(t.tasks[0], "has the backup's title again", (task) => task.id === ids[0]);
      assert.equal(await app.stored(t.changed), undefined);
      await app.shot(`files-${language}-imported`);
    });
  });
}
