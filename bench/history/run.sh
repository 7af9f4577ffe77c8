#!/usr/bin/env bash
# The history views with 10,000 tasks: derivation and reload times of the calendar and the
# journey tab (jsdom, so DOM work is slower than in the web view).
set -euo pipefail
cd "$(dirname "$0")/../../web"
exec npx vitest bench --run --dir bench "$@"
