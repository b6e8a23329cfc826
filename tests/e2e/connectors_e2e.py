#!/usr/bin/python3
"""End to end: the Connectors page of the settings in the real application against the
development service, whose accounts start with one connection of every kind
(tools/devservice/fixtures/connectors.json).

Opens the settings with Ctrl+, and then Connectors; searches; makes GitHub the tasks default,
limits it to reading, picks and clears Slack's default channel, disconnects a calendar after
confirming, sees a failing change's toast, and connects Linear again through a stand-in browser
and the installed callback forwarder. Every change is read back from the service with the test's
own session. Screenshots of both tabs wide and narrow, the confirm form and the failure toast go
to <out>.

    connectors_e2e.py <build dir> <devservice binary> <out dir>
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_session  # noqa: E402
import commands  # noqa: E402
from app_session import (BUILD, OUT, click, fail, find, keys, log, own_session, press,  # noqa: E402
                         service_call, shoot, start_signed_in, stop_all, type_text, wait_for)

app_session.configure("connectors")
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "..", "tools", "devservice", "fixtures", "connectors.json")



def shown(app, name, role=None, timeout=15.0):
    """The element a user sees: a search hides cards, which stay in the tree."""
    import pyatspi

    def match(acc):
        if acc is None or (role and acc.getRoleName() != role) or acc.name != name:
            return False
        return acc.getState().contains(pyatspi.STATE_SHOWING)

    return app_session.wait_for("shown %r (%s)" % (name, role or "any"),
                                lambda: pyatspi.findDescendant(app, match), timeout)


def connections(token):
    return service_call("GET", "/api/integrations", token=token)


def tool(token, tool_id):
    return next((t for t in connections(token)["tools"] if t["id"] == tool_id), None)


def search(app, text):
    import pyatspi
    field = wait_for("the search field", lambda: pyatspi.findDescendant(
        app, lambda a: a is not None and a.getRoleName() == "text"
        and a.name in ("Search connectors", "Search connected apps")))
    click(field)
    keys("ctrl+a", "BackSpace")
    if text:
        type_text(text)


def choose(app, combo_name, entry):
    click(shown(app, combo_name, "combo box"))
    time.sleep(0.4)
    click(shown(app, entry, None, 5))


def window_size(width, height):
    commands.run(["xdotool", "windowsize", "--sync", app_session.window_id, str(width), str(height)],
                 check=False)
    time.sleep(0.8)


def main():
    environment, browser_dir = app_session.install_with_browser()
    app = start_signed_in(environment, ("--connectors-fixture", FIXTURE))
    token = own_session()

    keys("ctrl+comma")
    find(app, "Settings", "dialog")
    press(shown(app, "Connectors", "push button"))
    find(app, "Connectors", "heading")
    find(app, "Calendar and email", "heading")
    shoot("01-browse-wide")
    window_size(760, 840)
    shoot("02-browse-narrow")
    window_size(1320, 840)

    # The Connected tab counts every connection of the fixture.
    press(shown(app, "Connected, 11", "push button"))
    find(app, "Search connected apps", "text")
    find(app, "Update Vesko to manage one of these apps.", None)
    shoot("03-connected-wide")
    window_size(760, 840)
    shoot("04-connected-narrow")
    window_size(1320, 840)

    # Search: only GitHub's card is left, and its button makes it the tasks default.
    search(app, "github")
    find(app, "1 result", "status bar")
    find(app, "1 of 11", None)
    press(shown(app, "Use for tasks", "push button"))
    wait_for("GitHub as the tasks default on the service", lambda: tool(token, "tool-github")["isDefault"])
    find(app, "Vesko will create tasks in GitHub", None, 10)
    if tool(token, "tool-linear")["isDefault"]:
        fail("Linear is still the tasks default")

    # Read only: the service's copy changes, and the target picker goes.
    choose(app, "What Vesko can do in vesko", "Read only")
    wait_for("GitHub read only on the service", lambda: tool(token, "tool-github")["access"] == "read_only")
    find(app, "Vesko will only read GitHub", None, 10)

    # Slack's default channel: picked, then cleared.
    search(app, "hq")
    choose(app, "Default channel", "#random")
    wait_for("#random on the service",
             lambda: (tool(token, "tool-slack")["defaultTarget"] or {}).get("id") == "C0RANDOM")
    find(app, "Vesko will use #random by default", None, 10)
    time.sleep(2.7)
    choose(app, "Default channel", "Ask each time")
    wait_for("no default channel on the service", lambda: tool(token, "tool-slack")["defaultTarget"] is None)
    find(app, "Default cleared", None, 10)

    # Disconnecting a calendar asks first.
    search(app, "personal")
    press(shown(app, "Disconnect alex.personal@vesko.local", "push button"))
    confirm = find(app, "Confirm disconnect alex.personal@vesko.local", "push button")
    shoot("05-confirm")
    press(confirm)
    wait_for("the calendar gone from the service", lambda: all(
        a["id"] != "acc-personal" for a in connections(token)["accounts"]))
    find(app, "Calendar disconnected", None, 10)

    # A change the service refuses: the toast says so and the card stays as it was.
    search(app, "jira")
    press(shown(app, "Use for tasks", "push button"))
    find(app, "Couldn\u2019t change that. Try again.", None, 10)
    shoot("06-failure-toast")
    if tool(token, "tool-jira")["isDefault"]:
        fail("the refused change landed")

    # Connecting Linear again through the browser: its consent page, Allow, the callback.
    search(app, "")
    press(shown(app, "Browse", "push button"))
    press(shown(app, "Add workspace Linear", "push button"))
    wait_for("the browser to open the consent page",
             lambda: os.path.exists(os.path.join(browser_dir, "page-1")))
    with open(os.path.join(browser_dir, "go-1"), "w") as gate:
        gate.write("allow")
    find(app, "Linear connected", None, 30)
    linear = [t for t in connections(token)["tools"] if t["provider"] == "linear"]
    if len(linear) != 1 or linear[0]["workspace"]["name"] != "Vesko Dev":
        fail("the service holds %r" % linear)
    log("passed; screenshots in " + OUT)


try:
    main()
finally:
    stop_all()
