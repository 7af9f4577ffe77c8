// Stand-in of a dialog, drawer or view the panel hosts, until its own module lands: a small empty
// frame that closes.
import { X } from "lucide-react";

export interface PendingDialogProps {
  open?: boolean;
  exiting?: boolean;
  onClose?: () => void;
  onStay?: () => void;
}

export default function PendingDialog({ open = true, exiting = false, onClose, onStay }: PendingDialogProps) {
  const close = onClose ?? onStay;
  if (!open && !exiting) return null;
  return (
    <div
      className={`ov-pending-frame ${exiting ? "ov-modal-exit" : "ov-spring-enter"}`}
      data-testid="pending-dialog"
      role="dialog"
    >
      {close && (
        <button type="button" className="ov-icon-btn" aria-label="Close" onClick={close}>
          <X size={14} />
        </button>
      )}
    </div>
  );
}
