#!/usr/bin/python3
"""End to end: the application updates itself from a signed feed on loopback.

The copy of the application built with a feed at
https://127.0.0.1:<port>/appcast.xml, whose authority and signing key the build made, is installed
in a temporary prefix. The test publishes a signed release 99.0 of it over HTTPS (a copy of the
same program and a marker file), turns automatic downloads on and signs in. The scheduled check
soon after start finds the release and downloads it; the sidebar's card offers "Restart to
update", the collapsed strip the same, and "Check for Updates…" brings up the update window ready
to install. The card's button quits, installs the release into the prefix and starts the
installed program again. Then the plain application built for the development service (a
development build: no update feed) shows no "Check for Updates…" in its menu. Pictures of each
step are kept in <out>.

    update_e2e.py <build dir> <devservice binary> <out dir>
"""
import functools
import http.server
import os
import shutil
import ssl
import subprocess
import sys
import tarfile
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_session  # noqa: E402
import commands  # noqa: E402
from app_session import OUT, fail, log, processes, start_signed_in, stop_all, wait_for  # noqa: E402

app_session.configure("update")
UPDATE_APP = os.environ["VESKO_E2E_UPDATE_APP"]
UPDATE_PORT = int(os.environ["VESKO_E2E_UPDATE_PORT"])
KEYS = os.environ["VESKO_E2E_UPDATE_KEYS"]
TESTKIT = os.environ["VESKO_E2E_UPDATE_TESTKIT"]
VERSION = "99.0"
# The plain application for the development service: a development build.
DEVELOPMENT_APP = app_session.APP


def shoot(name):
    commands.run(["import", "-window", "root", app_session.out_path("%s.png" % name)],
                 stderr=subprocess.DEVNULL, check=False)


def named(name):
    """Matches an accessible by its name, the menus' mnemonic marks left out."""
    return lambda acc: acc is not None and (acc.name or "").replace("&", "") == name


def find(root, name, role=None, timeout=20.0):
    import pyatspi

    def match(acc):
        return named(name)(acc) and (role is None or acc.getRoleName() == role) \
            and acc.getState().contains(pyatspi.STATE_SHOWING)

    return wait_for("%r (%s)" % (name, role or "any"), lambda: pyatspi.findDescendant(root, match),
                    timeout)


def showing(root, name):
    import pyatspi
    return pyatspi.findDescendant(root, lambda acc: named(name)(acc) and acc.getState().contains(
        pyatspi.STATE_SHOWING)) is not None


def open_vesko_menu(app):
    # The menu bar's entries read as "menu bar" elements without an action: clicked, as a user.
    app_session.click(find(app, "Vesko", "menu bar"))
    return find(app, "About Vesko", "menu item", timeout=10)


def application():
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    return wait_for("the application in the accessibility tree", lambda: next(
        (a for a in desktop if a and a.name.lower() == "vesko"), None), 30)


def window_of(name_pattern):
    return wait_for("a window named %s" % name_pattern, lambda: commands.run(
        ["xdotool", "search", "--onlyvisible", "--name", name_pattern], capture_output=True,
        text=True).stdout.split()[:1], 40)[0]


# ---- a development build: no menu item ----

def check_development_build():
    """The plain vesko-e2e has no update feed: the menu has no "Check for Updates…". (On the
    accessibility bus the first part started: the tree's client binds to one bus for good.)"""
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_QUICK_BACKEND="software",
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    app_process = subprocess.Popen([DEVELOPMENT_APP], env=environment,
                                   stdout=open(app_session.out_path("dev-app.log"), "w"),
                                   stderr=subprocess.STDOUT)
    try:
        window = window_of("^Vesko$")
        commands.run(["xdotool", "windowactivate", "--sync", window], check=False)
        app = application()
        open_vesko_menu(app)
        shoot("development-menu")
        if showing(app, "Check for Updates…"):
            fail("a development build offers \"Check for Updates…\"")
        app_session.keys("Escape")
        log("development build: no \"Check for Updates…\"")
    finally:
        app_process.terminate()
        app_process.wait(10)


# ---- the release and its feed ----

