// The quick-capture grammar and the clipboard suggestion, for every form that captures a task.
export {
  parseQuickCapture,
  replacePriorityTokens,
  stripTimeExpressions,
  type QuickCaptureResult,
  type QuickCaptureToken,
  type QuickCaptureTokenKind,
} from "./quickCapture";
export { classifyClipboard, type ClipboardSuggestion } from "./clipboard";
export { captureTaskInput } from "./taskInput";
