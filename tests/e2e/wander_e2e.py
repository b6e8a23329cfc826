#!/usr/bin/python3
"""End to end: a seeded random walk over the application, which must stay alive.

Signs in, then for a few minutes (VESKO_E2E_WANDER_SECONDS, 150 by default) takes random steps
as a restless user would: the tabs by the sidebar and by shortcut, notes opened and typed into,
the Ask drawer opened, asked and closed, settings pages, the new-note modal opened and left.
The seed is printed first (VESKO_E2E_SEED repeats a walk); every step is logged, and after each
one the application must still run. A step whose control is not there (the walk went somewhere
the step does not apply) is skipped, not failed: only a dead application fails the test.

    wander_e2e.py <build dir> <devservice binary> <out dir>
"""
import os
import random
import sys
import time

from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_session  # noqa: E402
import commands  # noqa: E402
from app_session import (assert_alive, keys, log, shoot, showing, start_signed_in,  # noqa: E402
                         stop_all, type_text)

app_session.configure("wander")

NOTES = ["Release checklist", "Weekly product sync", "Engineering standup", "Sprint 42 planning",
         "Investor update prep", "Quarterly roadmap review", "1:1 with Priya"]
SETTINGS_PAGES = ["Account", "Preferences", "Personalization", "Notifications", "Connectors",
                  "About Vesko"]
QUESTIONS = ["What was *decided*?", "Any `blockers` left?", "Summarise **the risks**"]


def gone(error):
    """Whether the application answered that the control no longer exists (D-Bus's unknown
    object); a call it never answered is something else: a hung window must still fail the walk."""
    return isinstance(error, GLib.GError) and "No such object path" in (error.message or "")


def role_of(accessible):
    """Its role, or None once it is gone: a list that filters as the user types takes its rows
    away between the walk over the tree and the question."""
    try:
        return accessible.getRoleName()
    except GLib.GError as error:
        if gone(error):
            return None
        raise


def look(app, name, role=None, timeout=4.0, side=min):
    """The control named `name` showing within `timeout`, the leftmost (or with side=max the
    rightmost) of several; None when there is none."""
    end = time.time() + timeout
    while time.time() < end:
        found = [a for a in showing(app, name, role) if role_of(a) not in (None, "label")]
        if found:
            try:
                return side(found, key=lambda a: a.queryComponent().getExtents(0)[0])
            except Exception:
                pass
        time.sleep(0.1)
    return None


def press(acc):
    try:
        acc.queryAction().doAction(0)
        return True
    except Exception:
        return False


class Walk:
    def __init__(self, app, chance):
        self.app = app
        self.chance = chance

    def tab(self):
        name, shortcut = self.chance.choice([("Notes", "ctrl+1"), ("Action Items", "ctrl+2"),
                                             ("Ask Vesko", "ctrl+3")])
        if self.chance.random() < 0.5:
            keys(shortcut)
            return "tab %s by %s" % (name, shortcut)
        entry = look(self.app, name)
        return "tab %s by click" % name if entry and press(entry) else None

    def note(self):
        title = self.chance.choice(NOTES)
        keys("ctrl+1")
        search = look(self.app, "Search notes", "push button")
        if not search or not press(search):
            return None
        if not look(self.app, "Search notes", "text"):
            return None
        time.sleep(0.3)
        type_text(title.lower()[:12])
        if not look(self.app, title, "list item", 6):
            keys("Escape")
            return None
        keys("Return")
        return "note %r" % title

    def type(self):
        field = look(self.app, "Note title", "text", 2)
        if not field:
            return None
        x, y, w, h = field.queryComponent().getExtents(0)
        commands.run(["xdotool", "mousemove", str(x + 60), str(y + h + 28 + 65), "click", "1"],
                     check=False)
        keys("ctrl+End")
        type_text(" wander%d" % self.chance.randrange(1000))
        return "typed into the note"

    def drawer(self):
        button = look(self.app, "Ask Vesko", side=max)
        if not button or not look(self.app, "Note title", "text", 1) or not press(button):
            return None
        field = look(self.app, "Ask a question about this note", "text", 8)
        if not field:
            return "drawer opened"
        if self.chance.random() < 0.7:
            press(field)
            try:
                field.queryComponent().grabFocus()
            except Exception:
                pass
            type_text(self.chance.choice(QUESTIONS))
            keys("Return")
            time.sleep(self.chance.uniform(0.2, 3.0))
        if self.chance.random() < 0.6:
            close = look(self.app, "Close Ask Vesko", "push button", 2)
            if close:
                press(close)
        return "drawer asked"

    def settings(self):
        keys("ctrl+comma")
        if not look(self.app, "Settings", "dialog", 6):
            return None
        for _ in range(self.chance.randint(1, 3)):
            page = self.chance.choice(SETTINGS_PAGES)
            entry = look(self.app, page, "push button", 3)
            if entry:
                press(entry)
                time.sleep(self.chance.uniform(0.1, 1.0))
        keys("Escape")
        return "settings"

    def new_note(self):
        keys("ctrl+n")
        if not look(self.app, "Create Note", "dialog", 6):
            return None
        time.sleep(self.chance.uniform(0.2, 1.0))
        keys("Escape")
        return "new-note modal"

    def pause(self):
        time.sleep(self.chance.uniform(0.0, 1.5))
        return "paused"


def main():
    seed = int(os.environ.get("VESKO_E2E_SEED") or random.SystemRandom().randrange(1 << 31))
    seconds = float(os.environ.get("VESKO_E2E_WANDER_SECONDS") or 150)
    log("seed %d (VESKO_E2E_SEED=%d repeats this walk), %d seconds" % (seed, seed, seconds))
    chance = random.Random(seed)
    app = start_signed_in()
    walk = Walk(app, chance)
    steps = [(walk.tab, 4), (walk.note, 3), (walk.type, 3), (walk.drawer, 2), (walk.settings, 1),
             (walk.new_note, 1), (walk.pause, 1)]
    actions = [action for action, weight in steps for _ in range(weight)]
    end = time.time() + seconds
    count = 0
    while time.time() < end:
        action = chance.choice(actions)
        try:
            done = action()
            skipped = "%s skipped" % action.__name__
        except GLib.GError as error:
            if not gone(error):
                raise
            # Its control went away while the step used it; whether the application lives is
            # asked below, as after every step.
            done = None
            skipped = "%s skipped (%s)" % (action.__name__, error.message)
        count += 1
        log("step %d: %s" % (count, done or skipped))
        time.sleep(chance.uniform(0.0, 0.6))
        assert_alive("step %d (%s; seed %d)" % (count, done or action.__name__, seed))
    shoot("end")
    time.sleep(2)
    assert_alive("the walk's end (seed %d)" % seed)
    log("passed: %d steps, seed %d" % (count, seed))


if __name__ == "__main__":
    try:
        main()
    finally:
        stop_all()
