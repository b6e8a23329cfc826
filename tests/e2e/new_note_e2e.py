#!/usr/bin/python3
"""End to end: the new-note modal of the real application against the development service.

Builds (or reuses) the application whose Info.json names the service at 127.0.0.1:<port>, starts
the service and the application on the test's X display with the accessibility bus and the test
environment's audio server, signs in, then through the accessibility tree, the keyboard and the
file dialog: opens the modal, imports a WAV file through the open panel and waits for its note on
the service; then starts a recording from the record tab, lets it run, stops it from the reopened
modal and waits for the recorded note on the service. A screenshot of each step is kept in <out>.

    new_note_e2e.py <source dir> <build dir> <devservice binary> <out dir>
"""
import json
import math
import os
import re
import struct
import subprocess
import sys
import time
import urllib.request

SOURCE, BUILD, DEVSERVICE, OUT = sys.argv[1:5]
PORT = int(os.environ.get("VESKO_E2E_PORT", "18787"))
EMAIL = "dev@vesko.local"
APP_BUILD = os.environ.get("VESKO_E2E_APP_BUILD", BUILD.rstrip("/") + "-e2e-app")
processes = []


def log(text):
    print("e2e new note: " + text, file=sys.stderr, flush=True)


def fail(text):
    log("FAILED: " + text)
    shoot("failure")
    for name in ("devservice.log", "app.log"):
        path = os.path.join(OUT, "newnote-" + name)
        if os.path.exists(path):
            log(name + ":")
            with open(path, errors="replace") as f:
                sys.stderr.write("".join(f.readlines()[-40:]))
    raise SystemExit(1)


def wait_for(what, check, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        try:
            value = check()
        except Exception:  # the tree changes under our feet while the window redraws
            value = None
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


window_id = None


def shoot(name):
    if window_id:
        subprocess.run(["import", "-window", window_id, os.path.join(OUT, "newnote-%s.png" % name)],
                       stderr=subprocess.DEVNULL, check=False)


def build_app():
    configure = ["cmake", "-S", SOURCE, "-B", APP_BUILD, "-G", "Ninja", "-DVESKO_API_SCHEME=http",
                 "-DVESKO_API_HOST=127.0.0.1", "-DVESKO_API_PORT=%d" % PORT,
                 "-DVESKO_BUILD_TESTS=OFF", "-DVESKO_BUILD_BENCHMARKS=OFF"]
    if not os.path.exists(os.path.join(APP_BUILD, "CMakeCache.txt")):
        configure.append("-DCMAKE_BUILD_TYPE=RelWithDebInfo")
    with open(os.path.join(OUT, "newnote-build.log"), "w") as logfile:
        if subprocess.run(configure, stdout=logfile, stderr=subprocess.STDOUT).returncode:
            fail("configure")
        jobs = os.environ.get("VESKO_BUILD_JOBS", str(os.cpu_count()))
        if subprocess.run(["cmake", "--build", APP_BUILD, "--target", "vesko", "-j", jobs],
                          stdout=logfile, stderr=subprocess.STDOUT).returncode:
            fail("build (see newnote-build.log)")
    return os.path.join(APP_BUILD, "src", "app", "vesko")


# ---- the service, read with our own session ----

def service_call(method, path, body=None, token=None):
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request("http://127.0.0.1:%d%s" % (PORT, path), data=data, method=method)
    request.add_header("Content-Type", "application/json")
    if token:
        request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request, timeout=10) as reply:
        return json.loads(reply.read() or b"{}")


def latest_code():
    with open(os.path.join(OUT, "newnote-devservice.out")) as f:
        codes = re.findall(r"^code for %s: (\d{6})$" % re.escape(EMAIL), f.read(), re.M)
    return codes[-1] if codes else None


def own_session():
    before = latest_code()
    service_call("POST", "/api/auth/email/send-otp", {"email": EMAIL})
    code = wait_for("a code for the test's session", lambda: (c := latest_code()) != before and c)
    return service_call("POST", "/api/auth/email/verify-otp", {"email": EMAIL, "code": code})["token"]


def service_notes(token):
    return service_call("GET", "/api/notes", token=token)["notes"]


# ---- the screen, through the accessibility tree ----

def find(app, name, role=None, timeout=15.0, exact=True):
    import pyatspi

    def match(acc):
        if acc is None or (role and acc.getRoleName() != role):
            return False
        return acc.name == name if exact else name in (acc.name or "")

    return wait_for("%r (%s)" % (name, role or "any"),
                    lambda: pyatspi.findDescendant(app, match), timeout)


def press(acc):
    acc.queryAction().doAction(0)


def click(acc):
    x, y, w, h = acc.queryComponent().getExtents(0)  # screen coordinates
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(names), check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)


def text_of(acc):
    return acc.queryText().getText(0, -1)


