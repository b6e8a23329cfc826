#!/usr/bin/python3
"""End to end: plan cards in the Act thread of the real application against the development
service, whose accounts start with a read-write Linear, a read-only Jira and a Slack that must
be signed in again (--act-tools), and no calendar account.

In Act mode of the Ask tab, sends one message for each kind of plan and sees its card: the Slack
plan asks to reconnect and is cancelled (the service records it cancelled); the invitation asks
for a calendar; the note waits; the tasks are edited (an owner from Linear's directory, a due date
from the calendar grid, a priority) and approved, and the service carries out exactly the edited
tasks; the done summary shows its result links; a second execution is refused as not pending;
the e-mail is approved, and the mailto link reaches the stub mail handler registered in the
test's own XDG folders. A screenshot of each card state goes to <out>.

    act_plans_e2e.py <build dir> <devservice binary> <out dir>
"""
import os
import re
import sys
import time
import urllib.error
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_session  # noqa: E402
import commands  # noqa: E402
import pyatspi  # noqa: E402
from app_session import (BUILD, click, fail, keys, log, own_session, press,  # noqa: E402
                         service_call, shoot, start_signed_in, stop_all, type_text, wait_for)

app_session.configure("act-plans")

TOKEN = []


def token():
    if not TOKEN:
        TOKEN.append(own_session())
    return TOKEN[0]


def showing(app, name, role=None, prefix=False, root=None):
    def matches(a):
        if a is None or not a.getState().contains(pyatspi.STATE_SHOWING):
            return False
        if role is not None and a.getRoleName() != role:
            return False
        return (a.name or "").startswith(name) if prefix else a.name == name
    return pyatspi.findAllDescendants(root or app, matches)


def shown(app, name, role=None, prefix=False, root=None, timeout=15.0):
    found = wait_for("shown %r (%s)" % (name, role or "any"),
                     lambda: showing(app, name, role, prefix, root), timeout)
    return found[0]


def enabled(accessible):
    return accessible.getState().contains(pyatspi.STATE_ENABLED)


def leftmost(app, name):
    """The sidebar's entry: other buttons may have the same name."""
    def pick():
        found = [a for a in showing(app, name) if a.getRoleName() != "label"]
        return min(found, key=lambda a: a.queryComponent().getExtents(0)[0]) if found else None
    return wait_for(name, pick)


def register_handlers():
    """The build and the stand-in browser as app_session installs them, and a stub mail app for
    mailto links beside them. Returns the application's environment, the browser's folder and the
    file where the mail app writes each address it is given."""
    home = os.environ["HOME"]
    record = os.path.join(home, "mailto-opened.txt")
    stub = os.path.join(home, "stub-mail-app")
    with open(stub, "w") as script:
        script.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % record)
    os.chmod(stub, 0o755)
    environment, browser_dir = app_session.install_with_browser(
        [("vesko-e2e-mail.desktop", "Stub mail app", stub, ("mailto",))])
    return environment, browser_dir, record


def plan_message(title):
    """The assistant's message of the plan with this title, as the service keeps it."""
    page = service_call("GET", "/api/agent/thread?limit=200", token=token())
    found = [m for m in page.get("messages", [])
             if ((m.get("turn") or {}).get("plan") or {}).get("title") == title]
    return found[-1] if found else None


