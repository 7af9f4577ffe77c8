#!/usr/bin/env bash
# Figures of the desktop layer on this machine: time from process start to the main page's
# first paint, and resident memory of all the application's processes with one idle window.
# Usage: measure.sh <shell_probe binary> [runs, default 5] [idle seconds, default 5]
set -euo pipefail
probe=${1:?shell_probe binary}
runs=${2:-5}
idle=${3:-5}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for _ in $(seq "$runs"); do
  "$here/run_under_xvfb.sh" "$probe" "$idle" 2>/dev/null | grep '^{'
done
