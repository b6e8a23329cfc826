#!/usr/bin/python3
"""End to end: connecting a tool and a calendar account through the browser and the callback.

Inside scripts/test-env (a private D-Bus session and Xvfb):
  1. installs the build (the application, the callback forwarder and the desktop entry that hands
     the callback scheme to the forwarder) into a prefix, and registers a stand-in browser for http and https in the XDG folders;
  2. starts the development service and signs in by e-mail code;
  3. starts the test program that owns the connections model, listens as the running application
     and shows the waiting sheet; it connects Slack, reads its directory, connects Google, waits
     through a Microsoft connect that is cancelled, and disconnects Slack;
  4. for each consent page the browser opens, reads the waiting sheet through AT-SPI, then lets
     the browser follow Allow: the callback goes through xdg-open to the installed desktop entry,
     whose `vesko-callback` hands it to the test program and exits;
  5. checks the development service's state after each step.
A screenshot of the waiting sheet is saved in <out>.

    connect_e2e.py <build dir> <devservice> <test program> <out dir>
"""
import json
import os
import re
import shutil
import subprocess
import sys
import time
import urllib.request

import commands

HERE = os.path.dirname(os.path.abspath(__file__))
EMAIL = "dev@vesko.local"
SHEET_TITLE = "Continue in your browser"

build_dir, devservice, program, out = sys.argv[1:5]
processes = []


def log(message):
    print(f"connect e2e: {message}", file=sys.stderr, flush=True)


def fail(message):
    log(f"FAILED: {message}")
    for name in ("devservice.log", "program.out", "program.log"):
        path = os.path.join(out, name)
        if os.path.exists(path):
            log(f"{name}:")
            with open(path, errors="replace") as text:
                for line in text.read().splitlines()[-40:]:
                    print(f"    {line}", file=sys.stderr)
    sys.exit(1)


