// The first-use hint under the pill, until it is dismissed or has been in view for a while.
import { X } from "lucide-react";
import { pick } from "../lib/localeText";
import { IconButton } from "./IconButton";
import type { CapsuleController } from "./useCapsuleController";

export function CapsuleHint({ c }: { c: CapsuleController }) {
  if (!c.state.hintShown) return null;
  return (
    <div className="ov-capsule-hint" data-testid="capsule-hint">
      <span>{pick(c.locale, "双击展开主面板 · 拖至边缘贴边", "Double-click to expand · Drag to edge")}</span>
      <IconButton title={pick(c.locale, "关闭提示", "Dismiss tip")} onClick={c.dismissHint}>
        <X size={10} />
      </IconButton>
    </div>
  );
}
