#!/usr/bin/env bash
# The executable's own link holds no desktop library: GTK, GDK, WebKit, JavaScriptCore, GLib,
# libsoup, X11, libnotify and AppIndicator come only with the desktop object it loads itself.
# Usage: client_libraries.sh <orvane executable>
set -euo pipefail
binary=${1:?usage: client_libraries.sh <orvane executable>}
needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "needed by $binary:"; echo "$needed"
desktop=$(grep -Ei 'gtk|gdk|webkit|javascriptcore|glib|gobject|gio|soup|libX|xcb|notify|appindicator|cairo|pango' <<< "$needed" || true)
if [[ -n "$desktop" ]]; then
    echo "FAILED: desktop libraries needed by the executable:"; echo "$desktop"
    exit 1
fi
echo "ok: no desktop library is needed"
