// Stand-in of the main panel: today's tasks as a plain list with add, focus, complete and delete.
import { useState, type FormEvent } from "react";
import { Check, Play, Pause, Trash2, Minimize2 } from "lucide-react";
import { BackendApi } from "../../lib/backendApi";
import { errorText } from "../../lib/errorText";
import { getStrings } from "../../i18n/strings";
import { captureTaskInput, parseQuickCapture } from "../../capture";
import type { MainPanelProps } from "../viewProps";

export default function PlainTaskList(props: MainPanelProps) {
  const { snapshot, locale } = props;
  const strings = getStrings(locale);
  const [title, setTitle] = useState("");
  const [addError, setAddError] = useState<string | null>(null);
  // Actions the root leaves to its caller report here instead of vanishing.
  const run = (action: Promise<unknown>) => void action.catch((error: unknown) => setAddError(errorText(error)));

  const add = (event: FormEvent) => {
    event.preventDefault();
    const parsed = parseQuickCapture(title, new Date(), snapshot.settings.rolloverHour, locale);
    if (!parsed.title) return;
    run(
      BackendApi.createTask(captureTaskInput(parsed, snapshot.logicalToday)).then(() => {
        setTitle("");
        setAddError(null);
        return props.onRefresh();
      }),
    );
  };

  return (
    <section className="ov-plain-panel" data-testid="plain-panel">
      <header className="ov-plain-header">
        <h1>{locale === "en" ? "Velloran" : "青屿待办"}</h1>
        <span className="ov-plain-date">{snapshot.logicalToday}</span>
        <button type="button" title={strings.panel.collapseCapsuleTitle} onClick={() => run(props.onCollapseCapsule())}>
          <Minimize2 size={14} /> {strings.panel.collapseCapsule}
        </button>
      </header>
      <form className="ov-plain-add" onSubmit={add}>
        <input
          aria-label={strings.panel.addTaskBtn}
          value={title}
          onChange={(e) => setTitle(e.target.value)}
          placeholder={strings.panel.addTaskBtn}
        />
        <button type="submit">{strings.panel.addTaskBtn}</button>
      </form>
      {addError && <p role="alert">{addError}</p>}
      <ul className="ov-plain-list">
        {snapshot.todayTasks.map((task) => {
          const done = task.status === "completed";
          const running = task.isFocused && task.focusStartedAt !== null;
          return (
            <li key={task.id} data-testid="task-row" data-status={task.status} className={done ? "ov-plain-done" : ""}>
              <button
                type="button"
                aria-label={done ? strings.panel.restorePendingTitle : strings.panel.completeTaskTitle}
                title={done ? strings.panel.restorePendingTitle : strings.panel.completeTaskTitle}
                onClick={() => run(props.onToggleCompleteWithUndo(task))}
              >
                <Check size={14} />
              </button>
              <span className="ov-plain-priority">{task.priority}</span>
              <span className="ov-plain-title">{task.title}</span>
              {task.subtasks.length > 0 && (
                <span className="ov-plain-subtasks">
                  {task.subtasks.filter((s) => s.completed).length}/{task.subtasks.length}
                </span>
              )}
              {!done && (
                <button
                  type="button"
                  title={running ? strings.panel.pauseFocusTitle : strings.panel.startFocusTitle}
                  aria-label={running ? strings.panel.pauseFocusTitle : strings.panel.startFocusTitle}
                  onClick={() => run(props.onToggleFocus(task.id))}
                >
                  {running ? <Pause size={14} /> : <Play size={14} />}
                </button>
              )}
              <button
                type="button"
                title={strings.panel.deleteTaskTitle}
                aria-label={strings.panel.deleteTaskTitle}
                onClick={() => run(props.onSoftDeleteWithUndo(task))}
              >
                <Trash2 size={14} />
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
