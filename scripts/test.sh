#!/usr/bin/env bash
# Installs, builds and runs every test: GoogleTest and Qt Test suites under CTest,
# then each fuzz target briefly (clang, libFuzzer).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
(cd build && ctest --output-on-failure -j2 --timeout 300)

# Fuzz targets: a separate clang build of the core with sanitizers.
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIMORA_FUZZ=ON \
    -DTAVIMORA_GUI=OFF -DTAVIMORA_TESTS=OFF -DTAVIMORA_BENCH=OFF >/dev/null
cmake --build build-fuzz
shopt -s nullglob
passed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in build-fuzz/bin/*_fuzz; do
    name=$(basename "$target")
    echo "fuzzing $name for 15 s"
    # New inputs go to a scratch folder; the kept corpus holds inputs that once failed.
    mkdir -p "$work/$name"
    seeds=()
    [ -d "tests/fuzz/corpus/$name" ] && seeds=("tests/fuzz/corpus/$name")
    "$target" "$work/$name" "${seeds[@]}" -seed=1 -max_total_time=15 -rss_limit_mb=2048 \
        -print_final_stats=0 -artifact_prefix="$work/" 2>&1 | tail -n 2
    passed=$((passed + 1))
done
echo "fuzz: $passed targets ran clean"
