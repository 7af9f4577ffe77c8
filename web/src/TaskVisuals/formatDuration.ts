// Focus time as people read it: minutes under an hour, else hours and the remaining minutes.

export function formatDuration(seconds: number, _locale: string = "zh-CN"): string {
  const minutes = Math.max(0, Math.round((Number.isFinite(seconds) ? seconds : 0) / 60));
  if (minutes < 60) return `${minutes}m`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest === 0 ? `${hours}h` : `${hours}h ${rest}m`;
}
