#!/usr/bin/python3
"""End to end: the Ask drawer beside a note, in the real application against the development
service.

Signs in, opens a seeded note and the drawer, types a question and reads the answer as it streams
and settles, copies it (read back from the X clipboard), starts a new chat, dictates from the test
environment's sine microphone through the service's stand-in speech provider into the composer,
and chooses another note, which starts a fresh chat. A screenshot of each step is kept in <out>.

    ask_drawer_e2e.py <build dir> <devservice binary> <out dir>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_session  # noqa: E402
import commands  # noqa: E402
from app_session import (click, fail, find, keys, log, press, shoot, start_signed_in,  # noqa: E402
                         stop_all, text_of, type_text, wait_for)

app_session.configure("ask")

GREETING = "Hi! Ask me anything about this note, meeting highlights, or action items."


def all_named(app, name, role=None):
    import pyatspi

    return pyatspi.findAllDescendants(app, lambda a: a is not None and a.name == name
                                      and (role is None or a.getRoleName() == role)
                                      and a.getState().contains(pyatspi.STATE_SHOWING))


def answer_text(app):
    """The text of the drawer's answer on screen, if there is one."""
    import pyatspi

    found = pyatspi.findAllDescendants(
        app, lambda a: a is not None and a.getRoleName() == "label"
        and (a.name or "").startswith("What the notes say"))
    return found[0].name if found else None


def open_note(app, query, title):
    """Opens a note through the search palette, as a user who knows its name would."""
    press(find(app, "Search notes", "push button"))
    app_session.type_into(find(app, "Search notes", "text"), query)
    find(app, title, "list item")
    keys("Return")
    wait_for("the note %r to open" % title,
             lambda: text_of(find(app, "Note title", "text")) == title)


def drawer_button(app):
    """The note's own "Ask Vesko" button, at the right of its top bar: the sidebar's entry of the
    Ask tab has the same name."""
    def rightmost():
        buttons = [b for b in all_named(app, "Ask Vesko")
                   if b.getRoleName() in ("push button", "toggle button", "check box")]
        return max(buttons, key=lambda b: b.queryComponent().getExtents(0)[0]) if buttons else None
    return wait_for("the note's Ask Vesko button", rightmost)


def clipboard():
    return commands.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                        text=True).stdout


def main():
    app = start_signed_in()

    # Open a note and the drawer beside it.
    open_note(app, "release", "Release checklist")
    press(drawer_button(app))
    find(app, "Ask Vesko AI Assistant", None, 10)
    find(app, "Context: Release checklist")
    find(app, GREETING)
    shoot("01-drawer-open")

    # Ask: the answer streams in, then settles with its buttons.
    field = find(app, "Ask a question about this note", "text")
    click(field)
    type_text("What was decided?")
    keys("Return")
    find(app, "What was decided?")
    first = wait_for("the answer to start", lambda: answer_text(app), 20)
    shoot("02-streaming")
    settled = wait_for("the answer to settle", lambda: (
        (text := answer_text(app)) and "In short:" in text and all_named(app, "Copy response")
        and text), 30)
    # On a busy machine the whole short answer can arrive before the first read: the growth
    # itself is shown by the views' own tests; here only an answer that shrank is wrong.
    if len(settled) < len(first):
        fail("the answer shrank while it streamed (%d then %d characters)"
             % (len(first), len(settled)))
    if "**" in settled or "## " in settled:
        fail("the answer shows its Markdown marks: %r" % settled[:200])
    shoot("03-settled")

    # Copy it: the clipboard holds the answer as the service wrote it.
    press(all_named(app, "Copy response", "push button")[0])
    copied = wait_for("the clipboard", lambda: (c := clipboard()).startswith("## What") and c)
    if "Release checklist" not in copied or "**" not in copied:
        fail("the clipboard holds %r" % copied[:200])
    shoot("04-copied")

    # A new chat: the greeting is back and the answer gone.
    press(find(app, "New Chat", "push button"))
    find(app, GREETING)
    wait_for("the answer to go", lambda: answer_text(app) is None)

    # Dictate into the composer, then keep the words.
    press(find(app, "Start voice dictation", "push button"))
    find(app, "Finish dictation", "push button", 20)
    shoot("05-dictating")
    field = find(app, "Ask a question about this note", "text")
    wait_for("dictated words in the composer",
             lambda: "dictated" in text_of(field), 30)
    press(find(app, "Finish dictation", "push button"))
    find(app, "Start voice dictation", "push button", 20)
    dictated = text_of(field)
    if not dictated.startswith("This is dictated"):
        fail("the composer holds %r" % dictated)
    shoot("06-dictated")

    # Another note: a fresh chat about it.
    open_note(app, "standup", "Engineering standup")
    find(app, "Context: Engineering standup")
    find(app, GREETING)
    if all_named(app, "What was decided?"):
        fail("the old chat is still shown")
    shoot("07-another-note")

    press(find(app, "Close Ask Vesko", "push button"))
    app_session.wait_for("the drawer to close",
                         lambda: not all_named(app, "Ask Vesko AI Assistant"), 10)
    log("passed")


if __name__ == "__main__":
    try:
        main()
    finally:
        stop_all()
