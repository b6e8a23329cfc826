#!/usr/bin/python3
"""End to end: an open note left for every other tab and back, then an Ask answer in the drawer.

Signs in, opens a seeded note and types into its editor until the edit is on the service, then
goes to each other tab and back, by the sidebar and by the shortcut, each time with an edit just
typed: the editor page hands its last edit over while its view goes. Then the drawer beside the
note receives an answer with headings, bold, italics and code, so that faces are drawn for the
first time while text is on screen. The application must be alive after every step, and each
edit must be on the service.

    tab_tour_e2e.py <build dir> <devservice binary> <out dir>
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_session  # noqa: E402
import commands  # noqa: E402
from app_session import (assert_alive, click, fail, find, keys, log, own_session, press,  # noqa: E402
                         service_note, shoot, showing, start_signed_in, stop_all, text_of,
                         type_text, wait_for)

NOTE_ID = "note-seed-markdown-content"
app_session.configure("tour", NOTE_ID)


def sidebar(app, name):
    """The sidebar's entry: the leftmost control of that name (the note's own "Ask Vesko"
    button and the Ask tab's send button share names with entries)."""
    def pick():
        found = [a for a in showing(app, name) if a.getRoleName() != "label"]
        return min(found, key=lambda a: a.queryComponent().getExtents(0)[0]) if found else None
    return wait_for("the sidebar's %r" % name, pick)


def open_note(app, title):
    press(find(app, "Search notes", "push button"))
    app_session.type_into(find(app, "Search notes", "text"), title.lower())
    find(app, title, "list item")
    keys("Return")
    wait_for("the note %r to open" % title,
             lambda: text_of(find(app, "Note title", "text")) == title)


def note_shown(app, title):
    """Back on Notes: the note is shown again, or opened again when the list forgot it."""
    try:
        field = find(app, "Note title", "text", 10)
        if text_of(field) == title:
            return
    except SystemExit:
        pass
    open_note(app, title)


def edit(app, token, marker):
    """Types `marker` at the end of the note's text, retrying the click until the page takes
    it, and waits until the service holds it."""
    title = find(app, "Note title", "text")
    deadline = time.time() + 40
    while time.time() < deadline:
        x, y, w, h = title.queryComponent().getExtents(0)
        commands.run(["xdotool", "mousemove", str(x + 60), str(y + h + 28 + 65), "click", "1"],
                     check=True)
        keys("ctrl+End")
        type_text(" " + marker)
        end = time.time() + 5
        while time.time() < end:
            if marker in (service_note(token).get("content") or ""):
                return
            time.sleep(0.2)
    fail("the edit %r never reached the service" % marker)


def main():
    app = start_signed_in()
    token = own_session()
    open_note(app, "Release checklist")

    def leave_for(step, go, arrived):
        edit(app, token, "tour-%s" % step)
        go()
        arrived()
        time.sleep(1.5)  # whatever the page still answers arrives meanwhile
        assert_alive("going %s with a fresh edit" % step)
        shoot("%s" % step)

    hub = lambda: find(app, "Action Items", "heading", 20)  # noqa: E731
    ask = lambda: wait_for("the Ask tab's greeting", lambda: showing(  # noqa: E731
        app, "How can I help today?", "heading") or [
        a for a in showing(app, "Hi ", "heading", True) if a.name.endswith("How can I help today?")])
    notes = lambda: note_shown(app, "Release checklist")  # noqa: E731

    leave_for("01-to-hub-by-click", lambda: press(sidebar(app, "Action Items")), hub)
    keys("ctrl+1")
    notes()
    leave_for("02-to-hub-by-shortcut", lambda: keys("ctrl+2"), hub)
    press(sidebar(app, "Notes"))
    notes()
    leave_for("03-to-ask-by-click", lambda: press(sidebar(app, "Ask Vesko")), ask)
    keys("ctrl+1")
    notes()
    leave_for("04-to-ask-by-shortcut", lambda: keys("ctrl+3"), ask)
    press(sidebar(app, "Notes"))
    notes()
    assert_alive("coming back to the note")

    # Every edit typed before leaving is on the service.
    content = service_note(token).get("content") or ""
    for step in ("01-to-hub-by-click", "02-to-hub-by-shortcut", "03-to-ask-by-click",
                 "04-to-ask-by-shortcut"):
        if "tour-" + step not in content:
            fail("the edit typed before %s is not on the service: %r" % (step, content[-300:]))

    # The drawer: an answer with a heading, bold, italics (the question is quoted in italics)
    # and code (the note's action item names a command) streams in and settles.
    def drawer_button():
        # The sidebar's entry is always there; the note's own button is the other, rightmost one.
        buttons = [b for b in showing(app, "Ask Vesko") if b.getRoleName() != "label"]
        if len(buttons) < 2:
            return None
        return max(buttons, key=lambda b: b.queryComponent().getExtents(0)[0])
    press(wait_for("the note's Ask Vesko button", drawer_button))
    field = find(app, "Ask a question about this note", "text", 15)
    click(field)
    type_text("What was decided?")
    keys("Return")
    settled = wait_for("the answer to settle", lambda: [
        a for a in showing(app, "What the notes say", "label", True)
        if "In short:" in a.name and showing(app, "Copy response")], 40)[0].name
    if "**" in settled or "`" in settled or "scripts/test" not in settled:
        fail("the answer shows its Markdown marks, or lacks its code: %r" % settled[:300])
    time.sleep(1)
    assert_alive("the drawer's answer")
    shoot("05-drawer-answer")
    log("passed")


if __name__ == "__main__":
    try:
        main()
    finally:
        stop_all()
