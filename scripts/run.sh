#!/usr/bin/env bash
# Sets up the machine, builds the release executable and starts the desktop application.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF >/dev/null
cmake --build "$root/build/release"
exec "$root/build/release/orvane" "$@"
