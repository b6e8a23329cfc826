#!/usr/bin/python3
"""End to end: the template gallery and the share modal of the real application against the
development service.

Signs in, opens a note and, through the accessibility tree, the keyboard and the pointer: opens the
gallery from the summary tab's menu, searches, rewrites the tab with a template and checks the
regeneration on the service; adds a tab from the "+" button; chooses the template for new
recordings from the new-note modal's gallery and checks the stored defaults; then opens Share,
invites an address typed with capitals and spaces, switches the general access twice in quick
succession, copies the link (read back from the X clipboard) and revokes the invitation after the
confirmation, each checked on the service with the test's own session. Screenshots of each step
are kept in <out>.

    gallery_share_e2e.py <build dir> <devservice binary> <out dir>
"""
import configparser
import os
import re
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_session  # noqa: E402
import commands  # noqa: E402
from app_session import (OUT, click, fail, find, keys, log, own_session,  # noqa: E402
                         service_note, shoot, start_signed_in, stop_all, type_text, wait_for)

NOTE_ID = "note-seed-weekly-product-sync"
app_session.configure("gallery", NOTE_ID)


def press(acc):
    """Presses the element. A menu entry or a button that closes its own layer goes with its
    action, and the bus may then never answer: the effect is checked by what follows."""
    from gi.repository import GLib
    try:
        app_session.press(acc)
    except GLib.GError as error:
        log("no answer to pressing %r (%s)" % (acc.name, error.message))


def gone(app, name, role):
    import pyatspi
    return not pyatspi.findDescendant(app, lambda a: a and a.name == name
                                      and a.getRoleName() == role)


def service_log():
    with open(app_session.out_path("devservice.log"), errors="replace") as f:
        return f.read()


def open_note(app):
    press(find(app, "Search notes", "push button"))
    app_session.type_into(find(app, "Search notes", "text"), "weekly product")
    find(app, "Weekly product sync", "list item")
    keys("Return")
    find(app, "Note title", "text")


def gallery(app, token):
    before = service_note(token)
    tabs = len(before.get("summaries") or [])

    # The main summary tab's menu: "Regenerate summary" opens the gallery on this tab.
    main_tab = wait_for("the summary tab", lambda: next(
        (t for t in find_all(app, "push button")
         if t.name == "Summary" and t.description == "Has a menu"), None))
    click(main_tab)
    press(find(app, "Regenerate summary", "push button"))
    find(app, "Regenerate summary", "dialog")
    shoot("01-gallery")
    # The search field takes the keyboard shortly after the gallery shows.
    app_session.type_into(find(app, "Search templates", "text"), "sprint")
    card = find(app, "Sprint Planning", "push button")
    wait_gone_name(app, "Standup", "push button")
    shoot("02-search")
    press(card)
    apply = find(app, "Rewrite this tab with this template", "push button")
    shoot("03-detail")
    press(apply)
    wait_for("the gallery to close", lambda: gone(app, "Regenerate summary", "dialog"))
    wait_for("the rewritten summary on the service",
             lambda: service_note(token).get("templateId") == "sprint-planning", 30)
    if not re.search(r"^POST /api/notes/%s/regenerate -> 200" % NOTE_ID, service_log(), re.M):
        fail("the service saw no regeneration of the note")
    shoot("04-rewritten")

    # "+" adds a tab from another template.
    press(find(app, "Generate another summary from a template", "push button"))
    find(app, "Add a summary", "dialog")
    time.sleep(0.4)
    press(find(app, "Engineering", "push button"))
    press(find(app, "Standup", "push button"))
    press(find(app, "Generate in a new tab", "push button"))
    wait_for("the added tab on the service",
             lambda: len(service_note(token).get("summaries") or []) == tabs + 1, 30)
    added = service_note(token)["summaries"][-1]
    if added.get("templateId") != "standup":
        fail("the added tab was written with %r" % added.get("templateId"))
    shoot("05-added-tab")


def find_all(root, role):
    import pyatspi
    return pyatspi.findAllDescendants(root, lambda a: a and a.getRoleName() == role)


def wait_gone_name(app, name, role):
    wait_for("%r to go" % name, lambda: gone(app, name, role))


def open_new_note(app):
    import pyatspi
    button = pyatspi.findDescendant(app, lambda a: a and a.getRoleName() == "push button"
                                    and a.name in ("Create", "Create Note", "New Note"))
    if button:
        press(button)
    else:
        keys("ctrl+n")
    find(app, "Create Note", "dialog")


