// Which parts of today's list are open: the focus strip, the next seven days, today's
// completed tasks and the recently deleted ones.
import { useMemo, useState } from "react";

export function useTodaySections() {
  const [stripCollapsed, setStripCollapsed] = useState(false);
  const [upcomingOpen, setUpcomingOpen] = useState(true);
  const [completedOpen, setCompletedOpen] = useState(false);
  const [deletedOpen, setDeletedOpen] = useState(false);
  const toggles = useMemo(
    () => ({
      toggleStrip: () => setStripCollapsed((v) => !v),
      toggleUpcoming: () => setUpcomingOpen((v) => !v),
      toggleCompleted: () => setCompletedOpen((v) => !v),
      toggleDeleted: () => setDeletedOpen((v) => !v),
    }),
    [],
  );
  return { stripCollapsed, upcomingOpen, completedOpen, deletedOpen, ...toggles };
}

export type TodaySections = ReturnType<typeof useTodaySections>;
