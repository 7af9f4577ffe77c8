// A task's notes: a link when they are a single web address, else selectable text.
import { BackendApi } from "../lib/backendApi";
import { singleWebAddress } from "./taskCardLogic";

export function TaskNotes({ notes, clamp, className }: { notes: string; clamp: boolean; className?: string }) {
  const url = singleWebAddress(notes);
  if (url) {
    return (
      <a
        className={`ov-task-notes-link ${className ?? ""}`}
        href={url}
        onClick={(event) => {
          event.preventDefault();
          event.stopPropagation();
          void BackendApi.openExternalUrl(url).catch(() => {});
        }}
      >
        {url}
      </a>
    );
  }
  return <span className={`ov-task-notes-text ${clamp ? "ov-clamp-2" : ""} ${className ?? ""}`}>{notes}</span>;
}
