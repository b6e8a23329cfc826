"""Reading and driving a running application through the accessibility tree (AT-SPI).

The end-to-end tests find what the window shows by accessible name and role, wait on the tree
rather than on the clock, press controls through their accessible action, and click or type with
xdotool where a user would. Run them with Debian's python3 (python3-pyatspi) on a session bus whose
accessibility bus was started before the application (see start_accessibility_bus), and start the
application with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
"""

import contextlib
import os
import subprocess
import sys
import time

import pyatspi

from commands import run, screenshot, typing_deadline

DEFAULT_TIMEOUT = 15.0


class NotFound(AssertionError):
    pass


def log(message):
    print(f"e2e: {message}", file=sys.stderr, flush=True)


def start_accessibility_bus():
    """Starts the accessibility bus for the session bus of the test and returns its launcher.

    The test environment's session bus starts no services by itself, so the launcher runs here,
    in a process group of its own that stop_accessibility_bus ends (it starts the bus and the
    registry as its children)."""
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)

    def owned():
        reply = run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            capture_output=True, text=True)
        return "boolean true" in reply.stdout

    try:
        wait_for("the accessibility bus", owned, timeout=10)
        run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"],
            check=True, stdout=subprocess.DEVNULL)
    except BaseException:
        stop_accessibility_bus(launcher)
        raise
    return launcher


def stop_accessibility_bus(launcher):
    """Ends the launcher's process group (the launcher, its bus and the registry)."""
    if launcher is None or launcher.poll() is not None:
        return
    try:
        os.killpg(launcher.pid, 15)
    except ProcessLookupError:
        return
    try:
        launcher.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.killpg(launcher.pid, 9)
        launcher.wait()


def wait_for(what, probe, timeout=DEFAULT_TIMEOUT, interval=0.1):
    """Calls probe() until it returns something true, and returns that; fails after timeout."""
    end = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            found = probe()
            if found:
                return found
        except Exception as error:  # the tree changes under our feet while the window updates
            last_error = error
        if time.monotonic() >= end:
            detail = f" (last error: {last_error})" if last_error else ""
            raise NotFound(f"timed out waiting for {what}{detail}")
        time.sleep(interval)


def application(name, timeout=30.0):
    """The running application that registered under `name` (Qt uses the application's name)."""
    def probe():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == name:
                return app
        return None
    return wait_for(f"the application {name!r}", probe, timeout)


def role_of(accessible):
    return accessible.getRoleName()


def states_of(accessible):
    return accessible.getState().getStates()


def is_showing(accessible):
    states = accessible.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def _walk(root, predicate, prune_hidden):
    """Yields every descendant that satisfies predicate, depth first. With prune_hidden, the
    subtree of an element that is not visible is skipped: nothing in it is on screen, and reading
    it over the bus is what makes a walk of a whole window slow."""
    stack = [root]
    while stack:
        node = stack.pop()
        try:
            count = node.childCount
        except Exception:
            continue
        for index in reversed(range(count)):
            try:
                child = node.getChildAtIndex(index)
            except Exception:
                continue
            if child is None:
                continue
            try:
                if prune_hidden and not child.getState().contains(pyatspi.STATE_VISIBLE):
                    continue
            except Exception:
                continue
            try:
                if predicate(child):
                    yield child
            except Exception:
                pass
            stack.append(child)


def descendants(root, predicate=lambda accessible: True, prune_hidden=False):
    """Every descendant that satisfies predicate, depth first."""
    return list(_walk(root, predicate, prune_hidden))


def matches(name=None, role=None, showing=True):
    def predicate(accessible):
        if name is not None and accessible.name != name:
            return False
        if role is not None and role_of(accessible) != role:
            return False
        return not showing or is_showing(accessible)
    return predicate


def find(root, name=None, role=None, timeout=DEFAULT_TIMEOUT, showing=True):
    """The first shown element with that name and role (either may be None), waiting for it."""
    what = f"{role or 'element'} named {name!r}" if name is not None else f"a {role}"
    return wait_for(what, lambda: next(_walk(root, matches(name, role, showing), showing), None),
                    timeout)


def find_all(root, name=None, role=None, showing=True):
    return descendants(root, matches(name, role, showing), prune_hidden=showing)


def wait_gone(root, name=None, role=None, timeout=DEFAULT_TIMEOUT):
    """Waits until no shown element with that name and role is left."""
    wait_for(f"{role or 'element'} named {name!r} to go",
             lambda: next(_walk(root, matches(name, role), True), None) is None, timeout)


def press(accessible):
    """Runs the element's first accessible action (a button's press)."""
    action = accessible.queryAction()
    if action.nActions < 1:
        raise AssertionError(f"{accessible.name!r} has no action to press")
    if not action.doAction(0):
        raise AssertionError(f"pressing {accessible.name!r} failed")


def centre(accessible):
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if extents.width <= 0 or extents.height <= 0:
        raise AssertionError(f"{accessible.name!r} has no area on screen")
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def move_pointer(x, y):
    """Puts the pointer at (x, y) and waits until it is there. xdotool's own wait (--sync) waits
    for the pointer to move, which it does not when it is there already: then the wait lasts
    until xdotool gives up, some 15 s later."""
    location = run(["xdotool", "getmouselocation", "--shell"], capture_output=True,
                   text=True, check=True).stdout
    here = dict(line.split("=", 1) for line in location.split())
    if (int(here["X"]), int(here["Y"])) != (x, y):
        run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True)


def click(accessible, button=1):
    """Clicks the middle of the element on screen with the pointer, as a user would (button 5
    turns the wheel down a step)."""
    x, y = centre(accessible)
    move_pointer(x, y)
    run(["xdotool", "click", str(button)], check=True)


def type_text(text, delay_ms=40):
    run(["xdotool", "type", "--delay", str(delay_ms), text], check=True,
        timeout=typing_deadline(text, delay_ms))


def key(*keys):
    run(["xdotool", "key", *keys], check=True)


def has_focus(accessible):
    return accessible.getState().contains(pyatspi.STATE_FOCUSED)


def describe(root, depth=0, limit=400):
    """The tree under root as indented lines of role and name, for a failure's report."""
    lines = []

    def walk(node, level):
        if len(lines) >= limit:
            return
        try:
            showing = "" if is_showing(node) else " (hidden)"
            lines.append(f"{'  ' * level}{role_of(node)}: {node.name!r}{showing}")
            for index in range(node.childCount):
                walk(node.getChildAtIndex(index), level + 1)
        except Exception:
            pass

    walk(root, depth)
    return "\n".join(lines)


@contextlib.contextmanager
def screenshot_on_failure(path, root=None):
    """Keeps a picture of the screen (and the tree under root) when the block fails."""
    try:
        yield
    except BaseException:
        try:
            if screenshot("root", path):
                log(f"screenshot of the failure: {path}")
            else:
                log("no screenshot of the failure: the display gave none")
            if root is not None:
                with open(os.path.splitext(path)[0] + "-tree.txt", "w", encoding="utf-8") as tree:
                    tree.write(describe(root))
        finally:
            raise
