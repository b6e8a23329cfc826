#!/usr/bin/python3
"""End to end: the Ask tab, in the real application against the development service.

Signs in, opens the Ask tab, opens each filter dropdown and picks a range, sends a suggested
question and watches the answer think, stream and settle, copies it (read back from the X
clipboard), opens the history of saved chats, renames one and deletes another (both read back
from the service), switches to Act and back, and shoots each screen in the light and the dark
appearance into <out>.

    ask_tab_e2e.py <build dir> <devservice binary> <out dir>
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_session  # noqa: E402
import commands  # noqa: E402
from app_session import (click, fail, find, keys, log, own_session, press, service_call,  # noqa: E402
                         shoot, start_signed_in, stop_all, type_text, wait_for)

app_session.configure("ask-tab")

SUGGESTION = "List out my action items from the past week"


def all_named(app, name, role=None, prefix=False):
    import pyatspi

    def matches(a):
        if a is None or not a.getState().contains(pyatspi.STATE_SHOWING):
            return False
        if role is not None and a.getRoleName() != role:
            return False
        return (a.name or "").startswith(name) if prefix else a.name == name
    return pyatspi.findAllDescendants(app, matches)


def leftmost(app, name):
    """The sidebar's entry: the welcome view's send button has the same name."""
    def pick():
        found = [a for a in all_named(app, name) if a.getRoleName() != "label"]
        return min(found, key=lambda a: a.queryComponent().getExtents(0)[0]) if found else None
    return wait_for(name, pick)


def clipboard():
    return commands.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                        text=True).stdout


TOKEN = []


def saved_titles():
    if not TOKEN:
        TOKEN.append(own_session())
    listed = service_call("GET", "/api/conversations?limit=200", token=TOKEN[0])
    return [c.get("title") for c in listed.get("conversations", [])]


def switch_theme(app, choice):
    keys("ctrl+comma")
    find(app, "Settings", "dialog")
    press(find(app, "Preferences", "push button"))
    press(find(app, choice, "push button"))
    time.sleep(0.4)
    keys("Escape")
    wait_for("the settings to close", lambda: not all_named(app, "Settings", "dialog"))


def main():
    app = start_signed_in()

    press(leftmost(app, "Ask Vesko"))
    greeting = wait_for("the greeting",
                        lambda: all_named(app, "! How can I help today?", "heading", True)
                        or [a for a in all_named(app, "Hi ", "heading", True)
                            if a.name.endswith("! How can I help today?")])
    log("greeting: %s" % greeting[0].name)
    shoot("01-welcome-light")

    # The filters: each dropdown opens below its chip; a date closes its dropdown.
    press(find(app, "Last 30 days", "push button"))
    find(app, "Last 90 days")
    shoot("02-date-dropdown")
    press(find(app, "Last 90 days"))
    find(app, "Last 90 days", "push button")
    press(find(app, "All Meetings", "push button"))
    wait_for("the meetings dropdown", lambda: len(all_named(app, "All Meetings")) >= 2)
    shoot("03-meetings-dropdown")
    keys("Escape")
    press(find(app, "Participant", "push button"))
    find(app, "Any Participant")
    find(app, "You")
    shoot("04-participants-dropdown")
    keys("Escape")
    wait_for("the dropdown to close", lambda: not all_named(app, "Any Participant"))

    # A suggestion: the answer thinks, streams and settles with its actions.
    press(find(app, SUGGESTION, "push button"))
    find(app, "Ask a follow-up", "text", 20)
    shoot("05-asked")
    # The turn's actions are in the tree while it streams, hidden until it settles.
    copy = wait_for("the settled answer's Copy",
                    lambda: all_named(app, "Copy response", "push button"), 40)
    find(app, "Querying across: ", None, 10, exact=False)
    shoot("06-settled-light")
    press(copy[-1])
    copied = wait_for("the clipboard", lambda: clipboard().strip())
    if len(copied) < 10:
        fail("the clipboard holds %r" % copied)

    # The history: rename one saved chat, delete another; the service keeps both changes.
    press(find(app, "Chat history", "push button"))
    find(app, "Highlights from the design review", None, 20)
    shoot("07-history-light")
    press(find(app, "More options for \u201cHighlights from the design review\u201d", "push button"))
    press(find(app, "Rename", "push button"))
    field = find(app, "Chat name", "text")
    click(field)
    keys("ctrl+a")
    type_text("Design review notes")
    keys("Return")
    wait_for("the new title on the service", lambda: "Design review notes" in saved_titles())
    press(find(app, "More options for \u201cRoadmap questions\u201d", "push button"))
    press(find(app, "Delete", "push button"))
    wait_for("the chat gone from the service", lambda: "Roadmap questions" not in saved_titles())
    wait_for("the row gone", lambda: not all_named(app, "Roadmap questions"))
    press(find(app, "Close history", "push button"))
    wait_for("the history to close", lambda: not all_named(app, "Close history"))

    # Act and back.
    press(find(app, "Act", None, 10))
    find(app, "Message Vesko", "text", 20)
    shoot("08-act-light")
    press(find(app, "Ask", None, 10))
    find(app, "Ask a follow-up", "text", 20)

    # The same screens in the dark.
    switch_theme(app, "Dark theme")
    shoot("09-chat-dark")
    press(find(app, "Chat history", "push button"))
    find(app, "Design review notes", None, 20)
    shoot("10-history-dark")
    keys("Escape")
    wait_for("the history to close", lambda: not all_named(app, "Close history"))
    press(find(app, "New Chat", "push button"))
    wait_for("the welcome view", lambda: all_named(app, SUGGESTION, "push button"))
    shoot("11-welcome-dark")
    log("passed")


if __name__ == "__main__":
    try:
        main()
    finally:
        stop_all()
