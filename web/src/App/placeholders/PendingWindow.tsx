// Stand-in of a secondary window's page until its own module lands.
export default function PendingWindow() {
  return <div className="ov-pending-window" data-testid="pending-window" />;
}
