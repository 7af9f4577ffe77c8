// The card's right-click menu: six entries, each closing the menu before it acts.
import { useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { pick } from "../lib/localeText";

const MENU_WIDTH = 150;
const MENU_HEIGHT = 200;

export interface TaskContextMenuProps {
  locale: string;
  /** The pointer position of the right-click, in window coordinates. */
  x: number;
  y: number;
  onClose: () => void;
  onFocus: () => void;
  onBreakIntoSteps: () => void;
  onRename: () => void;
  onTomorrow: () => void;
  onCopy: () => void;
  onDelete: () => void;
}

export function TaskContextMenu(props: TaskContextMenuProps) {
  const { locale, onClose } = props;
  const menu = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (menu.current && event.target instanceof Node && menu.current.contains(event.target)) return;
      onClose();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("click", onPress);
    // Capture: the card's own right-click handler may stop the event on its way.
    window.addEventListener("contextmenu", onPress, true);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("click", onPress);
      window.removeEventListener("contextmenu", onPress, true);
      window.removeEventListener("keydown", onKey);
    };
  }, [onClose]);

  const entry = (zh: string, en: string, run: () => void, danger = false) => (
    <button
      type="button"
      role="menuitem"
      className={`ov-card-menu-item ${danger ? "ov-card-menu-danger" : ""}`}
      onClick={(event) => {
        event.stopPropagation();
        onClose();
        run();
      }}
    >
      {pick(locale, zh, en)}
    </button>
  );

  // Shown over the whole window, so that no card or list edge cuts it off.
  const left = Math.max(4, Math.min(props.x, window.innerWidth - MENU_WIDTH - 4));
  const top = Math.max(4, Math.min(props.y, window.innerHeight - MENU_HEIGHT - 4));
  return createPortal(
    <div
      ref={menu}
      className="ov-card-menu ov-card-menu-floating ov-spring-enter"
      role="menu"
      data-no-drag="true"
      style={{ left, top }}
      onDoubleClick={(e) => e.stopPropagation()}
      onContextMenu={(e) => e.preventDefault()}
    >
      {entry("开始专注", "Focus", props.onFocus)}
      {entry("拆解步骤", "Break into steps", props.onBreakIntoSteps)}
      {entry("重命名", "Rename", props.onRename)}
      {entry("移至明天", "Tomorrow", props.onTomorrow)}
      {entry("复制任务", "Copy", props.onCopy)}
      {entry("删除", "Delete", props.onDelete, true)}
    </div>,
    document.body,
  );
}
