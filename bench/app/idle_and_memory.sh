#!/usr/bin/env bash
# Idle CPU and resident memory of the real application, by hand, on an X display (run it under
# scripts/test-env): starts the development service and the application, measures the sign-in
# screen, signs in as the seeded account (typing as a user would) and measures the workspace.
#
#   bench/app/idle_and_memory.sh <vesko built for 127.0.0.1:PORT> <vesko-devservice> [PORT]
set -euo pipefail
app="$1"
devservice="$2"
port="${3:-18787}"
work="$(mktemp -d)"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

"$devservice" --port "$port" >"$work/ds.out" 2>"$work/ds.log" &
pids+=($!)
for _ in $(seq 100); do grep -q '^listening on ' "$work/ds.out" && break; sleep 0.1; done

start=$(date +%s.%N)
QT_QPA_PLATFORM=xcb "$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
window=""
for _ in $(seq 300); do
    window="$(xdotool search --onlyvisible --name '^Vesko$' 2>/dev/null | head -n 1)" && [ -n "$window" ] && break
    sleep 0.05
done
echo "window mapped after $(echo "$(date +%s.%N) - $start" | bc) s"

ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
rss() { awk '/^VmRSS/ {print $2 " kB"}' "/proc/$app_pid/status"; }
measure() {
    local label="$1" seconds=20 hz before after
    hz=$(getconf CLK_TCK)
    sleep 3
    before=$(ticks)
    sleep "$seconds"
    after=$(ticks)
    echo "$label: idle CPU $(echo "scale=2; 100 * ($after - $before) / $hz / $seconds" | bc) % over ${seconds} s, resident $(rss)"
}

measure "sign-in screen"
width="$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')"
xdotool mousemove --window "$window" $((width / 2)) 384 click 1
sleep 0.3
xdotool type --delay 40 --window "$window" dev@vesko.local
xdotool key --window "$window" Return
for _ in $(seq 200); do grep -q '^code for dev@vesko.local: ' "$work/ds.out" && break; sleep 0.1; done
code="$(sed -n 's/^code for dev@vesko.local: \([0-9]\{6\}\)$/\1/p' "$work/ds.out" | tail -n 1)"
sleep 1
xdotool type --delay 60 --window "$window" "$code"
for _ in $(seq 300); do grep -q 'GET /api/notes/changes -> 200' "$work/ds.log" && break; sleep 0.1; done
measure "workspace with the seeded notes"
