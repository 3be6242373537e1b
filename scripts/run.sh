#!/usr/bin/env bash
# Installs, builds and starts Tavimora in a demo folder. Without a desktop
# ($DISPLAY unset) the window opens on a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
demo="${TAVIMORA_DEMO_DIR:-$PWD/build/demo}"
mkdir -p "$demo"
if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" build/bin/tavimora --data-dir "$demo" "$@"
fi
exec build/bin/tavimora --data-dir "$demo" "$@"
