"""The real application against the development service, for the end-to-end tests that sign in to
it (notes_reader_e2e.py, transcript_e2e.py, new_note_e2e.py, card_e2e.py).

Takes the application whose Info.json names the service at 127.0.0.1:<port> (VESKO_E2E_APP and
VESKO_E2E_PORT, which the build's test list sets to <build>/tests/e2e/vesko-e2e), starts the
accessibility bus, the service and the application on the test's X display, and signs in with
the code the service prints. Then the test reads the service with a session of its own, and finds,
presses, clicks and types through the accessibility tree and xdotool. Logs and screenshots go to
<out>, each file named after the test's prefix.

Every such test takes the same arguments:

    <test>.py <build dir> <devservice binary> <out dir>
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import urllib.request

import a11y
import commands

BUILD, DEVSERVICE, OUT = sys.argv[1:4]
PORT = int(os.environ.get("VESKO_E2E_PORT", "18787"))
EMAIL = "dev@vesko.local"
APP = os.environ.get("VESKO_E2E_APP") or os.path.join(BUILD, "tests", "e2e", "vesko-e2e")
# What the test started, stopped last first when it ends (see stop_all).
processes = []
window_id = None
app_process = None

_prefix = "e2e"
_note_id = None


def configure(prefix, note_id=None):
    """Names the test's logs and screenshots, and the note that service_note reads."""
    global _prefix, _note_id
    _prefix = prefix
    _note_id = note_id


def out_path(name):
    return os.path.join(OUT, "%s-%s" % (_prefix, name))


def log(text):
    print("e2e %s: %s" % (_prefix, text), file=sys.stderr, flush=True)


def fail(text):
    log("FAILED: " + text)
    shoot("failure")
    for name in ("devservice.log", "app.log"):
        path = out_path(name)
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


def shoot(name):
    if window_id and not commands.screenshot(window_id, out_path("%s.png" % name)):
        log("no screenshot %s: the window gave none" % name)


class _AccessibilityBus:
    """The accessibility bus's launcher with its bus and registry, ended as one group."""

    def __init__(self):
        self.launcher = a11y.start_accessibility_bus()

    def terminate(self):
        a11y.stop_accessibility_bus(self.launcher)

    def wait(self, timeout=None):
        return self.launcher.wait(timeout)

    def kill(self):
        try:
            os.killpg(self.launcher.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def start_signed_in(environment=None, service_args=()):
    """Builds and starts everything, signs in, and returns the application's accessible.
    `environment` adds to or overrides the application's environment; `service_args` go to the
    development service."""
    global window_id, app_process
    os.makedirs(OUT, exist_ok=True)
    if not os.environ.get("DISPLAY"):
        fail("no X display (run under scripts/test-env)")
    if not os.access(APP, os.X_OK):
        fail("no application built for the development service at " + APP)
    app_binary = APP

    # The accessibility bus, which nothing starts on the test's private session bus.
    try:
        processes.append(_AccessibilityBus())
    except a11y.NotFound as error:
        fail(str(error))

    service = subprocess.Popen([DEVSERVICE, "--port", str(PORT), "--processing-delay-ms", "500",
                                *service_args],
                               stdout=open(out_path("devservice.out"), "w"),
                               stderr=open(out_path("devservice.log"), "w"))
    processes.append(service)
    wait_for("the development service",
             lambda: "listening on" in open(out_path("devservice.out")).read())

    app_environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_QUICK_BACKEND="software",
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **(environment or {}))
    app_process = subprocess.Popen([app_binary], env=app_environment,
                                   stdout=open(out_path("app.log"), "w"),
                                   stderr=subprocess.STDOUT)
    processes.append(app_process)
    window_id = wait_for("the main window", lambda: commands.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Vesko$"], capture_output=True,
        text=True).stdout.split()[:1], 40)[0]
    commands.run(["xdotool", "windowactivate", "--sync", window_id], check=False)

    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for("the application in the accessibility tree", lambda: next(
        (a for a in desktop if a and a.name.lower() == "vesko"), None), 30)

    # Sign in with the code the service prints.
    click(find(app, "Email address", "text", 30))
    type_text(EMAIL)
    keys("Return")
    code = wait_for("the sign-in code", latest_code)
    # Typed keys go where the keyboard is: into the code field once the view shows it with the
    # focus, which a loaded machine may take a while for.
    code_field = find(app, "6-digit verification code", "text", 30)
    wait_for("the code field to have the keyboard focus", lambda: a11y.has_focus(code_field), 30)
    type_text(code)
    find(app, "Search notes", "push button", 40)
    return app


def assert_alive(after):
    """Fails when the application has ended (a crash shows as its signal), naming the step."""
    status = app_process.poll() if app_process else None
    if status is not None:
        how = ("signal %d" % -status) if status < 0 else ("exit status %d" % status)
        fail("the application ended (%s) after %s" % (how, after))


def stop_all():
    for process in reversed(processes):
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()


