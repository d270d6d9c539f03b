# Sourced by the benchmark scripts. best_time COMMAND...: the best wall time of three runs of the
# command, in seconds.
best_time() {
  local best=""
  for _ in 1 2 3; do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    local took=$(( (end - start) / 1000 ))
    if [ -z "$best" ] || [ $took -lt $best ]; then best=$took; fi
  done
  awk -v us=$best 'BEGIN { printf "%.3f", us / 1e6 }'
}
