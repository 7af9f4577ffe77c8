// What the panel keeps and does for the task cards: the one edited card and its draft, the open
// step drawers, the new-step texts, the copied mark, the dragged card, and the commands behind
// the cards' callbacks. Every callback is stable, so that unchanged cards need not redraw.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { Task } from "../records";
import type { BackendApiClient } from "../lib/backendApi";
import { errorText } from "../lib/errorText";
import { sortTasks } from "../lib/taskOrder";
import {
  draftFromTask,
  editDraftToUpdate,
  emptyEditDraft,
  followTaskChanges,
  orderAfterDrop,
  taskCopyText,
  type TaskEditDraft,
} from "../TaskCard/taskCardLogic";
import { writeClipboard } from "../lib/clipboard";

export const COPIED_MS = 1500;

export interface CardWorkbenchDeps {
  api: BackendApiClient;
  logicalToday: string;
  sortMode: string;
  todayTasks: Task[];
  onRefresh: () => Promise<void>;
  showError: (text: string) => void;
  rememberOtherDay: (task: Task) => void;
}

export function useCardWorkbench(deps: CardWorkbenchDeps) {
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const [editingId, setEditingId] = useState<string | null>(null);
  const [editDraft, setEditDraft] = useState<TaskEditDraft>(emptyEditDraft);
  const [copiedId, setCopiedId] = useState<string | null>(null);
  const [openDrawers, setOpenDrawers] = useState<ReadonlySet<string>>(() => new Set());
  const [subtaskDrafts, setSubtaskDrafts] = useState<Readonly<Record<string, string>>>({});
  const draftsRef = useRef(subtaskDrafts);
  draftsRef.current = subtaskDrafts;
  const editingRef = useRef(editingId);
  editingRef.current = editingId;
  const draftRef = useRef(editDraft);
  draftRef.current = editDraft;
  const openRef = useRef(openDrawers);
  openRef.current = openDrawers;
  /** The editing task as the draft last saw it: what tells the person's edits from the task's changes. */
  const draftBase = useRef<TaskEditDraft>(emptyEditDraft());
  const draggedId = useRef<string | null>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(
    () => () => {
      if (copiedTimer.current) clearTimeout(copiedTimer.current);
    },
    [],
  );

  // A change made to the task while its editor is open (its "+1h", an agent, the capsule) shows
  // in the draft, so that saving does not write the old values back over it.
  const { todayTasks, logicalToday } = deps;
  useEffect(() => {
    if (editingId === null) return;
    const task = todayTasks.find((t) => t.id === editingId);
    if (!task) return;
    const fresh = draftFromTask(task, logicalToday);
    const base = draftBase.current;
    draftBase.current = fresh;
    setEditDraft((draft) => followTaskChanges(draft, base, fresh));
  }, [editingId, todayTasks, logicalToday]);

  /** Runs a command of the panel's own; a failure shows its text and is passed on. */
  const run = useCallback(async <T>(command: () => Promise<T>): Promise<T> => {
    try {
      return await command();
    } catch (error) {
      depsRef.current.showError(errorText(error));
      throw error;
    }
  }, []);
  const quietly = (promise: Promise<unknown>) => void promise.catch(() => {});

  const setDrawer = useCallback((id: string, open: boolean) => {
    setOpenDrawers((current) => {
      if (current.has(id) === open) return current;
      const next = new Set(current);
      if (open) next.add(id);
      else next.delete(id);
      return next;
    });
  }, []);

  const handlers = useMemo(
    () => ({
      onDefer1h: (id: string) =>
        quietly(
          run(async () => {
            const { api, logicalToday, onRefresh } = depsRef.current;
            await api.deferTask(id, "+1h", logicalToday);
            await onRefresh();
          }),
        ),
      onMoveTomorrow: (id: string) =>
        quietly(
          run(async () => {
            const { api, logicalToday, onRefresh, rememberOtherDay } = depsRef.current;
            const moved = await api.deferTask(id, "tomorrow", logicalToday);
            rememberOtherDay(moved);
            await onRefresh();
          }),
        ),
      onCopyTask: (task: Task) =>
        void writeClipboard(taskCopyText(task)).then((written) => {
          if (!written) return;
          setCopiedId(task.id);
          if (copiedTimer.current) clearTimeout(copiedTimer.current);
          copiedTimer.current = setTimeout(() => setCopiedId(null), COPIED_MS);
        }),
      onOpenEditor: (task: Task) => {
        if (editingRef.current === task.id) {
          setEditingId(null);
          return;
        }
        const draft = draftFromTask(task, depsRef.current.logicalToday);
        draftBase.current = draft;
        setEditDraft(draft);
        setEditingId(task.id);
      },
      onChangeEditDraft: (update: (draft: TaskEditDraft) => TaskEditDraft) => setEditDraft(update),
      onCancelEdit: () => setEditingId(null),
      onSaveEdit: (task: Task) =>
        quietly(
          run(async () => {
            const { api, logicalToday, onRefresh } = depsRef.current;
            await api.updateTask(editDraftToUpdate(task, draftRef.current, logicalToday));
            setEditingId((current) => (current === task.id ? null : current));
            await onRefresh();
          }),
        ),
      onToggleSubtaskDrawer: (id: string) => setDrawer(id, !openRef.current.has(id)),
      onDeleteSubtask: (subtaskId: string) =>
        quietly(
          run(async () => {
            const { api, onRefresh, todayTasks } = depsRef.current;
            const owner = todayTasks.find((t) => t.subtasks.some((s) => s.id === subtaskId));
            await api.deleteSubtask(subtaskId);
            // With its last step gone the drawer has nothing left to show.
            if (owner && owner.subtasks.length === 1) setDrawer(owner.id, false);
            await onRefresh();
          }),
        ),
      onChangeSubtaskDraft: (taskId: string, text: string) =>
        setSubtaskDrafts((current) => ({ ...current, [taskId]: text })),
      onAddSubtask: (taskId: string) => {
        const title = (draftsRef.current[taskId] ?? "").trim();
        if (!title) return;
        quietly(
          run(async () => {
            const { api, onRefresh } = depsRef.current;
            await api.addSubtask(taskId, title);
            setSubtaskDrafts((current) => ({ ...current, [taskId]: "" }));
            await onRefresh();
          }),
        );
      },
      onRenameTitle: (id: string, title: string): Promise<void> =>
        run(async () => {
          const { api, onRefresh } = depsRef.current;
          await api.updateTask({ id, title });
          await onRefresh();
        }),
      onDragStart: (id: string) => {
        draggedId.current = id;
      },
      onDrop: (targetId: string) => {
        const { sortMode, todayTasks } = depsRef.current;
        if (sortMode !== "manual") return;
        const pending = sortTasks(
          todayTasks.filter((t) => t.status === "pending"),
          "manual",
        ).map((t) => t.id);
        const ordered = orderAfterDrop(pending, draggedId.current, targetId);
        draggedId.current = null;
        if (!ordered) return;
        quietly(
          run(async () => {
            const { api, onRefresh } = depsRef.current;
            await api.reorderTasks(ordered);
            await onRefresh();
          }),
        );
      },
    }),
    [run, setDrawer],
  );

  return { editingId, editDraft, copiedId, openDrawers, subtaskDrafts, handlers };
}

export type CardWorkbench = ReturnType<typeof useCardWorkbench>;
