#!/usr/bin/env bash
# levelcheck <skeinly> <levels folder> [level ...]: plays every stored solution of every level through the
# real game (headless, fixed step) and again with each pull 0.02 off in four directions, and prints a
# table: a level passes when one of its solutions wins it (a regular level with three stars) and that
# solution still wins every perturbed run. Exit status 1 when a level does not pass, 2 on bad arguments.
set -u
if [ $# -lt 2 ] || [ ! -x "$1" ] || [ ! -d "$2" ]; then
  echo "usage: levelcheck <skeinly executable> <levels folder> [level ...]" >&2
  exit 2
fi
game=$1
folder=$2
shift 2
if [ $# -gt 0 ]; then
  levels=("$@")
else
  levels=()
  for source in "$folder"/*.level; do
    [ -e "$source" ] && levels+=("$(basename "$source" .level)")
  done
fi
offsets=("0.02,0" "-0.02,0" "0,0.02" "0,-0.02")

# The outcome line of one run ("won 60 3" and so on), or "error" when the game printed none.
play() {
  local line
  line=$("$game" --replay "$@" 2>/dev/null | grep -m1 '^replay ')
  if [[ $line =~ :\ ([a-z]+),\ score\ (-?[0-9]+),\ ([0-9])\ stars ]]; then
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]}"
  else
    echo "error"
  fi
}

failed=0
printf '%-28s %-22s %-10s %6s %5s %s\n' level solution result score stars perturbed
for level in "${levels[@]}"; do
  passed=0
  bonus=0
  [[ $level == level_b* ]] && bonus=1
  shopt -s nullglob
  solutions=("$folder/$level".solution "$folder/$level"-*.solution)
  shopt -u nullglob
  if [ ${#solutions[@]} -eq 0 ]; then
    printf '%-28s %-22s %-10s\n' "$level" "-" "no solution"
  fi
  for solution in "${solutions[@]}"; do
    read -r result score stars <<<"$(play "$solution")"
    steady="-"
    if [ "$result" = won ]; then
      steady=0
      for offset in "${offsets[@]}"; do
        read -r presult _ <<<"$(play "$solution" --perturb "$offset")"
        [ "$presult" = won ] && steady=$((steady + 1))
      done
      if [ "$steady" -eq ${#offsets[@]} ] && { [ $bonus -eq 1 ] || [ "${stars:-0}" -eq 3 ]; }; then
        passed=1
      fi
      steady="$steady/${#offsets[@]} won"
    fi
    printf '%-28s %-22s %-10s %6s %5s %s\n' "$level" "$(basename "$solution")" "$result" "${score:--}" "${stars:--}" "$steady"
  done
  if [ $passed -eq 0 ]; then
    failed=$((failed + 1))
  fi
done
if [ $failed -gt 0 ]; then
  echo "$failed of ${#levels[@]} levels have no passing solution"
  exit 1
fi
echo "all ${#levels[@]} levels pass"
