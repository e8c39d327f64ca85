#!/usr/bin/env bash
# Times whole `quorvale render` commands of the reference scene (the fountain at 1920 x 1080, 250,000
# births a second) as a user runs them: frame 0 (no particles), frame 99 alone, frames 0-99 in one
# command, and frame 99 with one worker against all. With a second build folder, each command runs
# with both builds in turn (A B A B ...) so that their ratio holds when the machine's speed drifts.
#
#   bench/render_goals.sh BUILD [OTHER_BUILD] [--cores 0-5] [--runs 3]
#
# BUILD is a Release build folder (tools/quorvale, tools/make_example_scenes, plugins/, standins/).
# Prints, per command and build, the median wall time of the runs and the largest peak resident size.
set -euo pipefail

builds=()
cores=""
runs=3
while [[ $# -gt 0 ]]; do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) builds+=("$(cd "$1" && pwd)"); shift ;;
  esac
done
[[ ${#builds[@]} -ge 1 && ${#builds[@]} -le 2 ]] || { echo "usage: $0 BUILD [OTHER_BUILD] [--cores LIST] [--runs N]" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "$0: needs /usr/bin/time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"${builds[0]}/tools/make_example_scenes" "$work" --scene reference \
  --plugins "${builds[0]}/scene-plugins" >/dev/null
scene="$work/reference.json"
pin=()
[[ -n "$cores" ]] && pin=(taskset -c "$cores")
workers=$(("${pin[@]}" nproc) 2>/dev/null || nproc)

# run BUILD FRAMES THREADS: prints "seconds kilobytes".
run() {
  local out="$work/out" log="$work/time"
  rm -rf "$out"
  "${pin[@]}" /usr/bin/time -o "$log" -f "%e %M" "$1/tools/quorvale" render "$scene" --frames "$2" \
    --threads "$3" --out "$out" --quiet --plugins "$1/plugins" --standins "$1/standins"
  cat "$log"
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

printf '%-28s' "command (cores: ${cores:-all}, $workers workers)"
for b in "${builds[@]}"; do printf ' | %-24s' "$(basename "$b")"; done
echo
for spec in "0 $workers" "99 $workers" "0-99 $workers" "99 1"; do
  read -r frames threads <<<"$spec"
  declare -A times=() peaks=()
  for ((i = 0; i < runs; i++)); do
    for b in "${builds[@]}"; do
      read -r s kb < <(run "$b" "$frames" "$threads")
      times[$b]+="$s "
      peaks[$b]=$(( kb > ${peaks[$b]:-0} ? kb : ${peaks[$b]:-0} ))
    done
  done
  printf '%-28s' "--frames $frames --threads $threads"
  for b in "${builds[@]}"; do
    printf ' | %8.2f s %8d MiB' "$(tr ' ' '\n' <<<"${times[$b]}" | grep . | median)" $(( peaks[$b] / 1024 ))
  done
  echo
  unset times peaks
done
