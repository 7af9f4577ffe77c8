// The page records keep the native key order and fresh defaults.
import { describe, expect, it } from "vitest";

import { nativeContract } from "./contract/nativeContract";
import { defaultPeriodicReminders, settingsDefault } from "./records";

describe("settingsDefault", () => {
  it("lists the native keys in the native declaration order", () => {
    expect(Object.keys(settingsDefault())).toEqual(nativeContract.settingsKeys);
  });

  it("makes new values on each call", () => {
    const first = settingsDefault();
    first.periodicReminders[0].quietRanges.push({ startTime: "20:00", endTime: "21:00" });
    first.periodicReminders.push(defaultPeriodicReminders()[0]);
    expect(settingsDefault().periodicReminders).toEqual(defaultPeriodicReminders());
    expect(settingsDefault().periodicReminders[0].quietRanges).toHaveLength(1);
  });
});
