#!/usr/bin/env bash
# Builds the libFuzzer targets (clang 14, ASan + UBSan) and runs each for FUZZ_SECONDS seconds (default 5)
# on a copy of its seed corpus: the shipped assets, and the small seeds in fuzz/corpus/. A crash, a
# sanitizer report or a time-out fails the script and leaves the input that caused it in build/fuzz/.
#   ./scripts/fuzz.sh                    # every target, 5 s each
#   FUZZ_SECONDS=600 ./scripts/fuzz.sh scene   # one target, ten minutes
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-5}"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(scene project replay stored save)
jobs="${FUZZ_BUILD_JOBS:-6}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target $(printf 'fuzz_%s ' "${targets[@]}")
for t in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$t"
  mkdir -p "$corpus"
  case "$t" in
    scene) cp assets/scenes/*.json assets/templates/*.json "$corpus"/ ;;
    project) cp assets/project.json "$corpus"/ ;;
    *) cp fuzz/corpus/"$t"/* "$corpus"/ ;;
  esac
  echo "fuzzing $t for ${seconds}s"
  (cd build/fuzz && ASAN_OPTIONS=detect_leaks=0 ./fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=2048 -max_len=65536 -print_final_stats=0 "corpus/$t" 2>"fuzz-$t.log") ||
    { tail -40 "build/fuzz/fuzz-$t.log"; echo "fuzz_$t failed: see build/fuzz/fuzz-$t.log"; exit 1; }
done
