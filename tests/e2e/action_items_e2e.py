#!/usr/bin/python3
"""End to end: the action items hub in the real application against the development service.

Starts the service and the application built for it (tests/e2e/app_session.py), signs in and opens
the Action Items tab with Ctrl+2. Then, through the accessibility tree, xdotool and the keyboard:
an item is ticked ("Marked done"), Ctrl+Z takes it back, a blank-owner item is assigned to a
person, the list is filtered by that person, and an item's moment is played in the dock. After
each write the note is read back from the service with the test's own session. Screenshots of the
list, both menus, the toast and the dock are kept in <out>.

    action_items_e2e.py <build dir> <devservice binary> <out dir>
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_session  # noqa: E402
from app_session import (OUT, find, keys, log, own_session, press, service_note, shoot,  # noqa: E402
                         start_signed_in, stop_all, wait_for)

NOTE_ID = "note-seed-investor-update-prep"
DRAFT = "Send Elif the investor update draft on Thursday"
QUOTE = "Ask Dana whether her customer quote can go in the update"
INTROS = "Ask for introductions to logistics and legal firms"
app_session.configure("action-items", NOTE_ID)


def menu_row(app, name, timeout=15.0):
    """A row of an open assignee menu (a chip of the same name reads its item as description)."""
    import pyatspi
    return wait_for("the menu row %r" % name, lambda: pyatspi.findDescendant(
        app, lambda acc: acc is not None and acc.name == name and not acc.description
        and acc.getRoleName() == "push button"), timeout)


def control(app, description, name=None, prefix=None, timeout=15.0):
    """The button of the row whose item reads `description`: by its name, or a name's start."""
    import pyatspi

    def match(acc):
        if acc is None or (acc.description or "") != description:
            return False
        label = acc.name or ""
        return label == name if name is not None else label.startswith(prefix)

    return wait_for("%r of %r" % (name or prefix, description),
                    lambda: pyatspi.findDescendant(app, match), timeout)


def showing(app, description):
    """Whether a row of that item stands in the list."""
    import pyatspi
    return pyatspi.findDescendant(
        app, lambda acc: acc is not None and (acc.description or "") == description) is not None


def day_title(created_at):
    """The list's title of a day more than a week before today: "Sat, Nov 28" (and the year
    when it is not this one), in the local time zone as the application reads it."""
    import datetime
    day = datetime.datetime.fromisoformat(created_at.replace("Z", "+00:00")).astimezone()
    title = day.strftime("%a, %b ") + str(day.day)
    if day.year != datetime.datetime.now().year:
        title += day.strftime(", %Y")
    return title


def item(token, item_id):
    return next(i for i in service_note(token)["actionItems"] if i["id"] == item_id)


def main():
    app = start_signed_in()
    token = own_session()

    keys("ctrl+2")
    find(app, "Action Items", "heading", 20)
    control(app, "Assignee filter", name="Everyone")
    shoot("01-list")

    # "/" goes to the search; the meeting's title finds its items. Tab leaves the field, so that
    # Ctrl+Z below is the hub's and not the field's own.
    keys("slash")
    app_session.type_into(find(app, "Search", "text"), "investor")
    control(app, DRAFT, name="Mark task as completed")
    # The one day left is the pinned header's, named as the list names a day over a week ago.
    find(app, day_title(service_note(token)["createdAt"]), "heading", 10)
    keys("Tab")

    # Tick an item: the toast says so, and the service holds it once the settle has passed.
    press(control(app, DRAFT, name="Mark task as completed"))
    find(app, "Marked done", timeout=10)
    wait_for("the tick on the service", lambda: item(token, "hub-investor-draft")["done"], 15)
    assert item(token, "hub-investor-draft")["status"] == "done"
    shoot("02-toast")

    # Ctrl+Z outside any text field takes it back.
    keys("ctrl+z")
    find(app, "Undone — marked done", timeout=10)
    wait_for("the undo on the service", lambda: not item(token, "hub-investor-draft")["done"], 15)
    assert item(token, "hub-investor-draft")["status"] == "todo"

    # Assign the blank-owner item to a speaker of the meeting from the row's picker.
    press(control(app, QUOTE, name="Assign"))
    row = menu_row(app, "Elif Demir")
    menu_row(app, "You")
    shoot("03-assignee-menu")
    press(row)
    find(app, "Assigned to Elif Demir", timeout=10)
    wait_for("the owner on the service",
             lambda: item(token, "hub-investor-quote").get("ownerLabel") == "Elif Demir", 15)

    # Filter the list by that person: her items stay, the user's go.
    press(control(app, "Assignee filter", name="Everyone"))
    menu_row(app, "Unassigned")
    time.sleep(0.3)
    shoot("04-filter-menu")
    press(menu_row(app, "Elif Demir"))
    control(app, "Assignee filter", name="Elif Demir")
    wait_for("the user's item to leave the list", lambda: not showing(app, DRAFT), 10)
    control(app, QUOTE, name="Elif Demir")
    control(app, INTROS, name="Elif Demir")

    # Play the moment of an item: the dock comes up and the clock runs from that moment.
    press(control(app, INTROS, prefix="Play recording from "))
    find(app, "Close player", "push button", 10)
    find(app, "Pause", "push button", 30)
    slider = find(app, "Playback position", "slider")
    start = slider.description
    wait_for("the clock to run", lambda: find(app, "Playback position", "slider").description
             != start, 30)
    elapsed = find(app, "Playback position", "slider").description.split(" of ")[0]
    minutes, seconds = elapsed.split(":")[-2:]
    assert 11 * 60 <= int(minutes) * 60 + int(seconds) < 13 * 60, elapsed
    shoot("05-dock")
    press(find(app, "Close player", "push button"))
    wait_for("the dock to close", lambda: not find_quick(app, "Close player"), 10)

    log("passed; screenshots in " + OUT)


def find_quick(app, name):
    import pyatspi
    return pyatspi.findDescendant(app, lambda acc: acc is not None and acc.name == name)


try:
    main()
finally:
    stop_all()
