#!/usr/bin/env bash
# The CPU that a fade costs in a real window: a small story over the shipped pictures shows the
# classroom, a character and a line; a click fades it to black over 12 s, and it fades back in
# over 12 s. The window plays it under Xvfb through its test hook (HUABEN_DESKTOP_SCRIPT), and the
# process's own CPU time (all its threads, from /proc/PID/stat; the X server's is not counted) is
# read when the click starts the fade and at the state lines 12 s and 24 s later.
#
#   bench/fade_cpu.sh [PROGRAM [ARGUMENTS...]]    PROGRAM defaults to build-release/huaben
#
# ARGUMENTS go to the program (for example --full-redraw). Prints one line per half and one for
# both; the figure moves a little with what else the machine does.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build-release/huaben}
shift || true
if [ ! -x "$program" ]; then
  echo "fade_cpu.sh: $program is not a program (build it: cmake --build build-release --target huaben huaben-window)" >&2
  exit 2
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s '-screen 0 1280x720x24' "$0" "$program" "$@"
fi

work=$(mktemp -d /tmp/huaben-fade-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r assets "$work/assets"
cat >"$work/assets/Main.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<data title="fade">
    <motion>changeBg("assets/Background/Classroom.jpg"); showChar("assets/Face/SuQing_Calm.png"); talk("苏晴", "……");</motion>
    <motion>fadeOut(12);</motion>
    <motion>fadeIn(12);</motion>
    <motion>talk("", "完");</motion>
</data>
EOF
{
  for _ in $(seq 150); do printf 'wait 20\nstate\n'; done
  # The slide to the play screen, the line typed; the click starts the fade.
  printf 'tap 开始游戏\nwait 3000\nstate\nclick 640 360\nstate\nwait 12000\nstate\nwait 12000\nstate\nquit\n'
} >"$work/steps.txt"

tick=$(getconf CLK_TCK)
cpu_ticks() { # utime + stime of the whole process
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12]))
}
now_ms() { date +%s%3N; }

: >"$work/states"
HUABEN_DESKTOP_SCRIPT="$work/steps.txt" "$program" --assets "$work/assets" --data "$work/data" "$@" \
  >"$work/states" 2>"$work/stderr" &
pid=$!
# The states of the start (150 of them), then the one before the click.
lines=0
fade_of() { sed -n 's/.*"fade":\([-0-9.e]*\).*/\1/p' <<<"$1"; }
marks=()
exec 3<"$work/states"
while kill -0 "$pid" 2>/dev/null; do
  if IFS= read -r line <&3; then
    lines=$((lines + 1))
    if [ "$lines" -ge 152 ]; then
      marks+=("$(now_ms) $(cpu_ticks "$pid") $(fade_of "$line")")
      [ "$lines" -eq 154 ] && break
    fi
  else
    sleep 0.005
  fi
done
wait "$pid" || { cat "$work/stderr" >&2; echo "fade_cpu.sh: the program failed" >&2; exit 1; }
if [ "${#marks[@]}" -ne 3 ]; then
  echo "fade_cpu.sh: the window printed ${lines} states, not 154" >&2
  exit 1
fi
report() { # label, mark from, mark to
  read -r t0 c0 f0 <<<"$2"
  read -r t1 c1 f1 <<<"$3"
  awk -v label="$1" -v t0="$t0" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v tick="$tick" -v f0="$f0" -v f1="$f1" \
    'BEGIN { s = (t1 - t0) / 1000; printf "%s: %.1f %% of one core over %.1f s (CPU %.2f s; the overlay from %s to %s)\n", label, 100 * (c1 - c0) / tick / s, s, (c1 - c0) / tick, f0, f1 }'
}
report "fade out" "${marks[0]}" "${marks[1]}"
report "fade in" "${marks[1]}" "${marks[2]}"
report "both" "${marks[0]}" "${marks[2]}"