def write_wav(path, seconds=3, rate=16000):
    """A tone of `seconds` seconds, 16-bit mono."""
    frames = b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * i / rate)))
                      for i in range(seconds * rate))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVEfmt ")
        f.write(struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16))
        f.write(b"data" + struct.pack("<I", len(frames)) + frames)


def open_modal(app):
    # The sidebar's button: the shortcut does not reach the window while the note's editor page
    # has the keyboard.
    import pyatspi
    button = pyatspi.findDescendant(app, lambda a: a and a.getRoleName() == "push button"
                                    and a.name in ("Create", "Create Note", "New Note"))
    if button:
        press(button)
    else:
        keys("ctrl+n")
    return find(app, "Create Note", "dialog", 15)


def main():
    global window_id
    os.makedirs(OUT, exist_ok=True)
    if not os.environ.get("DISPLAY"):
        fail("no X display (run under scripts/test-env)")
    if subprocess.run(["pactl", "info"], capture_output=True).returncode:
        fail("no audio server (run under scripts/test-env)")
    app_binary = build_app()

    # The accessibility bus, which nothing starts on the test's private session bus.
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes.append(launcher)
    wait_for("the accessibility bus", lambda: subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0)

    service = subprocess.Popen([DEVSERVICE, "--port", str(PORT), "--processing-delay-ms", "500"],
                               stdout=open(os.path.join(OUT, "newnote-devservice.out"), "w"),
                               stderr=open(os.path.join(OUT, "newnote-devservice.log"), "w"))
    processes.append(service)
    wait_for("the development service", lambda: "listening on" in open(
        os.path.join(OUT, "newnote-devservice.out")).read())

    home = os.path.join(OUT, "newnote-home")
    os.makedirs(home, exist_ok=True)
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_QUICK_BACKEND="software",
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_CACHE_HOME=os.path.join(home, "cache"))
    app_process = subprocess.Popen([app_binary], env=environment,
                                   stdout=open(os.path.join(OUT, "newnote-app.log"), "w"),
                                   stderr=subprocess.STDOUT)
    processes.append(app_process)
    window_id = wait_for("the main window", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Vesko$"], capture_output=True,
        text=True).stdout.split()[:1], 40)[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", window_id], check=False)

    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for("the application in the accessibility tree", lambda: next(
        (a for a in desktop if a and a.name.lower() == "vesko"), None), 30)

    # Sign in with the code the service prints.
    click(find(app, "Email address", "text", 30))
    type_text(EMAIL)
    keys("Return")
    code = wait_for("the sign-in code", latest_code)
    time.sleep(1)
    type_text(code)
    find(app, "Search notes", "push button", 40)
    token = own_session()
    seen = {n["id"] for n in service_notes(token)}
    before = len(seen)
    shoot("01-workspace")

    # Import: the drop zone opens the panel; the file's path typed into it is uploaded.
    wav = os.path.join(home, "standup.wav")
    write_wav(wav)
    open_modal(app)
    press(find(app, "Import Audio"))
    shoot("02-modal-import")
    press(find(app, "Upload audio file", "push button"))
    find(app, "Upload", "push button", 20)
    time.sleep(1)
    shoot("03-open-panel")
    type_text(wav)
    time.sleep(0.5)
    keys("Return")
    wait_for("the modal to close after the import",
             lambda: not pyatspi.findDescendant(app, lambda a: a and a.name == "Create Note"
                                                and a.getRoleName() == "dialog"), 20)
    imported = wait_for("the imported note on the service",
                        lambda: len(service_notes(token)) == before + 1 and service_notes(token), 30)
    shoot("04-imported")
    newest = next(n for n in imported if n["id"] not in seen)
    log("imported note %s, %s s" % (newest.get("id"), newest.get("durationSeconds")))
    if round(newest.get("durationSeconds") or 0) != 3:
        fail("the imported note lasts %r s, not 3" % newest.get("durationSeconds"))

    # Record: start from the record tab (the modal closes), reopen, stop; the recording uploads.
    open_modal(app)
    press(find(app, "Record Audio"))
    start = find(app, "Start recording", "push button")
    shoot("05-modal-record-idle")
    press(start)
    wait_for("the modal to close after the start",
             lambda: not pyatspi.findDescendant(app, lambda a: a and a.name == "Create Note"
                                                and a.getRoleName() == "dialog"), 20)
    time.sleep(4)
    open_modal(app)
    stop = find(app, "Stop recording", "push button", 15)
    time.sleep(1.2)
    shoot("06-modal-recording")
    press(stop)
    wait_for("the modal to close after the stop",
             lambda: not pyatspi.findDescendant(app, lambda a: a and a.name == "Create Note"
                                                and a.getRoleName() == "dialog"), 30)
    wait_for("the recorded note on the service",
             lambda: len(service_notes(token)) == before + 2, 60)
    shoot("07-recorded")
    log("passed; screenshots in " + OUT)


try:
    main()
finally:
    for process in reversed(processes):
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