def ask_for(app, text, title):
    """Sends a message and returns the card of the plan it brings."""
    field = shown(app, "Message Vesko", "text")
    click(field)
    type_text(text)
    keys("Return")
    card = wait_for("the card of " + title,
                    lambda: pyatspi.findDescendant(
                        app, lambda a: a is not None and a.name == "Vesko\u2019s plan: " + title),
                    20)
    wait_for("the plan on the service", lambda: plan_message(title))
    # The card grows its row after the reply came: bring the end of the thread into view.
    x, y, w, h = field.queryComponent().getExtents(0)
    commands.run(["xdotool", "mousemove", str(x + w // 2), str(y - 150),
                  "click", "--repeat", "20", "--delay", "20", "5"], check=True)
    time.sleep(0.3)
    return card


def main():
    environment, browser_dir, mail_record = register_handlers()
    app = start_signed_in(environment, ("--act-tools", "--agent-delay-ms", "120"))

    press(leftmost(app, "Ask Vesko"))
    press(shown(app, "Act"))
    shown(app, "Message Vesko", "text", timeout=20)

    # Slack: the workspace must be signed in again, so there is no approve button; cancel it.
    card = ask_for(app, "Post the beta date on Slack", "Post to Slack")
    shown(app, "Reconnect Slack", None, prefix=True, root=card)
    if showing(app, "Post to Slack", "push button", root=card):
        fail("a Slack plan that needs signing in again offers to post")
    shoot("01-slack-reconnect")
    press(shown(app, "Cancel", "push button", root=card))
    shown(app, "Cancelled. Nothing was sent or saved.", root=card)
    wait_for("the cancellation on the service",
             lambda: plan_message("Post to Slack").get("planState") == "cancelled")
    shoot("02-slack-cancelled")

    # An invitation with no calendar account: the card offers the configured providers.
    card = ask_for(app, "Send an invite for a follow-up meeting", "Book a follow-up")
    shown(app, "Connect Google Calendar", None, prefix=True, root=card)
    if showing(app, "Book meeting", "push button", root=card):
        fail("an invitation without a calendar offers to book")
    shoot("03-invite-connect")
    # Connected from the card through the browser's consent page and the app's callback, the
    # calendar lets the invitation be booked.
    press(shown(app, "Connect Google Calendar", None, prefix=True, root=card))
    wait_for("the browser to open the consent page",
             lambda: os.path.exists(os.path.join(browser_dir, "page-1")))
    with open(os.path.join(browser_dir, "go-1"), "w") as gate:
        gate.write("allow")
    wait_for("a calendar account on the service", lambda: service_call(
        "GET", "/api/integrations", token=token()).get("accounts"), 30)
    press(shown(app, "Book meeting", "push button", root=card, timeout=30))
    message = wait_for("the invitation booked", lambda: (
        m := plan_message("Book a follow-up")) and m.get("planState") == "done" and m, 20)
    shown(app, "Join", None, timeout=10)
    shown(app, message["doneInfo"]["confirmation"], None, timeout=10)
    shoot("04-invite-booked")

    # A note waits for its approval.
    card = ask_for(app, "Save a note of the decisions", "Save a note")
    shown(app, "Save to Notes", "push button", root=card)
    shoot("05-note-pending")

    # Tasks in Linear: an owner from its directory, a due date, a priority; then create them.
    card = ask_for(app, "Create tasks from the sync", "Create tasks")
    press(shown(app, "Edit", "push button", root=card))
    shown(app, "Done editing", "push button", root=card)
    owner = wait_for("the owner picker with the directory",
                     lambda: [a for a in showing(app, "Owner", root=card) if enabled(a)])
    press(owner[0])

    # A click on a menu still moving into place on a loaded machine may miss: each choice is
    # awaited where it lands, the picker's current value, and clicked again while the menu shows.
    def picked(picker, choice):
        def landed():
            if (picker.description or "") == choice:
                return True
            items = showing(app, choice)
            if items:
                click(items[0])
            return (picker.description or "") == choice
        wait_for("the %s %s picked" % (picker.name, choice), landed, 15)
    picked(owner[0], "Grace Hopper")
    press(shown(app, "Add due date", "push button", root=card))
    press(shown(app, "Due date", root=card))
    day = wait_for("a day of the month", lambda: [
        a for a in showing(app, "", prefix=True)
        if re.fullmatch(r"\d{4}-\d{2}-28", a.name or "") and enabled(a)])[0]
    due = day.name
    click(day)
    wait_for("the date popover to close",
             lambda: not [a for a in showing(app, "", prefix=True)
                          if re.fullmatch(r"\d{4}-\d{2}-\d{2}", a.name or "")])
    priority = showing(app, "Priority", root=card)[0]
    press(priority)
    picked(priority, "Urgent")
    shoot("06-tasks-editing")
    approve = shown(app, "Create 2 ", "push button", prefix=True, root=card)
    press(approve)

    message = wait_for("the tasks carried out", lambda: (
        m := plan_message("Create tasks")) and m.get("planState") == "done" and m, 20)
    items = message["turn"]["plan"]["output"]["items"]
    first = items[0]
    if (first.get("assignee") or {}).get("name") != "Grace Hopper":
        fail("the first task went out with the owner %r" % first.get("assignee"))
    if first.get("dueDate") != due or first.get("priority") != "urgent":
        fail("the first task went out due %r with priority %r (picked %s, urgent)"
             % (first.get("dueDate"), first.get("priority"), due))
    if len(items) != 2 or items[1].get("assignee") or items[1].get("dueDate"):
        fail("the untouched task changed: %r" % items[1:])

    # The done summary with the service's result links.
    links = message["doneInfo"].get("links") or []
    if len(links) < 2:
        fail("the service returned no link for each task: %r" % message["doneInfo"])
    for link in links:
        shown(app, link["label"], None, timeout=10)
    shown(app, message["doneInfo"]["confirmation"], None, timeout=10)
    shoot("07-tasks-done")

    # A plan is carried out once.
    try:
        service_call("POST", "/api/agent/messages/%s/execute" % message["id"],
                     {"output": message["turn"]["plan"]["output"]}, token=token())
        fail("a second execution was accepted")
    except urllib.error.HTTPError as refused:
        body = refused.read().decode()
        if refused.code != 409 or "not_pending" not in body:
            fail("a second execution answered %d %s" % (refused.code, body))

    # The e-mail goes to the mail app as a mailto link.
    card = ask_for(app, "Draft an email to Ada about the numbers", "Follow-up e-mail")
    shoot("08-email-pending")
    press(shown(app, "Open in Mail", "push button", root=card))
    opened = wait_for("the mail app", lambda: os.path.exists(mail_record)
                      and open(mail_record).read().strip(), 15)
    link = urllib.parse.urlsplit(opened.splitlines()[-1])
    query = urllib.parse.parse_qs(link.query)
    if link.scheme != "mailto" or link.path != "ada@example.com" \
            or query.get("subject") != ["Follow-up from our sync"] \
            or "the numbers by Friday" not in query.get("body", [""])[0]:
        fail("the mail app was given %r" % opened)
    wait_for("the e-mail plan done on the service",
             lambda: plan_message("Follow-up e-mail").get("planState") == "done")
    shoot("09-email-done")
    log("passed")


if __name__ == "__main__":
    try:
        main()
    finally:
        stop_all()