def wait_until(what, check, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = check()
        if found:
            return found
        time.sleep(0.1)
    fail(f"timed out waiting for {what}")


def read(path):
    try:
        with open(path) as text:
            return text.read()
    except FileNotFoundError:
        return ""


def line_matching(path, pattern):
    for line in read(path).splitlines():
        found = re.search(pattern, line)
        if found:
            return found
    return None


def service_call(base, method, path, token=None, body=None):
    request = urllib.request.Request(base + path, method=method)
    request.add_header("Accept", "application/json")
    if token:
        request.add_header("Authorization", f"Bearer {token}")
    data = None
    if body is not None:
        data = json.dumps(body).encode()
        request.add_header("Content-Type", "application/json")
    with urllib.request.urlopen(request, data, timeout=10) as response:
        return json.loads(response.read())


def start(command, stdout, stderr, environment=None):
    process = subprocess.Popen(command, stdout=stdout, stderr=stderr, env=environment)
    processes.append(process)
    return process


def stop_all():
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()


def main():
    if not os.environ.get("DISPLAY"):
        fail("no X display (run under scripts/test-env)")
    for tool in ("xdg-open", "xdg-mime", "update-desktop-database", "xdotool", "import", "dbus-send"):
        if not shutil.which(tool):
            fail(f"{tool} is missing (scripts/bootstrap installs it)")
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        os.remove(os.path.join(out, name))

    # 1. The installed application, and a browser of our own.
    home = os.environ["HOME"]
    prefix = os.path.join(home, "prefix")
    commands.run(["cmake", "--install", build_dir, "--prefix", prefix], check=True,
                 stdout=subprocess.DEVNULL, timeout=commands.COPY_DEADLINE)
    applications = os.path.join(prefix, "share", "applications")
    commands.run(["update-desktop-database", applications], check=True)
    browser_dir = os.path.join(home, "browser")
    os.makedirs(browser_dir, exist_ok=True)
    user_applications = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
    os.makedirs(user_applications, exist_ok=True)
    with open(os.path.join(user_applications, "vesko-e2e-browser.desktop"), "w") as entry:
        entry.write("[Desktop Entry]\nType=Application\nName=Stand-in browser\n"
                    f"Exec={os.path.join(HERE, 'stand_in_browser.py')} %u\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n")
    environment = dict(os.environ)
    environment["PATH"] = os.path.join(prefix, "bin") + os.pathsep + environment["PATH"]
    environment["XDG_DATA_DIRS"] = os.pathsep.join(
        [os.path.join(prefix, "share"), environment.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share")])
    environment["VESKO_E2E_BROWSER_DIR"] = browser_dir
    commands.run(["xdg-mime", "default", "vesko-e2e-browser.desktop", "x-scheme-handler/http",
                  "x-scheme-handler/https"], check=True, env=environment)
    handler = commands.run(["xdg-mime", "query", "default", "x-scheme-handler/ai.tarnwick.app"],
                           capture_output=True, text=True, env=environment).stdout.strip()
    if handler != "ai.tarnwick.app.callback.desktop":
        fail(f"the installed desktop entry does not handle the callback scheme ({handler!r})")

    # 2. The service, and a session.
    service_out = os.path.join(out, "devservice.out")
    start([devservice, "--port", "0"], open(service_out, "w"),
          open(os.path.join(out, "devservice.log"), "w"))
    base = wait_until("the development service",
                      lambda: line_matching(service_out, r"^listening on (http://\S+)$")).group(1)
    service_call(base, "POST", "/api/auth/email/send-otp", body={"email": EMAIL})
    code = wait_until("the sign-in code",
                      lambda: line_matching(service_out, rf"^code for {re.escape(EMAIL)}: (\d{{6}})$"))
    token = service_call(base, "POST", "/api/auth/email/verify-otp",
                         body={"email": EMAIL, "code": code.group(1)})["token"]

    def connected():
        return service_call(base, "GET", "/api/integrations", token)

    # 3. The program that connects, readable through AT-SPI.
    # The test's private session bus activates nothing: start the accessibility bus ourselves.
    def accessibility_bus():
        return commands.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                             "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    if not accessibility_bus():
        launcher = "/usr/libexec/at-spi-bus-launcher"
        if not os.path.exists(launcher):
            fail("at-spi-bus-launcher is missing (scripts/bootstrap installs at-spi2-core)")
        start([launcher], subprocess.DEVNULL, open(os.path.join(out, "a11y.log"), "w"))
        wait_until("the accessibility bus", accessibility_bus)
    program_out = os.path.join(out, "program.out")
    program_environment = dict(environment, QT_QPA_PLATFORM="xcb", QT_QUICK_BACKEND="software",
                               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", VESKO_E2E_SERVICE=base,
                               VESKO_E2E_TOKEN=token)
    connecting = start([program], open(program_out, "w"), open(os.path.join(out, "program.log"), "w"),
                       program_environment)
    wait_until("the program to load the connections",
               lambda: line_matching(program_out, r"^loaded accounts=0 tools=0$"))

    import pyatspi  # Debian's python3-pyatspi, for Debian's python3

    def application():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            child = desktop.getChildAtIndex(index)
            if child is not None and child.name == os.path.basename(program):
                return child
        return None

    def find(name, role=None, seconds=15):
        def look():
            app = application()
            if app is None:
                return None
            return pyatspi.findDescendant(
                app, lambda a: a is not None and a.name == name
                and (role is None or a.getRoleName() == role))
        return wait_until(f"{name!r} on screen", look, seconds)

    def sheet_is_gone():
        app = application()
        return app is not None and pyatspi.findDescendant(
            app, lambda a: a is not None and a.name == SHEET_TITLE) is None

    def allow(number, link="allow"):
        wait_until(f"the browser to open page {number}",
                   lambda: os.path.exists(os.path.join(browser_dir, f"page-{number}")))
        with open(os.path.join(browser_dir, f"go-{number}"), "w") as gate:
            gate.write(link)

    # 4. Slack, through its consent page; the waiting sheet shows meanwhile.
    wait_until("the browser to open the first page",
               lambda: os.path.exists(os.path.join(browser_dir, "page-1")))
    if "/integrations/consent?state=" not in read(os.path.join(browser_dir, "page-1")):
        fail("the browser was not given the consent page")
    find(SHEET_TITLE, "dialog")
    find("Cancel", "push button")
    window = commands.run(["xdotool", "search", "--onlyvisible", "--name", "^Vesko connect test$"],
                          capture_output=True, text=True).stdout.split()
    if not window:
        fail("the program's window is not on screen")
    time.sleep(0.5)
    commands.run(["import", "-window", window[0], os.path.join(out, "waiting-sheet.png")],
                 check=True)
    allow(1)
    wait_until("Slack to connect", lambda: line_matching(program_out, r"^connectTool slack: true tools=1$"))
    handed = line_matching(program_out, r"^launch arguments taken at (\d+) ms$")
    opened = read(os.path.join(browser_dir, "opened-1")).strip()
    if not handed or not opened:
        fail("the callback was not handed over")
    log(f"callback from xdg-open to the waiting connect: {int(handed.group(1)) - int(opened)} ms")
    tools = connected()["tools"]
    if [tool["provider"] for tool in tools] != ["slack"]:
        fail(f"the service holds {tools}")
    wait_until("Slack's directory",
               lambda: line_matching(program_out, r"^directory slack: targets=3 first=#general$"))

    # Google the same way.
    allow(2)
    wait_until("Google to connect",
               lambda: line_matching(program_out, r"^connect google: true accounts=1 default=google$"))
    if [account["provider"] for account in connected()["accounts"]] != ["google"]:
        fail("the service does not hold the Google account")

    # Microsoft: the user cancels the waiting sheet. The browser's late callback is dropped.
    wait_until("the browser to open page 3",
               lambda: os.path.exists(os.path.join(browser_dir, "page-3")))
    find("Cancel", "push button").queryAction().doAction(0)
    wait_until("the cancelled connect",
               lambda: line_matching(program_out, r"^connect microsoft: false accounts=1$"))
    wait_until("the sheet to close", sheet_is_gone)
    allow(3)
    wait_until("the late callback", lambda: line_matching(program_out, r"^late callback dropped$"))
    if len(connected()["accounts"]) != 1:
        fail("a cancelled connect was completed")

    # 5. Disconnecting.
    wait_until("Slack to disconnect",
               lambda: line_matching(program_out, r"^disconnectTool slack: tools=0$"))
    status = connecting.wait(30)
    if status != 0:
        fail(f"the program exited with status {status}")
    if connected()["tools"]:
        fail("the service still holds Slack")
    log(f"passed; screenshot in {out}")


try:
    main()
finally:
    stop_all()
