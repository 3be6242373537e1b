#!/usr/bin/env bash
# Installs, builds and starts Tavimora in a demo folder, beside an emulated recorder
# (seeded with a few reservations) and the emulated guide sites, both on 127.0.0.1.
# Without a desktop ($DISPLAY unset) the window opens on a virtual X server, whose
# display is printed. The emulators stop when the program ends.
#
#   TAVIMORA_DEMO_DIR   demo folder (default build/demo; with --wizard build/demo-wizard)
#   TAVIMORA_BUILD_DIR  build folder to build and run from (default build)
# With --wizard as the first argument the program makes a first start instead: a fresh
# demo folder whose define.ini points the guide sites at the guide emulator and which has
# no config.ini, so the settings wizard opens; the recorder emulator's address to type
# on its address page is printed.
# Further arguments go to tavimora ("-e" for the simple window, "-b" for the backup tool).
set -euo pipefail
cd "$(dirname "$0")/.."
wizard=0
if [[ "${1:-}" == "--wizard" ]]; then
    wizard=1
    shift
fi
scripts/install-deps.sh
build="${TAVIMORA_BUILD_DIR:-build}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target tavimora tavimora-sim
bin="$(cd "$build/bin" && pwd)"
if [[ $wizard == 1 ]]; then
    demo="${TAVIMORA_DEMO_DIR:-$PWD/build/demo-wizard}"
    # The folder of our own making starts afresh; a folder named by the user is left as it
    # is (demo-config refuses one that holds a config.ini).
    if [[ -z "${TAVIMORA_DEMO_DIR:-}" ]]; then rm -rf "$demo"; fi
else
    demo="${TAVIMORA_DEMO_DIR:-$PWD/build/demo}"
fi
mkdir -p "$demo"
demo="$(cd "$demo" && pwd)"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# Starts a background process, logging to $1, and remembers it for the clean-up.
start() {
    local log="$1"
    shift
    "$@" >"$log" 2>&1 &
    pids+=($!)
}

# The address an emulator prints once it serves (it was given port 0: any free port).
address_of() {
    local log="$1" pid="$2" address=""
    for _ in $(seq 200); do
        address="$(grep -o -m1 'http://127\.0\.0\.1:[0-9]*' "$log" || true)"
        [[ -n "$address" ]] && break
        if ! kill -0 "$pid" 2>/dev/null; then break; fi
        sleep 0.05
    done
    if [[ -z "$address" ]]; then
        echo "run.sh: an emulator did not start:" >&2
        cat "$log" >&2
        exit 1
    fi
    echo "$address"
}

start "$demo/recorder-sim.log" "$bin/tavimora-sim" recorder --family frame --port 0 \
    --state "$demo/recorder-state.txt" --demo
recorder="$(address_of "$demo/recorder-sim.log" "${pids[-1]}")"
start "$demo/guide-sim.log" "$bin/tavimora-sim" guide --port 0
guide="$(address_of "$demo/guide-sim.log" "${pids[-1]}")"
echo "run.sh: recorder emulator on $recorder, guide sites on $guide" >&2

if [[ $wizard == 1 ]]; then
    # No config.ini: the wizard asks for everything.
    "$bin/tavimora-sim" demo-config --data-dir "$demo" --recorder "$recorder" --guide "$guide" \
        --first-start >&2
    echo "run.sh: first start; on the wizard's address page type ${recorder#http://}" >&2
else
    # A new demo folder gets a whole configuration; an existing one keeps the user's
    # settings and only follows the emulators to their new ports.
    "$bin/tavimora-sim" demo-config --data-dir "$demo" --recorder "$recorder" --guide "$guide" >&2
fi

if [[ -z "${DISPLAY:-}" ]]; then
    # Xvfb picks a free display and writes its number into the file. It runs in a session
    # of its own, so that a Ctrl-C meant for the program cannot take the display away
    # while the program is still closing.
    rm -f "$demo/xvfb.display"
    start "$demo/xvfb.log" setsid Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp \
        3>"$demo/xvfb.display"
    for _ in $(seq 200); do
        [[ -s "$demo/xvfb.display" ]] && break
        sleep 0.05
    done
    [[ -s "$demo/xvfb.display" ]] || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(tr -d '[:space:]' <"$demo/xvfb.display")"
    echo "run.sh: virtual display $DISPLAY" >&2
fi

# The program runs in the background so that a signal to this script reaches it: it then
# closes the way a user would, writing its settings, and the emulators stop after it. A
# Ctrl-C at the terminal reaches every process of the group by itself.
"$bin/tavimora" --data-dir "$demo" "$@" &
app=$!
trap 'kill -TERM "$app" 2>/dev/null || true' TERM HUP
trap ':' INT
status=0
while kill -0 "$app" 2>/dev/null; do
    wait "$app" && status=0 || status=$?
done
exit "$status"
