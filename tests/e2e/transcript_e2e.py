#!/usr/bin/python3
"""End to end: a note's transcript and recording in the real application against the development
service.

Builds (or reuses) the application whose Info.json names the service at 127.0.0.1:<port>, starts
the service and the application on the test's X display (the recording plays into the test's audio
server) with the accessibility bus, signs in and opens a seeded note's "Transcript" tab. Then,
through the accessibility tree and the keyboard: Space plays, a click on a turn plays from its
start, 1.5x is picked from the speed menu, and a speaker is renamed for all of their turns; the
rename is read back from the service with the test's own session. That the recording really
streams (and is not the player's simulated clock) is read from the service too: the ranged
requests for the note's audio, from the start and covering the clicked turn's part of the file. A screenshot of each step is kept
in <out> (the player bar, the speed menu, the highlighted turn, the edit card).

    transcript_e2e.py <build dir> <devservice binary> <out dir>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_session  # noqa: E402
import commands  # noqa: E402
from app_session import (OUT, click, find, keys, log, own_session, press, service_call,  # noqa: E402
                         service_note, shoot, start_signed_in, stop_all, text_of, type_text,
                         wait_for)

NOTE_ID = "note-seed-engineering-standup"
app_session.configure("transcript", NOTE_ID)


def position(app):
    return find(app, "Playback position", "slider").description


def seconds(text):
    """The seconds of the elapsed part of a position such as "1:05 of 13:00"."""
    minutes, secs = text.split(" of ")[0].split(":")[-2:]
    return int(minutes) * 60 + int(secs)


def audio_requests(token):
    return service_call("GET", "/api/dev/audio-requests?noteId=" + NOTE_ID, token=token)["requests"]


def main():
    app = start_signed_in()
    token = own_session()

    # Open the note and its transcript.
    press(find(app, "Search notes", "push button"))
    app_session.type_into(find(app, "Search notes", "text"), "standup")
    find(app, "Engineering standup", "list item")
    keys("Return")
    title = find(app, "Note title", "text")
    wait_for("the note to open", lambda: text_of(title) == "Engineering standup")
    # Qt 6.4's accessibility bridge reads every kit button (on Qt Quick's button template) as a
    # push button, whatever role the view declares: a tab, a menu row and a check box included.
    press(find(app, "Transcript", "push button"))
    find(app, "Play recording", "push button", 20)
    find(app, "Jonas Weber, 0:13 - 0:32", "list item")
    shoot("01-player-bar")

    # A click on the strip seeks there without playing and takes the keyboard focus from the
    # title, so that Space reaches the player.
    strip = find(app, "Playback position", "slider")
    x, y, w, h = strip.queryComponent().getExtents(0)
    commands.run(["xdotool", "mousemove", str(x + 1), str(y + h // 2), "click", "1"], check=True)
    # The strip's first pixel is a few seconds into a 13-minute recording.
    wait_for("the position near the start",
             lambda: position(app).endswith(" of 13:00") and seconds(position(app)) < 20)
    clicked = position(app)
    keys("space")
    find(app, "Pause recording", "push button", 30)
    wait_for("the clock to run", lambda: position(app) != clicked, 30)
    keys("space")
    find(app, "Play recording", "push button")
    # The audio came from the service, in ranged pieces.
    streamed = audio_requests(token)
    assert streamed, "no request for the note's audio reached the service: playback was simulated"
    for request in streamed:
        assert request["range"].startswith("bytes=") and request["status"] == 206, request

    # A click on a turn plays from its start and highlights it.
    turn = find(app, "Lena Fischer, 0:39 - 1:22", "list item")
    click(turn)
    find(app, "Pause recording", "push button", 30)
    wait_for("the position at the turn", lambda: position(app).split(" of ")[0] in
             ("0:39", "0:40", "0:41", "0:42"), 30)
    # Playing from 0:39 of the 13 minutes read the file there: a ranged answer, before or after
    # the click (the growing windows may have reached it already), covered that part of it.
    # The turn starts somewhere in its 39th second and the decoder seeks to a packet near it, so
    # the answer has to cover some of the two seconds from 0:39 on, not one exact byte.
    served = audio_requests(token)
    size = served[0]["size"]
    per_second = size / 780
    turn_from, turn_to = per_second * 39, per_second * 41
    assert any(r["first"] < turn_to and r["first"] + r["length"] > turn_from for r in served), served
    shoot("02-highlighted-turn")

    # Pick 1.5x.
    press(find(app, "Playback speed", "push button"))
    row = find(app, "1.5x", "push button")
    shoot("03-speed-menu")
    press(row)
    wait_for("the speed to show", lambda: find(app, "Playback speed", "push button").description
             == "1.5x")
    press(find(app, "Pause recording", "push button"))

    # Rename Jonas for all of his turns.
    press(find(app, "Edit speaker Jonas Weber", "push button"))
    find(app, "Speaker name", "text")
    find(app, "Rename all", "push button", exact=False)
    shoot("04-edit-card")
    keys("ctrl+a")
    type_text("Jonas W.")
    keys("Return")

    def renamed():
        note = service_note(token)
        labels = {s["id"]: s["label"] for s in note["speakers"]}
        turns = [t for t in note["transcript"] if t["speakerId"] == "spk-1"]
        return labels.get("spk-1") == "Jonas W." and len(turns) > 1
    wait_for("the rename on the service", renamed, 20)
    find(app, "Jonas W., 0:13 - 0:32", "list item")
    shoot("05-renamed")

    log("passed; screenshots in " + OUT)


try:
    main()
finally:
    stop_all()
