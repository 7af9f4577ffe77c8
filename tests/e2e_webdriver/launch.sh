#!/bin/sh
# The program the WebDriver service starts for a session (its capabilities name this script):
# the application in its automation mode, with the session's own home, data directory and
# language, and its output (the pages' console among it) kept in the session's folder.
# Usage: launch.sh <session folder> <language, e.g. en_US.UTF-8 or zh_CN.UTF-8>
set -eu
folder=$1
language=$2
export HOME="$folder/home" XDG_DATA_HOME="$folder/data" XDG_CONFIG_HOME="$folder/config"
export XDG_CACHE_HOME="$folder/cache"
unset APPDATA ORVANE_DATA_DIR
# The pages follow the web view's language, which follows the desktop's.
export LANG="$language" LANGUAGE="${language%%.*}"
# The pages' console goes to standard output with the rest.
export ORVANE_WEB_CONSOLE=1
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
exec "$ORVANE_WEBDRIVER_APP" --automation >>"$folder/app.log" 2>&1