# ---- the service, read with our own session ----

def service_call(method, path, body=None, token=None):
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request("http://127.0.0.1:%d%s" % (PORT, path), data=data,
                                     method=method)
    request.add_header("Content-Type", "application/json")
    if token:
        request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request, timeout=10) as reply:
        return json.loads(reply.read() or b"{}")


def latest_code():
    with open(out_path("devservice.out")) as f:
        codes = re.findall(r"^code for %s: (\d{6})$" % re.escape(EMAIL), f.read(), re.M)
    return codes[-1] if codes else None


def own_session():
    before = latest_code()
    service_call("POST", "/api/auth/email/send-otp", {"email": EMAIL})
    code = wait_for("a code for the test's session", lambda: (c := latest_code()) != before and c)
    return service_call("POST", "/api/auth/email/verify-otp",
                        {"email": EMAIL, "code": code})["token"]


def service_note(token, note_id=None):
    return service_call("GET", "/api/notes/" + (note_id or _note_id), token=token)["note"]


# ---- the screen, through the accessibility tree ----

def install_with_browser(extra_handlers=()):
    """The build installed into a prefix (for the callback forwarder and its desktop entry) and a
    stand-in browser for http and https, registered in the test's own XDG folders, with
    `extra_handlers` beside it: (desktop file, name, command, URL schemes) each. Returns the
    application's environment and the folder where the browser records what it is given."""
    for tool in ("xdg-open", "xdg-mime", "update-desktop-database"):
        if not shutil.which(tool):
            fail(tool + " is missing (scripts/bootstrap installs it)")
    home = os.environ["HOME"]
    prefix = os.path.join(home, "prefix")
    commands.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                 stdout=subprocess.DEVNULL, timeout=commands.COPY_DEADLINE)
    commands.run(["update-desktop-database", os.path.join(prefix, "share", "applications")],
                 check=True)
    browser_dir = os.path.join(home, "browser")
    os.makedirs(browser_dir, exist_ok=True)
    browser = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stand_in_browser.py")
    handlers = [("vesko-e2e-browser.desktop", "Stand-in browser", browser, ("http", "https"))]
    handlers += list(extra_handlers)
    applications = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    for desktop, name, command, schemes in handlers:
        with open(os.path.join(applications, desktop), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\nName=%s\nExec=%s %%u\n" % (name, command)
                        + "MimeType=%s\nNoDisplay=true\n"
                        % "".join("x-scheme-handler/%s;" % scheme for scheme in schemes))
    environment = {
        "PATH": os.path.join(prefix, "bin") + os.pathsep + os.environ["PATH"],
        "XDG_DATA_DIRS": os.pathsep.join([os.path.join(prefix, "share"),
                                          os.environ.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share")]),
        "VESKO_E2E_BROWSER_DIR": browser_dir,
    }
    # xdg-mime writes the defaults into $XDG_CONFIG_HOME/mimeapps.list.
    for desktop, _, _, schemes in handlers:
        commands.run(["xdg-mime", "default", desktop]
                     + ["x-scheme-handler/" + scheme for scheme in schemes],
                     check=True, env=dict(os.environ, **environment))
    return environment, browser_dir


def find(app, name, role=None, timeout=15.0, exact=True):
    import pyatspi

    def match(acc):
        if acc is None or (role and acc.getRoleName() != role):
            return False
        return acc.name == name if exact else name in (acc.name or "")

    return wait_for("%r (%s)" % (name, role or "any"),
                    lambda: pyatspi.findDescendant(app, match), timeout)


def showing(app, name, role=None, prefix=False):
    """Every accessible named `name` (or starting with it) that is on screen, of `role` when
    given; none while the tree changes under our feet."""
    import pyatspi

    def matches(a):
        try:
            if a is None or not a.getState().contains(pyatspi.STATE_SHOWING):
                return False
            if role is not None and a.getRoleName() != role:
                return False
            return (a.name or "").startswith(name) if prefix else a.name == name
        except Exception:
            return False
    try:
        return pyatspi.findAllDescendants(app, matches)
    except Exception:
        return []


def press(acc):
    acc.queryAction().doAction(0)


def click(acc):
    x, y, w, h = acc.queryComponent().getExtents(0)  # screen coordinates
    commands.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"],
                 check=True)


def keys(*names):
    commands.run(["xdotool", "key", "--clearmodifiers"] + list(names), check=True)


def type_text(text):
    commands.run(["xdotool", "type", "--delay", "30", text], check=True,
                 timeout=commands.typing_deadline(text, 30))


def type_into(field, text, timeout=15.0):
    """Types `text` once `field` has the keyboard focus: keys typed before a field takes it, which
    a loaded machine may take a while for, go elsewhere."""
    wait_for("%r to have the keyboard focus" % field.name, lambda: a11y.has_focus(field), timeout)
    type_text(text)


def text_of(acc):
    return acc.queryText().getText(0, -1)
