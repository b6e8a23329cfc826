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


def run(command, timeout=DEADLINE, **options):
    """subprocess.run with a deadline."""
    return subprocess.run(command, timeout=timeout, **options)


def typing_deadline(text, delay_ms):
    """The deadline of typing `text` with xdotool, which waits `delay_ms` after each key."""
    return DEADLINE + len(text) * delay_ms / 1000
