#!/usr/bin/env bash
# A fuzzing campaign: builds the libFuzzer targets with clang in build-fuzz and runs the three
# at once for N minutes (default 10), with the model's dictionary and the seeds. The working
# corpora grow in fuzz-corpus/<target>, the findings land in fuzz-findings/<target>; a
# campaign goes on past a finding. Prints each target's executions and findings.
#
#   scripts/fuzz.sh [minutes]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
case "$minutes" in '' | *[!0-9]*) echo "usage: $0 [minutes]" >&2; exit 2 ;; esac

# clang, and the package holding libFuzzer's runtime for that clang.
scripts/install-deps.sh clang
major=$(clang++ -dumpversion | cut -d. -f1)
scripts/install-deps.sh "libclang-rt-$major-dev"
if ! compgen -G "/usr/lib/llvm-$major/lib/clang/*/lib/linux/libclang_rt.fuzzer*.a" >/dev/null; then
  echo "libFuzzer's runtime (libclang_rt.fuzzer*.a) is missing for clang $major" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DOVK_BUILD_FUZZERS=ON -DOVK_BUILD_TESTS=OFF \
  -DOVK_BUILD_EXAMPLES=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only"
cmake --build build-fuzz --target ovk_fuzzers -j 3

targets=(fuzz_class fuzz_document fuzz_micrometaapp)
dict=build-fuzz/generated/testing/ovk.dict
for t in "${targets[@]}"; do
  mkdir -p "fuzz-corpus/$t" "fuzz-findings/$t"
  # One worker each; crashes, timeouts and running out of memory are recorded and the
  # campaign goes on.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/fuzz/$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 -dict="$dict" \
    -artifact_prefix="fuzz-findings/$t/" "fuzz-corpus/$t" "build-fuzz/fuzz/seeds/$t" \
    >"fuzz-findings/$t.log" 2>&1 &
done
wait

for t in "${targets[@]}"; do
  execs=$(grep -oE '^#[0-9]+' "fuzz-findings/$t.log" | tail -n 1 | tr -d '#' || true)
  artifacts=$(find "fuzz-findings/$t" -type f | wc -l)
  echo "$t: ${execs:-0} executions, corpus $(find "fuzz-corpus/$t" -type f | wc -l) inputs, $artifacts findings"
  # What each finding is: the harness's message or the sanitizer's summary, counted once per
  # kind (class, values and positions left out).
  for f in "fuzz-findings/$t"/*; do
    [ -f "$f" ] || continue
    "build-fuzz/fuzz/$t" -runs=1 -timeout=10 -rss_limit_mb=2048 "$f" 2>&1 |
      grep -a -m1 -E '^ovk-finding:|^SUMMARY:|ERROR: libFuzzer' |
      sed -E 's/^ovk-finding: [^ ]+ /ovk-finding: <class> /; s/, at byte .*//; s/(Attribut) [^ ]+ in [^ ]+/\1 <a> in <e>/;
              s/(Invalid [^ ]* ?value) .*/\1 .../; s/[0-9]+/N/g' | cut -c1-200 || true
  done | sort | uniq -c | sort -rn | sed 's/^/  /'
done
