// Page side of the shell's window operations on the calling window (or another, by label).
// Sizes and positions are set in logical pixels and read in physical ones.
import { invokeNative } from "./bridge";

export interface PhysicalPosition {
  x: number;
  y: number;
}
export interface PhysicalSize {
  width: number;
  height: number;
}
export interface Monitor {
  name: string;
  position: PhysicalPosition;
  size: PhysicalSize;
  workArea: { position: PhysicalPosition; size: PhysicalSize };
  scaleFactor: number;
}

export class ShellWindow {
  constructor(readonly label: string | null = null) {}

  private call<T>(operation: string, args: Record<string, unknown> = {}): Promise<T> {
    const target = this.label === null ? {} : { label: this.label };
    return invokeNative<T>(`plugin:window|${operation}`, { ...args, ...target });
  }

  startDragging(): Promise<void> {
    return this.call("start_dragging");
  }
  show(): Promise<void> {
    return this.call("show");
  }
  hide(): Promise<void> {
    return this.call("hide");
  }
  setFocus(): Promise<void> {
    return this.call("set_focus");
  }
  setSize(width: number, height: number): Promise<void> {
    return this.call("set_size", { value: { width, height } });
  }
  setMinSize(size: { width: number; height: number } | null): Promise<void> {
    return this.call("set_min_size", { value: size });
  }
  setMaxSize(size: { width: number; height: number } | null): Promise<void> {
    return this.call("set_max_size", { value: size });
  }
  setPosition(x: number, y: number): Promise<void> {
    return this.call("set_position", { value: { x, y } });
  }
  setResizable(value: boolean): Promise<void> {
    return this.call("set_resizable", { value });
  }
  setIgnoreCursorEvents(value: boolean): Promise<void> {
    return this.call("set_ignore_cursor_events", { value });
  }
  isVisible(): Promise<boolean> {
    return this.call("is_visible");
  }
  isFocused(): Promise<boolean> {
    return this.call("is_focused");
  }
  outerPosition(): Promise<PhysicalPosition> {
    return this.call("outer_position");
  }
  innerSize(): Promise<PhysicalSize> {
    return this.call("inner_size");
  }
  outerSize(): Promise<PhysicalSize> {
    return this.call("outer_size");
  }
  scaleFactor(): Promise<number> {
    return this.call("scale_factor");
  }
  currentMonitor(): Promise<Monitor | null> {
    return this.call("current_monitor");
  }
  primaryMonitor(): Promise<Monitor | null> {
    return this.call("primary_monitor");
  }
}

/** The window this page is shown in. */
export function currentWindow(): ShellWindow {
  return new ShellWindow();
}
