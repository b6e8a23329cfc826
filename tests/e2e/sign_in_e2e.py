"""End to end: the real application against the development service, read through its
accessibility tree.

Signs in with the seeded account's e-mail code, checks each screen by what it tells a screen
reader (its heading, the e-mail field's keyboard focus, the seeded notes' titles, no error card),
collapses and expands the sidebar, and closes the window. Keys and text go in through xdotool.

    sign_in_e2e.py <application> <devservice output> <seed fixture> <out dir>
"""

import json
import os
import re
import subprocess
import sys
import time

import a11y
import commands

EMAIL = "dev@vesko.local"


def seeded_titles(seed_path):
    with open(seed_path, encoding="utf-8") as seed:
        fixture = json.load(seed)
    notes = fixture["notes"] if isinstance(fixture, dict) else fixture
    return [note["title"] for note in notes if note.get("title")]


def printed_code(devservice_out):
    pattern = re.compile(rf"^code for {re.escape(EMAIL)}: ([0-9]{{6}})$")

    def probe():
        with open(devservice_out, encoding="utf-8") as lines:
            codes = [match.group(1) for match in map(pattern.match, lines.read().splitlines()) if match]
        return codes[-1] if codes else None

    return a11y.wait_for(f"a code sent to {EMAIL}", probe, timeout=20)


def activate_window():
    """Gives the main window the keyboard: Xvfb has no window manager to do it."""
    window = a11y.wait_for("the main window", lambda: commands.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Vesko$"],
        capture_output=True, text=True).stdout.split(), timeout=30)[0]
    if commands.run(["xdotool", "windowactivate", "--sync", window],
                    stderr=subprocess.DEVNULL).returncode != 0:
        commands.run(["xdotool", "windowfocus", "--sync", window], check=True)


def no_error_card(app, where):
    alerts = [alert.name for alert in a11y.find_all(app, role="alert")]
    if alerts:
        raise AssertionError(f"{where} shows an error: {alerts}")


def every_title_in_the_list(app, titles):
    """Each seeded title shows as a row of the notes list, read as written (markup included).

    The list makes rows only for what it shows, so it is scrolled down by the wheel until every
    title has been seen; a title that never shows fails."""
    notes_list = a11y.find(app, "Notes", "list", timeout=30)
    a11y.find(notes_list, titles[0], "push button", timeout=30)
    seen = set()
    for _ in range(60):
        shown = {row.name for row in a11y.find_all(notes_list, role="push button")}
        seen |= shown & set(titles)
        if len(seen) == len(titles):
            return
        a11y.click(notes_list, button=5)
        time.sleep(0.15)
    missing = [title for title in titles if title not in seen]
    raise AssertionError(f"the notes list never showed {missing}")


def run(app_path, devservice_out, seed_path, out):
    titles = seeded_titles(seed_path)
    if len(titles) < 3:
        raise AssertionError(f"the seed {seed_path} holds too few notes to check")

    launcher = a11y.start_accessibility_bus()
    try:
        run_application(app_path, devservice_out, titles, out)
    finally:
        a11y.stop_accessibility_bus(launcher)


def run_application(app_path, devservice_out, titles, out):
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       # Xvfb has no compositor: Mesa's frames are not always what a screenshot
                       # reads back, so the window draws with Qt Quick's software renderer.
                       QT_QUICK_BACKEND="software")
    with open(os.path.join(out, "app.log"), "w", encoding="utf-8") as app_log:
        process = subprocess.Popen([app_path], stdout=app_log, stderr=subprocess.STDOUT,
                                   env=environment)
        app = None
        try:
            app = a11y.application("Vesko")
            with a11y.screenshot_on_failure(os.path.join(out, "failure.png"), app):
                activate_window()

                a11y.log("the sign-in screen: its heading, and the e-mail field has the keyboard")
                a11y.find(app, "Sign In", "heading")
                field = a11y.find(app, "Email address", "text")
                a11y.wait_for("the e-mail field to have the keyboard focus",
                              lambda: a11y.has_focus(field))
                no_error_card(app, "the sign-in screen")
                # Typed without a click first: the focus must already be there.
                a11y.type_text(EMAIL)
                a11y.key("Return")

                a11y.log("the code step")
                a11y.find(app, "Verify your email", "heading")
                code_field = a11y.find(app, "6-digit verification code", "text")
                a11y.wait_for("the code field to have the keyboard focus",
                              lambda: a11y.has_focus(code_field))
                a11y.type_text(printed_code(devservice_out), delay_ms=60)

                a11y.log("the workspace: the Notes tab, the seeded notes by title, no error")
                notes_tab = a11y.find(app, "Notes", "push button", timeout=30)
                a11y.wait_for("the Notes tab to be the selected one",
                              lambda: notes_tab.getState().contains(a11y.pyatspi.STATE_SELECTED))
                every_title_in_the_list(app, titles)
                no_error_card(app, "the workspace")

                a11y.log("the sidebar collapses by its shortcut and expands by its logo")
                a11y.find(app, "Collapse sidebar", "push button")
                a11y.key("ctrl+alt+s")
                a11y.find(app, "Expand sidebar", "push button")
                a11y.wait_gone(app, "Collapse sidebar", "push button")
                a11y.press(a11y.find(app, "Expand sidebar", "push button"))
                a11y.find(app, "Collapse sidebar", "push button")
                a11y.wait_gone(app, "Expand sidebar", "push button")

                a11y.log("closing the window ends the application")
                a11y.key("ctrl+w")
                try:
                    status = process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    raise AssertionError("the application kept running after its window closed")
                if status != 0:
                    raise AssertionError(f"the application exited with status {status}")
        finally:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    app_path, devservice_out, seed_path, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    started = time.monotonic()
    try:
        run(app_path, devservice_out, seed_path, out)
    except AssertionError as failure:
        a11y.log(f"FAILED: {failure}")
        return 1
    a11y.log(f"passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