def new_note_gallery(app, config_home):
    open_new_note(app)
    press(find(app, "Browse all templates", "push button"))
    find(app, "Summary templates", "dialog")
    app_session.type_into(find(app, "Search templates", "text"), "lecture")
    press(find(app, "Lecture Notes", "push button"))
    press(find(app, "Use this template", "push button"))
    wait_for("the gallery to close", lambda: gone(app, "Summary templates", "dialog"))
    find(app, "Lecture Notes", "push button")  # the chosen template's chip
    shoot("06-new-note-chip")

    def stored():
        defaults = configparser.ConfigParser(interpolation=None)
        defaults.optionxform = str
        defaults.read(os.path.join(config_home, "ai.tarnwick.app", "defaults.ini"))
        section = defaults["General"] if defaults.has_section("General") else {}
        return (section.get("createNote.templateId"), section.get("createNote.templateName"))

    wait_for("the stored template", lambda: stored() == ("lecture-notes", "Lecture Notes"))
    keys("Escape")
    wait_for("the modal to close", lambda: gone(app, "Create Note", "dialog"))


def share(app, token):
    press(find(app, "Share", "push button"))
    find(app, "Share “Weekly product sync”", "dialog")
    shoot("07-share")

    # An address typed with capitals and spaces is invited lower-cased and trimmed.
    click(find(app, "Email address to invite", "text"))
    type_text("  New.Person@Example.COM  ")
    keys("Return")
    wait_for("the invitation on the service",
             lambda: "new.person@example.com" in (service_note(token).get("invitedEmails") or []), 20)
    find(app, "new.person@example.com", "list item")
    shoot("08-invited")

    # Anyone with the link, then straight back to invited people only.
    # The access select is a menu: chosen with the pointer, as a user does.
    click(find(app, "General access", "push button"))
    time.sleep(0.5)
    click(find(app, "Anyone with the link", "menu item"))
    time.sleep(0.3)
    click(find(app, "General access", "push button"))
    time.sleep(0.5)
    click(find(app, "Only with people shared", "menu item"))
    wait_for("both changes on the service",
             lambda: len(re.findall(r"^POST /api/notes/%s/share -> 200" % NOTE_ID,
                                    service_log(), re.M)) >= 2, 20)
    time.sleep(1)
    note = service_note(token)
    if note.get("isShared"):
        fail("the note is left public after the user chose invited people only")
    shoot("09-access")

    # Copy the link: the X clipboard holds it.
    press(find(app, "Copy link", "push button"))
    link = wait_for("the clipboard", lambda: commands.run(
        ["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True).stdout)
    token_part = service_note(token).get("shareToken") or NOTE_ID
    if not link.endswith("/shared/notes/" + token_part):
        fail("the clipboard holds %r" % link)
    find(app, "Copied link", "push button")
    shoot("10-copied")

    # Revoke after the confirmation.
    row = find(app, "new.person@example.com", "list item")
    role_button = next(a for a in find_all(row, "push button")
                       if a.name.startswith("Can view"))
    press(role_button)
    press(find(app, "Revoke access", "push button"))
    find(app, "Revoke access?", "dialog")
    shoot("11-confirm-revoke")
    confirm = next(a for a in find_all(find(app, "Revoke access?", "dialog"), "push button")
                   if a.name == "Revoke access")
    press(confirm)
    wait_for("the revocation on the service",
             lambda: "new.person@example.com" not in (service_note(token).get("invitedEmails") or []),
             20)
    shoot("12-revoked")
    keys("Escape")
    wait_for("the share modal to close", lambda: gone(app, "Share “Weekly product sync”", "dialog"))


def main():
    home = os.path.join(OUT, "gallery-home")
    # A fresh account each run: a note cached by an earlier run would show its rewritten tabs.
    shutil.rmtree(home, ignore_errors=True)
    config_home = os.path.join(home, "config")
    os.makedirs(home, exist_ok=True)
    app = start_signed_in({"XDG_CONFIG_HOME": config_home,
                           "XDG_DATA_HOME": os.path.join(home, "data"),
                           "XDG_CACHE_HOME": os.path.join(home, "cache")})
    token = own_session()
    open_note(app)
    gallery(app, token)
    new_note_gallery(app, config_home)
    share(app, token)
    log("passed; screenshots in " + OUT)


try:
    main()
finally:
    stop_all()