class Feed:
    """An HTTPS server for the feed and the release, with the certificate the build's authority
    signed; it records the paths asked for."""

    def __init__(self, folder):
        self.requests = []
        feed = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, format, *args):
                feed.requests.append(self.path)

        handler = functools.partial(Handler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", UPDATE_PORT), handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(KEYS, "server.pem"), os.path.join(KEYS, "server.key"))
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def publish(site, program):
    """Release 99.0: the program and a marker file, as a tar archive; its signed feed item."""
    archive = os.path.join(site, "vesko-%s.tar" % VERSION)
    with tarfile.open(archive, "w") as tar:
        def add(name, data, mode):
            info = tarfile.TarInfo(name)
            info.size = len(data)
            info.mode = mode
            import io
            tar.addfile(info, io.BytesIO(data))
        add("VERSION", (VERSION + "\n").encode(), 0o644)
        with open(program, "rb") as f:
            add("bin/vesko", f.read(), 0o755)
        add("share/ai.tarnwick.app/update-e2e-marker", VERSION.encode(), 0o644)
    signature = commands.run([TESTKIT, "sign", KEYS, archive], capture_output=True, text=True,
                             check=True, timeout=commands.COPY_DEADLINE).stdout.strip()
    url = "https://127.0.0.1:%d/%s" % (UPDATE_PORT, os.path.basename(archive))
    feed = """<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:vesko="urn:ai.tarnwick.app:update">
  <channel>
    <title>Vesko</title>
    <item>
      <title>Vesko %(v)s</title>
      <vesko:version>%(v)s</vesko:version>
      <vesko:displayVersion>%(v)s</vesko:displayVersion>
      <vesko:notes>Everything is faster.</vesko:notes>
      <enclosure url="%(url)s" length="%(length)d" type="application/x-tar" vesko:signature="%(sig)s"/>
    </item>
  </channel>
</rss>
""" % {"v": VERSION, "url": url, "length": os.path.getsize(archive), "sig": signature}
    with open(os.path.join(site, "appcast.xml"), "w") as f:
        f.write(feed)
    return archive


def main():
    os.makedirs(OUT, exist_ok=True)
    work = tempfile.mkdtemp(prefix="vesko-update-e2e-")
    prefix = os.path.join(work, "prefix")
    site = os.path.join(work, "site")
    os.makedirs(os.path.join(prefix, "bin"))
    os.makedirs(site)
    # A smaller program to copy, install and ship: the same code without its debugging data.
    program = os.path.join(work, "vesko")
    commands.run(["objcopy", "--strip-debug", UPDATE_APP, program], check=True,
                 timeout=commands.COPY_DEADLINE)
    installed = os.path.join(prefix, "bin", "vesko")
    shutil.copy2(program, installed)
    publish(site, program)
    feed = Feed(site)

    config = os.path.join(os.environ["XDG_CONFIG_HOME"], "ai.tarnwick.app")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "defaults.ini"), "a") as f:
        f.write("[General]\nvesko.update.automaticallyDownloads=true\n")

    relaunched = None
    try:
        app_session.APP = installed
        app = start_signed_in()
        started = time.time()

        card = find(app, "Restart Vesko to install version %s" % VERSION, "push button", 60)
        log("update offered %.1f s after sign-in; feed asked for %s" % (
            time.time() - started, feed.requests))
        shoot("card")

        # The menu's check brings the engine's window, with the downloaded update ready.
        open_vesko_menu(app)
        app_session.click(find(app, "Check for Updates…", "menu item"))
        find(app, "Ready to install", timeout=20)
        find(app, "Install and Relaunch", "push button")
        shoot("window")
        app_session.press(find(app, "Install on Quit", "push button"))

        # The collapsed strip offers the same.
        app_session.press(find(app, "Collapse sidebar", "push button"))
        find(app, "Restart to update", "push button")
        shoot("strip")
        app_session.press(find(app, "Expand sidebar", "push button"))
        card = find(app, "Restart Vesko to install version %s" % VERSION, "push button")

        # Restart: the application quits, installs the release into its prefix and starts it.
        old = processes[-1]
        app_session.click(card)
        wait_for("the application to quit", lambda: old.poll() is not None, 30)
        marker = os.path.join(prefix, "share", "ai.tarnwick.app", "update-e2e-marker")
        if not os.path.exists(marker) or open(marker).read() != VERSION:
            fail("the release was not installed into %s" % prefix)
        with open(program, "rb") as a, open(installed, "rb") as b:
            if a.read() != b.read():
                fail("bin/vesko is not the release's program")
        if os.path.exists(os.path.join(prefix, "VERSION")):
            fail("the release's version file was installed")
        leftovers = [n for n in os.listdir(os.path.join(prefix, "bin")) if n != "vesko"]
        if leftovers:
            fail("the install left %s" % leftovers)

        window = window_of("^Vesko$")
        relaunched = int(commands.run(["xdotool", "getwindowpid", window], capture_output=True,
                                      text=True, check=True).stdout)
        if relaunched == old.pid:
            fail("the old process still shows its window")
        exe = os.path.realpath("/proc/%d/exe" % relaunched)
        if exe != os.path.realpath(installed):
            fail("the relaunched program is %s, not %s" % (exe, installed))
        app_session.window_id = window
        time.sleep(2)
        shoot("relaunched")
        log("installed %s into %s and relaunched as pid %d" % (VERSION, prefix, relaunched))

        # One process of the application at a time: the plain one would hand over to this one.
        os.kill(relaunched, 15)
        wait_for("the relaunched application to end", lambda: not os.path.exists(
            "/proc/%d" % relaunched) or open("/proc/%d/stat" % relaunched).read().split()[2] == "Z",
            20)
        relaunched = None
        app_session.window_id = None
        check_development_build()
    finally:
        if relaunched:
            try:
                os.kill(relaunched, 15)
            except ProcessLookupError:
                pass
        stop_all()
        feed.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
