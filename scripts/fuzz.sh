#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) into build-fuzz/, writes their seeds with
# the project's own writers and runs each target for a while. Not part of the test command: a run of
# every target takes minutes. A crash, a leak, a timeout or running out of memory fails the script and
# leaves the input that did it in build-fuzz/findings/<target>/.
#
#   ./scripts/fuzz.sh                # every target for 20 s
#   ./scripts/fuzz.sh 600 png zip_pack   # those two for ten minutes each
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
shift || true
"$root/scripts/install-deps.sh"
build="${SKEINLY_FUZZ_BUILD_DIR:-$root/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKEINLY_FUZZ=ON -DSKEINLY_TESTS=OFF -DSKEINLY_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target fuzz_seeds $(sed 's/^/fuzz_/' "$build/fuzz/targets.txt")

targets=("$@")
((${#targets[@]})) || mapfile -t targets < "$build/fuzz/targets.txt"

# Scratch files stay inside the build folder, one folder per target so that runs can go side by side.
scratch="$build/scratch"
mkdir -p "$scratch/seeds"
TMPDIR="$scratch/seeds" "$build/fuzz/fuzz_seeds" "$build/seeds" "$root/content"
rm -rf "$scratch/seeds"

failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings" "$build/seeds/$target"
  echo "== $target: ${seconds} s"
  export TMPDIR="$scratch/$target"
  rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
  if ! "$build/fuzz/fuzz_$target" "$corpus" "$build/seeds/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$findings/" 2>"$build/$target.log"; then
    failed+=("$target")
    tail -n 40 "$build/$target.log"
  fi
  grep -E "DONE|stat::number_of_executed_units|stat::peak_rss_mb" "$build/$target.log" || true
  rm -rf "$TMPDIR"
done

if ((${#failed[@]})); then
  echo "fuzzing found problems in: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
echo "every target ran ${seconds} s clean"
