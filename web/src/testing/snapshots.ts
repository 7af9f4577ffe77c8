// Snapshots for the pages' tests: an empty day with the default settings, changed where a test
// needs it.
import type { Snapshot } from "../records";
import { settingsDefault } from "../records";

export function testSnapshot(over: Partial<Snapshot> = {}, settings: Partial<Snapshot["settings"]> = {}): Snapshot {
  return {
    logicalToday: "2025-03-07",
    todayTasks: [],
    rolloverTasks: [],
    upcomingTasks: [],
    todayFocusedSec: 0,
    backupStatus: { dbOk: true, dbPath: "x", lastBackupAt: null, backupCount: 0 },
    ...over,
    settings: { ...settingsDefault(), ...over.settings, ...settings },
  };
}
