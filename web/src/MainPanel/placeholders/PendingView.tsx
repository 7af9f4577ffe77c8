// Stand-in of the calendar and trajectory views until their own modules land.
export default function PendingView() {
  return <div className="ov-pending-view" data-testid="pending-view" />;
}
