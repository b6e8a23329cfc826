"""The commands the end-to-end tests run (xdotool, import, xclip, dbus-send and the like), each
with a deadline.

They answer within a second; one whose display or bus stopped answering would otherwise hold its
test until ctest's time-out, which names no step. A command still running at its deadline is ended
and raises subprocess.TimeoutExpired, whose message names the command.
"""

import subprocess

DEADLINE = 60.0
# Installing the build, stripping the program or signing its archive reads and writes some hundreds
# of megabytes, slow on a busy disk.
COPY_DEADLINE = 600.0
# import waits for a click when the window it is given has gone, and a failure's report must not
# wait on a display that stopped answering.
SCREENSHOT_DEADLINE = 15.0


def run(command, timeout=DEADLINE, **options):
    """subprocess.run with a deadline."""
    return subprocess.run(command, timeout=timeout, **options)


def typing_deadline(text, delay_ms):
    """The deadline of typing `text` with xdotool, which waits `delay_ms` after each key."""
    return DEADLINE + len(text) * delay_ms / 1000


def screenshot(window, path):
    """Saves a picture of `window` ("root": the whole screen) to `path`; False when import failed
    or the display gave none within its deadline."""
    try:
        return run(["import", "-window", window, path], check=False, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=SCREENSHOT_DEADLINE).returncode == 0
    except subprocess.TimeoutExpired:
        return False
