#!/usr/bin/env bash
# Fails when an #include in src/ crosses the layers: each folder may include only the
# folders below it, the core never sees Qt, and only net/ talks to libcurl.
set -euo pipefail
cd "$(dirname "$0")/../src"

# folder -> the project folders its files may include (besides itself)
declare -A allowed=(
    [base]=""
    [records]="base"
    [net]="base"
    [guide]="base records net"
    [recorder]="base records net guide"
    [backup]="base records net guide recorder"
    [runtime]="base records net guide recorder backup"
    [ui]="base records net guide recorder backup runtime"
    [views]="base records net guide recorder backup runtime ui"
    [setup]="base records net guide recorder backup runtime ui views"
    [app]="base records net guide recorder backup runtime ui views setup"
    [cli]="base records net guide recorder backup runtime"
)
qt_folders=" ui views setup app "

failures=0
fail() {
    echo "$1" >&2
    failures=$((failures + 1))
}

for dir in */; do
    folder=${dir%/}
    if [[ ! -v allowed[$folder] ]]; then
        fail "src/$folder: a folder the layer rules do not know"
        continue
    fi
    mapfile -t files < <(find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
    for file in "${files[@]}"; do
        line_no=0
        while IFS= read -r line; do
            line_no=$((line_no + 1))
            [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
            quote=${BASH_REMATCH[1]}
            target=${BASH_REMATCH[2]}
            where="src/$file:$line_no"
            if [[ $quote == '"' ]]; then
                if [[ $target == */* ]]; then
                    other=${target%%/*}
                    if [[ $other != "$folder" && " ${allowed[$folder]} " != *" $other "* ]]; then
                        fail "$where: $folder/ must not include \"$target\""
                    fi
                fi
            else
                if [[ $target =~ ^Q[A-Za-z]*(/|$) ]] && [[ $qt_folders != *" $folder "* ]]; then
                    fail "$where: $folder/ must not include Qt (<$target>)"
                fi
                if [[ $target == curl/* && $folder != net ]]; then
                    fail "$where: only net/ may include <$target>"
                fi
            fi
        done <"$file"
    done
done

if ((failures)); then
    echo "layer check: $failures include(s) break the rules" >&2
    exit 1
fi
echo "layer check: every include keeps to its layer"
