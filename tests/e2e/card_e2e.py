#!/usr/bin/python3
"""End to end: the floating meeting card of the real application, with the real audio server.

Builds (or reuses) the application whose Info.json names the development service at
127.0.0.1:<port>, starts the service and the application on the test's X display with the
accessibility bus, and signs in. Then a stand-in meeting app (paplay with a meeting app's
identifiers) records from and plays into the audio server; the card offers to record, and xdotool clicks "Start
recording". The stand-in stops; 20 s later the card comes back with the meeting-ended countdown,
30 s after that the recording is saved, uploaded to the service, and its note appears. A picture
of the screen is kept at each step in <out>.

    card_e2e.py <build dir> <devservice binary> <out dir>
"""
import glob
import math
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_session  # noqa: E402
import commands  # noqa: E402
from app_session import (OUT, click, fail, log, own_session, processes, service_call,  # noqa: E402
                         start_signed_in, stop_all, wait_for)

MEETING_APP = ["--property=application.id=us.zoom.xos", "--property=application.name=zoom.us"]
app_session.configure("card")


def shoot(name):
    # The whole screen: the card is a window of its own beside the main window.
    commands.run(["import", "-window", "root", os.path.join(OUT, "card-%s.png" % name)],
                 stderr=subprocess.DEVNULL, check=False)


def service_notes(token):
    return service_call("GET", "/api/notes", token=token)["notes"]


# ---- the screen, through the accessibility tree ----

def find(app, name, role=None, timeout=15.0, prefix=False, within=False):
    import pyatspi

    def match(acc):
        if acc is None or (role and acc.getRoleName() != role):
            return False
        if within:
            return name in (acc.name or "")
        return (acc.name or "").startswith(name) if prefix else acc.name == name

    return wait_for("%r (%s)" % (name, role or "any"),
                    lambda: pyatspi.findDescendant(app, match), timeout)


def absent(app, name, role=None):
    import pyatspi

    def showing(acc):
        return (acc is not None and acc.name == name and (not role or acc.getRoleName() == role)
                and acc.getState().contains(pyatspi.STATE_SHOWING))

    return pyatspi.findDescendant(app, showing) is None


def tone_file(seconds=300, rate=48000):
    """A quiet 330 Hz tone, raw float32 mono: the other side of the call."""
    path = os.path.join(OUT, "card-meeting-tone.raw")
    if not os.path.exists(path):
        samples = (0.2 * math.sin(2 * math.pi * 330 * i / rate) for i in range(seconds * rate))
        with open(path, "wb") as f:
            f.write(struct.pack("<%df" % (seconds * rate), *samples))
    return path


def recordings():
    data = os.environ.get("XDG_DATA_HOME") or os.path.expanduser("~/.local/share")
    return glob.glob(os.path.join(data, "*", "Recordings", "*", "manifest.json")) + \
        glob.glob(os.path.join(data, "*", "*", "Recordings", "*", "manifest.json"))


def main():
    if commands.run(["pactl", "info"], capture_output=True).returncode:
        fail("no audio server (run under scripts/test-env)")
    os.makedirs(OUT, exist_ok=True)
    tone = tone_file()
    app = start_signed_in()
    token = own_session()
    notes_before = {note["id"] for note in service_notes(token)}
    shoot("01-workspace")

    # A meeting app joins a call: it takes the microphone (what marks a meeting) and plays the
    # other side. The card offers to record it.
    meeting = [
        subprocess.Popen(["parec", "--raw"] + MEETING_APP, stdout=subprocess.DEVNULL,
                         stderr=open(os.path.join(OUT, "card-parec.log"), "w")),
        subprocess.Popen(["paplay", "--raw", "--format=float32le", "--rate=48000",
                          "--channels=1"] + MEETING_APP + [tone],
                         stderr=open(os.path.join(OUT, "card-paplay.log"), "w")),
    ]
    processes.extend(meeting)
    start = find(app, "Start recording", "push button", 30)
    find(app, "Joining a meeting?", None, 5)
    time.sleep(1)
    shoot("02-prompt")

    # Clicked where a user would: the card takes the click without taking the focus.
    click(start)
    wait_for("a recording on disk", recordings, 20)
    wait_for("the prompt to go", lambda: absent(app, "Start recording", "push button"), 10)
    log("recording")
    time.sleep(3)
    shoot("03-recording-controls-hidden")

    # The meeting ends: 20 s without it, the card comes back with the countdown.
    for process in meeting:
        process.terminate()
        process.wait(5)
    countdown = find(app, "Meeting ended · saving in ", None, 45, prefix=True)
    keep = find(app, "Keep recording", "push button", 5)
    wait_for("the countdown on screen", lambda: not absent(app, keep.name, "push button"), 5)
    log("countdown: " + countdown.name)
    time.sleep(1.5)  # the card grows to its notice on the next turn, then draws
    shoot("04-countdown")

    # 30 s later it stops by itself, saves, and the note arrives on the service and in the list.
    new_note = wait_for("the recorded note on the service", lambda: [
        note for note in service_notes(token) if note["id"] not in notes_before], 90)[0]
    log("note %s: %s" % (new_note["id"], new_note.get("status")))
    shoot("05-saved")
    wait_for("the recording's folder to go after the upload", lambda: not recordings(), 30)
    if new_note.get("title"):
        find(app, new_note["title"], None, 30, within=True)
    shoot("06-note-in-the-list")
    log("passed; screenshots in " + OUT)


try:
    main()
finally:
    stop_all()
