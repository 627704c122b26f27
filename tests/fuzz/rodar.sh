#!/usr/bin/env bash
# Runs every fuzz target of a PLANDORA_FUZZ build for a bounded time, two at a time, from
# its stored inputs (tests/fuzz/ALVO/). An input that crashes a target, leaks, trips a
# sanitizer, runs out of memory or hangs is kept beside them (falha-*) as a regression
# case that every build replays, and fails the run.
#   tests/fuzz/rodar.sh BUILD [SECONDS]      (default 60 seconds each)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
construcao="$1"
segundos="${2:-60}"
trabalho="$(mktemp -d)"
trap 'rm -rf "$trabalho"' EXIT
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$raiz/tests/lsan_supressoes.txt:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

rodar() {
  local programa="$1" alvo
  alvo="$(basename "$programa")"; alvo="${alvo#fuzz_}"
  mkdir -p "$trabalho/$alvo"
  # New inputs go to a scratch folder; only failures are kept in the tree.
  if "$programa" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
       -print_final_stats=1 -artifact_prefix="$raiz/tests/fuzz/$alvo/falha-" \
       "$trabalho/$alvo" "$raiz/tests/fuzz/$alvo" > "$trabalho/$alvo.log" 2>&1; then
    echo "fuzz $alvo: $(grep -a -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$trabalho/$alvo.log" | grep -o '[0-9]*$') runs, no failure"
  else
    echo "fuzz $alvo: FAILED"
    grep -E 'ERROR|SUMMARY|Test unit written|==[0-9]+==' "$trabalho/$alvo.log" | head -20
    return 1
  fi
}
export -f rodar
export raiz segundos trabalho
find "$construcao/tests/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort \
  | xargs -P 2 -I{} bash -c 'rodar "$1"' _ {}
