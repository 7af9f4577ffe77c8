// Page of the real-window check: calls native commands and built-in operations over the bridge,
// listens for an event, and reports everything back through the command "check_report".
const post = (cmd, args) =>
  window.webkit.messageHandlers.orvane
    .postMessage(JSON.stringify({ cmd, args: args ?? {} }))
    .then((reply) => JSON.parse(reply));

async function main() {
  const report = {};
  report.label = window.__ORVANE__ ? window.__ORVANE__.label : null;
  report.inlineRan = window.inlineRan === true;
  try {
    // eslint-disable-next-line no-eval
    report.evalRan = eval("true");
  } catch {
    report.evalRan = false;
  }
  report.echo = await post("check_echo", { id: "a", n: 1.5, nested: { k: [1, "两"] } });
  report.slow = await post("check_slow", { wait: 30 });
  report.slowKeys = Object.keys(report.slow.value ?? {});
  report.unknown = await post("no_such_command");
  report.badArgs = await post("check_needs_id", { other: 1 });
  report.drag = await post("plugin:window|start_dragging");
  report.close = await post("plugin:window|close");
  report.notSupported = await post("plugin:tray|new");
  report.listen = await post("plugin:event|listen", { event: "check-event", handler: 1 });
  window.__ORVANE__.dispatch = (name, payload) => {
    document.getElementById("root").textContent = `event ${name}`;
    post("check_event_seen", { name, payload });
  };
  document.getElementById("root").textContent = "reported";
  await post("check_report", report);
}

main().catch((error) => post("check_report", { failure: String(error) }));
