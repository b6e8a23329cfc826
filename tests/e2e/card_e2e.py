#!/usr/bin/python3
"""End to end: the floating meeting card of the real application, with the real audio server.

Builds (or reuses) the application whose Info.json names the development service at
127.0.0.1:<port>, starts the service and the application on the test's X display with the
accessibility bus, and signs in. Then a stand-in meeting app (paplay with a meeting app's
identifiers) records from and plays into the audio server; the card offers to record, and xdotool clicks "Start
recording". The stand-in stops; 20 s later the card comes back with the meeting-ended countdown,
30 s after that the recording is saved, uploaded to the service, and its note appears. A picture
of the screen is kept at each step in <out>.

    card_e2e.py <source dir> <build dir> <devservice binary> <out dir>
"""
import glob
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
MEETING_APP = ["--property=application.id=us.zoom.xos", "--property=application.name=zoom.us"]
processes = []


def log(text):
    print("e2e card: " + text, file=sys.stderr, flush=True)


def fail(text):
    log("FAILED: " + text)
    shoot("failure")
    for name in ("devservice.log", "app.log"):
        path = os.path.join(OUT, "card-" + name)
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
        except Exception:  # the tree changes under our feet while the windows redraw
            value = None
        if value:
            return value
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def shoot(name):
    # The whole screen: the card is a window of its own beside the main window.
    subprocess.run(["import", "-window", "root", os.path.join(OUT, "card-%s.png" % name)],
                   stderr=subprocess.DEVNULL, check=False)


def build_app():
    configure = ["cmake", "-S", SOURCE, "-B", APP_BUILD, "-G", "Ninja", "-DVESKO_API_SCHEME=http",
                 "-DVESKO_API_HOST=127.0.0.1", "-DVESKO_API_PORT=%d" % PORT,
                 "-DVESKO_BUILD_TESTS=OFF", "-DVESKO_BUILD_BENCHMARKS=OFF"]
    if not os.path.exists(os.path.join(APP_BUILD, "CMakeCache.txt")):
        configure.append("-DCMAKE_BUILD_TYPE=RelWithDebInfo")
    with open(os.path.join(OUT, "card-build.log"), "w") as logfile:
        if subprocess.run(configure, stdout=logfile, stderr=subprocess.STDOUT).returncode:
            fail("configure")
        jobs = os.environ.get("VESKO_BUILD_JOBS", str(os.cpu_count()))
        if subprocess.run(["cmake", "--build", APP_BUILD, "--target", "vesko", "-j", jobs],
                          stdout=logfile, stderr=subprocess.STDOUT).returncode:
            fail("build (see card-build.log)")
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
    with open(os.path.join(OUT, "card-devservice.out")) as f:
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

def find(app, name, role=None, timeout=15.0, prefix=False, within=False):
    import pyatspi

    def match(acc):
        if acc is None or (role and acc.getRoleName() != role):
            return False
        if within:
            return name in (acc.name or "")
        return (acc.name or "").startswith(name) if prefix else acc.name == name

    return wait_for("%r (%s)" % (name, role or "any"),
                    lambda: pyatspi.findDescendant(app, match), timeout)


def absent(app, name, role=None):
    import pyatspi

    def showing(acc):
        return (acc is not None and acc.name == name and (not role or acc.getRoleName() == role)
                and acc.getState().contains(pyatspi.STATE_SHOWING))

    return pyatspi.findDescendant(app, showing) is None


def click(acc):
    x, y, w, h = acc.queryComponent().getExtents(0)  # screen coordinates
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(names), check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)


def tone_file(seconds=300, rate=48000):
    """A quiet 330 Hz tone, raw float32 mono: the other side of the call."""
    path = os.path.join(OUT, "card-meeting-tone.raw")
    if not os.path.exists(path):
        samples = (0.2 * math.sin(2 * math.pi * 330 * i / rate) for i in range(seconds * rate))
        with open(path, "wb") as f:
            f.write(struct.pack("<%df" % (seconds * rate), *samples))
    return path


