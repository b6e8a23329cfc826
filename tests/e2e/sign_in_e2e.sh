#!/usr/bin/env bash
# End to end: the real application against the development service on a real X display.
#   1. takes the application whose Info.json names the service at 127.0.0.1:<port> (VESKO_E2E_APP
#      and VESKO_E2E_PORT, which the build's test list sets to <build>/tests/e2e/vesko-e2e);
#   2. starts the development service on that port and the application;
#   3. runs sign_in_e2e.py, which reads the window through the accessibility tree (AT-SPI):
#      signs in with the seeded account's e-mail code, checks the seeded notes' titles, collapses
#      and expands the sidebar, and closes the window. A screenshot is kept only on failure.
#
#   sign_in_e2e.sh <source dir> <build dir> <devservice binary> <out dir>
set -euo pipefail

source_dir="$1"
build_dir="$2"
devservice="$3"
out="$4"
port="${VESKO_E2E_PORT:-18787}"
app="${VESKO_E2E_APP:-$build_dir/tests/e2e/vesko-e2e}"
# The seeded account, whose notes the service holds.
email="dev@vesko.local"

log() { echo "e2e: $*" >&2; }
fail() {
    log "FAILED: $*"
    [ -f "$out/devservice.log" ] && { log "service log:"; sed 's/^/    /' "$out/devservice.log" >&2; }
    [ -f "$out/app.log" ] && { log "application log:"; tail -n 40 "$out/app.log" | sed 's/^/    /' >&2; }
    exit 1
}

[ -n "${DISPLAY:-}" ] || fail "no X display (run under scripts/test-env)"
for tool in xdotool import dbus-send; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/bootstrap installs it)"
done
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log "$out"/*.out "$out"/*.txt
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || fail "python3-pyatspi is missing (scripts/bootstrap installs it)"

[ -x "$app" ] || fail "no application built for the development service at $app"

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

# The rest reads the window through its accessibility tree.
/usr/bin/python3 "$source_dir/tests/e2e/sign_in_e2e.py" "$app" "$out/devservice.out" \
    "$source_dir/tools/devservice/fixtures/seed.json" "$out" || fail "see above"
log "passed"
