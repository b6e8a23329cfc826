#!/usr/bin/python3
"""End to end: the notes reader of the real application against the development service.

Builds (or reuses) the application whose Info.json names the service at 127.0.0.1:<port>, starts
the service and the application on the test's X display with the accessibility bus, signs in,
then through the accessibility tree and the keyboard: searches and opens a note, renames it,
edits its summary, picks the "7D" filter, copies the note and exports it through the save panel.
It checks the service's copy of the note (read with the test's own session), the clipboard and the
exported file; a screenshot of each screen is kept in <out>.

    notes_reader_e2e.py <build dir> <devservice binary> <out dir>
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_session  # noqa: E402
import commands  # noqa: E402
from app_session import (OUT, click, fail, find, keys, log, own_session, press,  # noqa: E402
                         service_note, shoot, start_signed_in, stop_all, text_of, type_text,
                         wait_for)

NOTE_ID = "note-seed-markdown-content"
app_session.configure("notes", NOTE_ID)


def main():
    app = start_signed_in()
    shoot("01-workspace")

    # Search and open the note.
    press(find(app, "Search notes", "push button"))
    app_session.type_into(find(app, "Search notes", "text"), "release check")
    result = find(app, "Release checklist", "list item")
    shoot("02-search")
    keys("Return")
    title = find(app, "Note title", "text")
    wait_for("the note to open", lambda: text_of(title) == "Release checklist")
    shoot("03-note")

    # Rename it.
    click(title)
    keys("ctrl+a")
    type_text("Release checklist renamed")
    keys("Return")
    token = own_session()
    wait_for("the rename on the service",
             lambda: service_note(token)["title"] == "Release checklist renamed", 20)

    # Edit its summary in the editor.
    # The web view below the title: its first line stands 28 points under the title field.
    time.sleep(3)  # the page loads and takes its Markdown
    x, y, w, h = title.queryComponent().getExtents(0)
    commands.run(["xdotool", "mousemove", str(x + 60), str(y + h + 28 + 65), "click", "1"],
                 check=True)
    keys("ctrl+End")
    keys("Return")
    type_text("Edited end to end")
    wait_for("the edited summary on the service",
             lambda: "Edited end to end" in (service_note(token).get("content") or ""), 20)
    shoot("04-edited")

    # Pick the last seven days.
    press(find(app, "Filter notes by date range", "push button"))
    press(find(app, "7D", None))
    wait_for("the filter's label", lambda: find(app, "Filter notes by date range",
                                                "push button").description == "Last 7 days")
    shoot("05-last-7-days")
    press(find(app, "Apply", "push button"))

    # Copy the note as Markdown.
    press(find(app, "Copy note in Markdown format", "push button"))
    clipboard = wait_for("the clipboard", lambda: commands.run(
        ["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True).stdout)
    # The note's content opens with its own heading, so the export is that content as it stands.
    if not clipboard.startswith("# Release 2.4\n\n") or "Edited end to end" not in clipboard:
        fail("the clipboard holds %r" % clipboard[:200])

    # Export it: the save panel opens in the home folder with the suggested name; Save writes it.
    export_through_the_save_panel(app, clipboard)

    log("passed; screenshots in " + OUT)


def export_through_the_save_panel(app, clipboard):
    target = os.path.join(os.path.expanduser("~"), "vesko-release-checklist-renamed.md")
    if os.path.exists(target):
        os.remove(target)
    press(find(app, "More actions", "push button"))
    press(find(app, "Download as Markdown"))
    save = find(app, "Save", "push button", 20)
    shoot("06-save-panel")
    # Clicked like a user: the panel's own buttons do not run their action through the
    # accessibility press under Xvfb.
    click(save)
    exported = wait_for("the exported file", lambda: os.path.exists(target) and open(target).read())
    if exported != clipboard:
        fail("the exported file holds %r" % exported[:200])


try:
    main()
finally:
    stop_all()
