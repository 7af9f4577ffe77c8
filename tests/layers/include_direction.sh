#!/usr/bin/env bash
# Fails when a module includes a header of a module above it.
# Usage: include_direction.sh <source root> <module>...   (modules from the bottom layer up)
# A module's folder is src/<module>, or <module> at the root; its tests count as the module.
set -euo pipefail
root=$1
shift
declare -A level=()
declare -A folder=()
index=0
for module in "$@"; do
    level[$module]=$index
    if [[ -d $root/src/$module ]]; then
        folder[$module]=$root/src/$module
    elif [[ -d $root/$module ]]; then
        folder[$module]=$root/$module
    else
        echo "module folder missing: $module" >&2
        exit 2
    fi
    index=$((index + 1))
done

status=0
for module in "$@"; do
    while IFS=: read -r file line text; do
        path=${text#*\"}
        path=${path%%\"*}
        included=${path%%/*}
        [[ -n ${level[$included]+set} ]] || continue
        if ((level[$included] > level[$module])); then
            echo "${file#"$root"/}:$line: $module includes \"$path\" of $included, a module above it" >&2
            status=1
        fi
    done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"/]+/' "${folder[$module]}" || true)
done
exit $status