def recordings():
    data = os.environ.get("XDG_DATA_HOME") or os.path.expanduser("~/.local/share")
    return glob.glob(os.path.join(data, "*", "Recordings", "*", "manifest.json")) + \
        glob.glob(os.path.join(data, "*", "*", "Recordings", "*", "manifest.json"))


def main():
    os.makedirs(OUT, exist_ok=True)
    if not os.environ.get("DISPLAY"):
        fail("no X display (run under scripts/test-env)")
    if subprocess.run(["pactl", "info"], capture_output=True).returncode:
        fail("no audio server (run under scripts/test-env)")
    # By hand, an application already built for the service's address can be named instead.
    app_binary = os.environ.get("VESKO_E2E_APP") or build_app()
    tone = tone_file()

    # The accessibility bus, which nothing starts on the test's private session bus.
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes.append(launcher)
    wait_for("the accessibility bus", lambda: subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0)

    service = subprocess.Popen([DEVSERVICE, "--port", str(PORT), "--processing-delay-ms", "500"],
                               stdout=open(os.path.join(OUT, "card-devservice.out"), "w"),
                               stderr=open(os.path.join(OUT, "card-devservice.log"), "w"))
    processes.append(service)
    wait_for("the development service", lambda: "listening on" in open(
        os.path.join(OUT, "card-devservice.out")).read())

    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_QUICK_BACKEND="software",
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    app_process = subprocess.Popen([app_binary], env=environment,
                                   stdout=open(os.path.join(OUT, "card-app.log"), "w"),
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
    notes_before = {note["id"] for note in service_notes(token)}
    shoot("01-workspace")

    # A meeting app joins a call: it takes the microphone (what marks a meeting) and plays the
    # other side. The card offers to record it.
    meeting = [
        subprocess.Popen(["parec", "--raw"] + MEETING_APP, stdout=subprocess.DEVNULL,
                         stderr=open(os.path.join(OUT, "card-parec.log"), "w")),
        subprocess.Popen(["paplay", "--raw", "--format=float32le", "--rate=48000",
                          "--channels=1"] + MEETING_APP + [tone],
                         stderr=open(os.path.join(OUT, "card-paplay.log"), "w")),
    ]
    processes.extend(meeting)
    start = find(app, "Start recording", "push button", 30)
    find(app, "Joining a meeting?", None, 5)
    time.sleep(1)
    shoot("02-prompt")

    # Clicked where a user would: the card takes the click without taking the focus.
    click(start)
    wait_for("a recording on disk", recordings, 20)
    wait_for("the prompt to go", lambda: absent(app, "Start recording", "push button"), 10)
    log("recording")
    time.sleep(3)
    shoot("03-recording-controls-hidden")

    # The meeting ends: 20 s without it, the card comes back with the countdown.
    for process in meeting:
        process.terminate()
        process.wait(5)
    countdown = find(app, "Meeting ended · saving in ", None, 45, prefix=True)
    keep = find(app, "Keep recording", "push button", 5)
    wait_for("the countdown on screen", lambda: not absent(app, keep.name, "push button"), 5)
    log("countdown: " + countdown.name)
    time.sleep(1.5)  # the card grows to its notice on the next turn, then draws
    shoot("04-countdown")

    # 30 s later it stops by itself, saves, and the note arrives on the service and in the list.
    new_note = wait_for("the recorded note on the service", lambda: [
        note for note in service_notes(token) if note["id"] not in notes_before], 90)[0]
    log("note %s: %s" % (new_note["id"], new_note.get("status")))
    shoot("05-saved")
    wait_for("the recording's folder to go after the upload", lambda: not recordings(), 30)
    if new_note.get("title"):
        find(app, new_note["title"], None, 30, within=True)
    shoot("06-note-in-the-list")
    log("passed; screenshots in " + OUT)


try:
    main()
finally:
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
