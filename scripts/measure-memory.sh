#!/usr/bin/env bash
# Peak memory of the application over a large guide: a temporary data folder gets a demo
# configuration (its recorder and guide sites on a closed local port) and a synthetic
# "tvguide.txt"; each window then runs offscreen until its screenshot has been taken
# (the guide loaded, the views built and painted) under /usr/bin/time -v, and its
# maximum resident set size is printed.
#
#   TAVIMORA_BUILD_DIR   build folder (default build)
#   TAVIMORA_PROGRAMMES  programmes in the guide (default 20000)
#   TAVIMORA_SHOT_DIR    when set, each window's screenshot is kept there
# Arguments: the windows to measure, as tavimora's switches ("default" for none);
# default: "default -e".
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TAVIMORA_BUILD_DIR:-build}"
count="${TAVIMORA_PROGRAMMES:-20000}"
windows=("$@")
((${#windows[@]})) || windows=(default -e)

cmake --build "$build" --target tavimora tavimora-sim >/dev/null
bin="$(cd "$build/bin" && pwd)"
dir="$(mktemp -d -t tavimora-memory.XXXXXX)"
trap 'rm -rf "$dir"' EXIT

nowhere=http://127.0.0.1:9
"$bin/tavimora-sim" demo-config --data-dir "$dir" --recorder "$nowhere" --guide "$nowhere" >/dev/null
"$bin/tavimora-sim" demo-guide --data-dir "$dir" --programmes "$count"

for window in "${windows[@]}"; do
    args=()
    [[ $window == default ]] || args=("$window")
    rm -f "$dir/shot.png" "$dir/config.ini.bak"
    status=0
    # The guide file stays as written: the program rewrites it only after merging.
    QT_QPA_PLATFORM=offscreen timeout -k 5 120 /usr/bin/time -v -o "$dir/time.txt" \
        "$bin/tavimora" "${args[@]}" --data-dir "$dir" --screenshot "$dir/shot.png" \
        >"$dir/run.log" 2>&1 || status=$?
    if ((status != 0)) || [[ ! -s $dir/shot.png ]]; then
        echo "measure-memory.sh: tavimora $window failed (status $status):" >&2
        cat "$dir/run.log" "$dir/time.txt" >&2 || true
        exit 1
    fi
    kb="$(awk -F': *' '/Maximum resident set size/ {print $2}' "$dir/time.txt")"
    wall="$(sed -n 's/.*Elapsed (wall clock) time[^)]*): *//p' "$dir/time.txt")"
    [[ -z ${TAVIMORA_SHOT_DIR:-} ]] || cp "$dir/shot.png" "$TAVIMORA_SHOT_DIR/memory-$window.png"
    printf 'tavimora %-8s %d programmes: maximum resident set size %d kB (%.1f MB), wall %s\n' \
        "$window" "$count" "$kb" "$(awk -v kb="$kb" 'BEGIN {print kb / 1024}')" "$wall"
done
