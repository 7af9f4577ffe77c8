#!/usr/bin/env bash
# Runs a program that opens real windows on a private X server with its own session bus.
# Usage: run_under_xvfb.sh <program> [arguments...]
set -euo pipefail
export NO_AT_BRIDGE=1
export GDK_BACKEND=x11
# WebKit's and GTK's own allocations are not ours to chase: no leak report for these runs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Sandboxing the web process needs user namespaces, which containers often lack.
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS="${WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS:-}"
# ORVANE_XVFB_SCREEN picks another screen size (1920x1040 where positions are checked).
screen=${ORVANE_XVFB_SCREEN:-1280x1024}
exec xvfb-run -a -s "-screen 0 ${screen}x24 -nolisten tcp" dbus-run-session -- "$@"
