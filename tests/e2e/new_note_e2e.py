#!/usr/bin/python3
"""End to end: the new-note modal of the real application against the development service.

Builds (or reuses) the application whose Info.json names the service at 127.0.0.1:<port>, starts
the service and the application on the test's X display with the accessibility bus and the test
environment's audio server, signs in, then through the accessibility tree, the keyboard and the
file dialog: opens the modal, imports a WAV file through the open panel and waits for its note on
the service; then starts a recording from the record tab, lets it run, stops it from the reopened
modal and waits for the recorded note on the service. A screenshot of each step is kept in <out>.

    new_note_e2e.py <build dir> <devservice binary> <out dir>
"""
import glob
import math
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_session  # noqa: E402
import commands  # noqa: E402
from app_session import (OUT, fail, find, keys, log, own_session, press, service_call,  # noqa: E402
                         shoot, start_signed_in, stop_all, type_text, wait_for)

app_session.configure("newnote")


def service_notes(token):
    return service_call("GET", "/api/notes", token=token)["notes"]


def write_wav(path, seconds=3, rate=16000):
    """A tone of `seconds` seconds, 16-bit mono."""
    frames = b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * i / rate)))
                      for i in range(seconds * rate))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVEfmt ")
        f.write(struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16))
        f.write(b"data" + struct.pack("<I", len(frames)) + frames)


def recorded_seconds(data):
    """Seconds of the microphone the recording under way holds on disk."""
    tracks = glob.glob(os.path.join(data, "**", "Recordings", "*", "mic.pcm"), recursive=True)
    return max((os.path.getsize(track) / 2 / 24000 for track in tracks), default=0)


def open_modal(app):
    # The sidebar's button: the shortcut does not reach the window while the note's editor page
    # has the keyboard.
    import pyatspi
    button = pyatspi.findDescendant(app, lambda a: a and a.getRoleName() == "push button"
                                    and a.name in ("Create", "Create Note", "New Note"))
    if button:
        press(button)
    else:
        keys("ctrl+n")
    return find(app, "Create Note", "dialog", 15)


def main():
    if commands.run(["pactl", "info"], capture_output=True).returncode:
        fail("no audio server (run under scripts/test-env)")
    # Settings, data and caches of its own: the login item and the recordings stay in the test's
    # folder.
    home = os.path.join(OUT, "newnote-home")
    os.makedirs(home, exist_ok=True)
    app = start_signed_in({"XDG_CONFIG_HOME": os.path.join(home, "config"),
                           "XDG_DATA_HOME": os.path.join(home, "data"),
                           "XDG_CACHE_HOME": os.path.join(home, "cache")})
    import pyatspi
    token = own_session()
    seen = {n["id"] for n in service_notes(token)}
    before = len(seen)
    shoot("01-workspace")

    # Import: the drop zone opens the panel; the file's path typed into it is uploaded.
    wav = os.path.join(home, "standup.wav")
    write_wav(wav)
    open_modal(app)
    press(find(app, "Import Audio"))
    shoot("02-modal-import")
    press(find(app, "Upload audio file", "push button"))
    find(app, "Upload", "push button", 20)
    time.sleep(1)
    shoot("03-open-panel")
    type_text(wav)
    time.sleep(0.5)
    keys("Return")
    wait_for("the modal to close after the import",
             lambda: not pyatspi.findDescendant(app, lambda a: a and a.name == "Create Note"
                                                and a.getRoleName() == "dialog"), 20)
    imported = wait_for("the imported note on the service",
                        lambda: len(service_notes(token)) == before + 1 and service_notes(token), 30)
    shoot("04-imported")
    newest = next(n for n in imported if n["id"] not in seen)
    log("imported note %s, %s s" % (newest.get("id"), newest.get("durationSeconds")))
    if round(newest.get("durationSeconds") or 0) != 3:
        fail("the imported note lasts %r s, not 3" % newest.get("durationSeconds"))

    # Record: start from the record tab (the modal closes), reopen, stop; the recording uploads.
    open_modal(app)
    press(find(app, "Record Audio"))
    start = find(app, "Start recording", "push button")
    shoot("05-modal-record-idle")
    press(start)
    wait_for("the modal to close after the start",
             lambda: not pyatspi.findDescendant(app, lambda a: a and a.name == "Create Note"
                                                and a.getRoleName() == "dialog"), 20)
    # Four seconds of the microphone: they come once the audio server has started the stream.
    wait_for("four seconds of the microphone in the recording",
             lambda: recorded_seconds(os.path.join(home, "data")) >= 4, 60)
    open_modal(app)
    stop = find(app, "Stop recording", "push button", 15)
    time.sleep(1.2)
    shoot("06-modal-recording")
    press(stop)
    wait_for("the modal to close after the stop",
             lambda: not pyatspi.findDescendant(app, lambda a: a and a.name == "Create Note"
                                                and a.getRoleName() == "dialog"), 30)
    wait_for("the recorded note on the service",
             lambda: len(service_notes(token)) == before + 2, 60)
    shoot("07-recorded")
    log("passed; screenshots in " + OUT)


try:
    main()
finally:
    stop_all()
