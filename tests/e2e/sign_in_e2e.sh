#!/usr/bin/env bash
# End to end: the real application against the development service on a real X display.
#   1. builds a copy of the application whose Info.json names the service at 127.0.0.1:<port>
#      (a build folder beside the main one, so that ccache reuses the main build's objects);
#   2. starts the development service on that port and the application;
#   3. types an e-mail address into the sign-in screen, then the code the service prints;
#   4. waits for the workspace to load the notes, and closes the window.
# A screenshot of each screen is saved in <out>.
#
#   sign_in_e2e.sh <source dir> <build dir> <devservice binary> <out dir>
set -euo pipefail

source_dir="$1"
build_dir="$2"
devservice="$3"
out="$4"
port="${VESKO_E2E_PORT:-18787}"
# The seeded account, whose notes the service holds.
email="dev@vesko.local"
app_build="${VESKO_E2E_APP_BUILD:-${build_dir%/}-e2e-app}"

log() { echo "e2e: $*" >&2; }
fail() {
    log "FAILED: $*"
    [ -f "$out/devservice.log" ] && { log "service log:"; sed 's/^/    /' "$out/devservice.log" >&2; }
    [ -f "$out/app.log" ] && { log "application log:"; tail -n 40 "$out/app.log" | sed 's/^/    /' >&2; }
    exit 1
}

[ -n "${DISPLAY:-}" ] || fail "no X display (run under scripts/test-env)"
for tool in xdotool import; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/bootstrap installs it)"
done
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log "$out"/*.out

log "building the application for 127.0.0.1:$port in $app_build"
configure=(-S "$source_dir" -B "$app_build" -G Ninja -DVESKO_API_SCHEME=http
           -DVESKO_API_HOST=127.0.0.1 -DVESKO_API_PORT="$port" -DVESKO_BUILD_TESTS=OFF
           -DVESKO_BUILD_BENCHMARKS=OFF)
[ -f "$app_build/CMakeCache.txt" ] || configure+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
# The test environment points TMPDIR and HOME at throwaway folders; the build keeps the
# developer's ccache wherever it was.
cmake "${configure[@]}" >"$out/configure.log" 2>&1 || fail "configure (see $out/configure.log)"
cmake --build "$app_build" --target vesko -j "${VESKO_BUILD_JOBS:-$(nproc)}" >"$out/build.log" 2>&1 ||
    fail "build (see $out/build.log)"
app="$app_build/src/app/vesko"

pids=()
cleanup() {
    local status=$?
    trap - EXIT
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    exit "$status"
}
trap cleanup EXIT

# wait_until <seconds> <command...>
wait_until() {
    local tries=$(($1 * 10))
    shift
    for ((n = 0; n < tries; n++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

"$devservice" --port "$port" --processing-delay-ms 500 >"$out/devservice.out" 2>"$out/devservice.log" &
pids+=($!)
wait_until 15 grep -q '^listening on ' "$out/devservice.out" ||
    fail "the development service did not start on port $port"

# Xvfb has no compositor: frames that Mesa's software OpenGL presents are not always what an X
# screenshot reads back, so the window draws with Qt Quick's software renderer here.
QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software "$app" >"$out/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

window=""
find_window() { window="$(xdotool search --onlyvisible --name '^Vesko$' | head -n 1)"; [ -n "$window" ]; }
wait_until 30 find_window || fail "the main window did not appear"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

shoot() { sleep 1.5; import -window "$window" "$out/$1.png" || fail "screenshot $1"; }

# The window shows a bare spinner while the saved session is looked up; a screen with text on it
# has many more colours (anti-aliased glyphs) than that.
colours() {
    import -window "$window" png:- 2>/dev/null |
        convert png:- -gravity center -crop 60%x60%+0+0 +repage -format '%k' info: 2>/dev/null || echo 0
}
screen_has_text() { [ "$(colours)" -gt 200 ]; }

# The sign-in screen. Its card stands centred at the top of the 1320 × 840 window, the e-mail
# field 384 points down: a click there gives the field the keyboard focus, as a user would.
wait_until 30 screen_has_text || fail "the sign-in screen did not appear"
shoot 01-sign-in
width="$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')"
xdotool mousemove --window "$window" $((width / 2)) 384 click 1
sleep 0.3
xdotool type --delay 40 --window "$window" "$email"
xdotool key --window "$window" Return

wait_until 20 grep -q "^code for $email: " "$out/devservice.out" || fail "no code was sent for $email"
code="$(sed -n "s/^code for $email: \([0-9]\{6\}\)$/\1/p" "$out/devservice.out" | tail -n 1)"
[ -n "$code" ] || fail "the printed code is not six digits"
shoot 02-email-code
xdotool type --delay 60 --window "$window" "$code"

# The workspace's store reads the notes from the change feed as it starts.
wait_until 30 grep -q 'GET /api/notes/changes -> 200\|GET /api/notes -> 200' "$out/devservice.log" ||
    fail "the workspace never asked for the notes"
# The notes list fills the content area with rows of text; the empty state is one short line.
notes_listed() {
    local found
    found="$(import -window "$window" png:- 2>/dev/null |
        convert png:- -crop 900x600+300+120 +repage -format '%k' info: 2>/dev/null || echo 0)"
    [ "$found" -gt 150 ]
}
wait_until 20 notes_listed || { shoot 03-workspace; fail "the workspace shows no notes"; }
shoot 03-workspace

# The window's commands reach the workspace: the sidebar collapses into its strip.
xdotool key --window "$window" ctrl+alt+s
shoot 04-collapsed-sidebar

# Closing the window ends the application (there is no tray to keep it running here).
xdotool key --window "$window" ctrl+w 2>/dev/null || true
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    fail "the application kept running after its window closed"
fi
wait "$app_pid" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "the application exited with status $status"
log "passed; screenshots in $out"
