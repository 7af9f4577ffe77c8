#!/usr/bin/env bash
# Fails when a program or library of the build that loads the web engine exports a symbol that
# the engine's own libraries also define. The dynamic linker binds the engine's calls to the
# first definition it finds, which is then ours: JavaScriptCore releasing its shared pointers
# through our copy of libstdc++'s inline helper ran our sanitizer's type check on its objects,
# which have no type information, and that ended the process at random, whenever the engine
# happened to drop a JavaScript context.
# Usage: engine_symbols.sh <build folder> [program...]
#   Checked: every program and library of the build folder that links the engine, and the
#   programs named, which load it at run time (the executable loads its desktop object).
set -euo pipefail
build=${1:?usage: engine_symbols.sh <build folder> [program...]}
shift
engine_libraries=()
for name in libwebkit2gtk-4.1.so.0 libjavascriptcoregtk-4.1.so.0; do
    # Read to its end (no early exit), so the listing never dies of a closed pipe.
    path=$(ldconfig -p | awk -v name="$name" '$1 == name && path == "" { path = $NF } END { print path }')
    [[ -n "$path" ]] || { echo "the web engine's $name is not installed" >&2; exit 2; }
    engine_libraries+=("$path")
done
engine_symbols=$(mktemp)
trap 'rm -f "$engine_symbols"' EXIT
nm -D --defined-only "${engine_libraries[@]}" | awk 'NF == 3 { print $3 }' | sort -u > "$engine_symbols"

candidates() {
    (( $# == 0 )) || printf '%s\0' "$@"
    # ELF files only, and only those that link the engine themselves.
    local file dynamic
    while IFS= read -r -d '' file; do
        [[ $(head -c 4 "$file" | od -An -c | tr -d ' ') == 177ELF ]] || continue
        dynamic=$(readelf -d "$file" 2>/dev/null) || continue
        grep -q 'NEEDED.*\[libwebkit2gtk-4\.1\.so' <<< "$dynamic" || continue
        printf '%s\0' "$file"
    done < <(find "$build" -type f \( -perm -u+x -o -name '*.so' \) -not -path '*/CMakeFiles/*' -print0)
}

checked=0
failures=0
while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    if ! exported=$(nm -D --defined-only "$file" 2>&1); then
        echo "FAILED: cannot read the symbols of ${file#"$build"/}: $exported"
        failures=$((failures + 1))
        continue
    fi
    shared=$(awk 'NF == 3 { print $3 }' <<< "$exported" | sort -u | comm -12 - "$engine_symbols")
    if [[ -n "$shared" ]]; then
        echo "FAILED: ${file#"$build"/} exports what the web engine defines:"
        c++filt <<< "$shared" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
done < <(candidates "$@")
(( checked > 0 )) || { echo "no program of $build loads the web engine: nothing was checked" >&2; exit 2; }
echo "checked $checked programs and libraries that load the web engine"
exit $(( failures > 0 ))
