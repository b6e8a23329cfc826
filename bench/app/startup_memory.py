#!/usr/bin/env python3
"""Start-up time and resident memory of the application beside a bare Qt Quick Controls window
showing a list, measured side by side in one run, on an X display (run it under scripts/test-env,
which gives Xvfb, Mesa's software rasteriser, a keyring and an audio server).

Each round starts the bare window, then the application, each as a fresh process:
  - first frame: from just before the process is started to the first frame it puts on screen
    (the bare window prints it; the application logs it under "ai.tarnwick.app.Startup" for its
    sign-in screen);
  - resident memory (RSS and PSS from /proc/<pid>/smaps_rollup) once the first frame settled:
    the bare window's, the sign-in screen's, and the workspace's after signing in as the seeded
    account of the development service (typed as a user would, through xdotool).
The first round warms the caches and is not counted; the figures are medians of the others.

    startup_memory.py <vesko built for 127.0.0.1:PORT> <vesko-devservice> <bare_list_window>
                      [--port PORT] [--rounds N] [--settle SECONDS] [--app-env NAME=VALUE ...]
                      [--smaps FOLDER]

--smaps keeps /proc/<pid>/smaps of the last round's bare window, sign-in screen and workspace
(bare.smaps, signin.smaps, workspace.smaps) in FOLDER, to see which mappings make a difference.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

EMAIL = "dev@vesko.local"


class Output:
    """Collects a process's output lines as they come, from a reader thread."""

    def __init__(self, stream, copy_to=None):
        self.lines = []
        self.lock = threading.Lock()
        self.copy_to = copy_to
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for raw in iter(stream.readline, b""):
            line = raw.decode("utf-8", "replace").rstrip("\n")
            with self.lock:
                self.lines.append(line)
            if self.copy_to:
                self.copy_to.write(line + "\n")
                self.copy_to.flush()

    def match(self, pattern, start=0):
        with self.lock:
            for line in self.lines[start:]:
                found = re.search(pattern, line)
                if found:
                    return found
        return None

    def count(self):
        with self.lock:
            return len(self.lines)

    def wait(self, pattern, what, timeout=60.0, start=0, process=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.match(pattern, start)
            if found:
                return found
            if process is not None and process.poll() is not None:
                raise RuntimeError(f"the process ended (status {process.returncode}) before {what}")
            time.sleep(0.01)
        raise RuntimeError(f"timed out waiting for {what}")


def keep_smaps(pid, folder, name):
    if folder:
        shutil.copyfile(f"/proc/{pid}/smaps", os.path.join(folder, name))


def memory(pid):
    """RSS and PSS of one process in MiB."""
    values = {}
    with open(f"/proc/{pid}/smaps_rollup", encoding="ascii") as rollup:
        for line in rollup:
            parts = line.split()
            if len(parts) == 3 and parts[2] == "kB":
                values[parts[0].rstrip(":")] = int(parts[1]) / 1024.0
    return {"rss": values["Rss"], "pss": values["Pss"]}


def descendants(pid):
    """Every process below `pid` (helper processes of the web engine, for one)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except (OSError, IndexError):
            continue
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.append(child)
            queue.append(child)
    return found


def helper_pss(pid):
    total = 0.0
    for child in descendants(pid):
        try:
            total += memory(child)["pss"]
        except (OSError, KeyError):
            pass
    return total


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def xdotool(*arguments, check=True):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True, check=check)


def run_bare(binary, settle, smaps=None):
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb")
    started = time.monotonic_ns()
    process = subprocess.Popen([binary], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               env=environment)
    try:
        output = Output(process.stdout)
        frame = int(output.wait(r"^first frame at (\d+)$", "the bare window's first frame",
                                process=process).group(1))
        time.sleep(settle)
        keep_smaps(process.pid, smaps, "bare.smaps")
        return {"frame_ms": (frame - started) / 1e6, **memory(process.pid)}
    finally:
        stop(process)


def clear_keyring():
    # The session the application saved: the next round signs in again.
    subprocess.run(["secret-tool", "clear", "xdg:schema", "org.qt.keychain"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def run_app(binary, service, extra_env, settle, home, log, smaps=None):
    for folder in ("config", "data", "state"):
        shutil.rmtree(os.path.join(home, folder), ignore_errors=True)
        os.makedirs(os.path.join(home, folder))
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb",
                       QT_LOGGING_RULES="ai.tarnwick.app.Startup.debug=true",
                       HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_STATE_HOME=os.path.join(home, "state"),
                       XDG_CACHE_HOME=os.path.join(home, "cache"))
    environment.update(extra_env)
    codes_before = service.count()
    started = time.monotonic_ns()
    process = subprocess.Popen([binary], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               env=environment)
    try:
        output = Output(process.stderr, copy_to=log)
        frame = int(output.wait(r"first frame in phase signedOut at (\d+)",
                                "the sign-in screen's first frame", process=process).group(1))
        result = {"frame_ms": (frame - started) / 1e6}
        time.sleep(settle)
        result["signin"] = memory(process.pid)
        keep_smaps(process.pid, smaps, "signin.smaps")

        window = xdotool("search", "--onlyvisible", "--name", "^Vesko$").stdout.split()[0]
        # Xvfb has no window manager to give the window the keyboard.
        if xdotool("windowactivate", "--sync", window, check=False).returncode != 0:
            xdotool("windowfocus", "--sync", window)
        xdotool("type", "--delay", "20", EMAIL)
        xdotool("key", "Return")
        code = service.wait(rf"^code for {re.escape(EMAIL)}: (\d{{6}})$", "the sign-in code",
                            start=codes_before).group(1)
        output.wait(r"first frame in phase emailCode", "the code step", process=process)
        time.sleep(0.5)
        xdotool("type", "--delay", "40", code)
        output.wait(r"first frame in phase signedIn", "the workspace", process=process)
        time.sleep(settle + 2)
        result["workspace"] = memory(process.pid)
        keep_smaps(process.pid, smaps, "workspace.smaps")
        result["helpers_pss"] = helper_pss(process.pid)
        return result
    finally:
        stop(process)
        clear_keyring()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("app")
    parser.add_argument("devservice")
    parser.add_argument("bare")
    parser.add_argument("--port", type=int, default=18787)
    parser.add_argument("--rounds", type=int, default=5, help="counted rounds (default 5)")
    parser.add_argument("--settle", type=float, default=3.0,
                        help="seconds between a first frame and the memory reading")
    parser.add_argument("--app-env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for the application only")
    parser.add_argument("--smaps", metavar="FOLDER",
                        help="keep the last round's /proc/<pid>/smaps of each side in FOLDER")
    arguments = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("startup_memory: no X display (run it under scripts/test-env)")
    extra_env = dict(item.split("=", 1) for item in arguments.app_env)
    if arguments.smaps:
        os.makedirs(arguments.smaps, exist_ok=True)

    work = tempfile.mkdtemp(prefix="vesko-startup-bench.")
    service_process = subprocess.Popen(
        [arguments.devservice, "--port", str(arguments.port)], stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL)
    try:
        service = Output(service_process.stdout)
        service.wait(r"^listening on ", "the development service", process=service_process,
                     timeout=15)
        clear_keyring()
        bare_runs, app_runs = [], []
        with open(os.path.join(work, "app.log"), "w", encoding="utf-8") as log:
            for round_number in range(arguments.rounds + 1):
                bare = run_bare(arguments.bare, arguments.settle, arguments.smaps)
                app = run_app(arguments.app, service, extra_env, arguments.settle,
                              os.path.join(work, "home"), log, arguments.smaps)
                counted = round_number > 0
                print(f"round {round_number}{'' if counted else ' (warm-up)'}: "
                      f"bare {bare['frame_ms']:.0f} ms {bare['rss']:.1f} MiB; "
                      f"sign-in {app['frame_ms']:.0f} ms {app['signin']['rss']:.1f} MiB; "
                      f"workspace {app['workspace']['rss']:.1f} MiB "
                      f"(PSS {app['workspace']['pss']:.1f}, helpers {app['helpers_pss']:.1f})",
                      flush=True)
                if counted:
                    bare_runs.append(bare)
                    app_runs.append(app)
    finally:
        stop(service_process)
        shutil.rmtree(work, ignore_errors=True)

    def median(runs, *path):
        values = []
        for run in runs:
            for key in path:
                run = run[key]
            values.append(run)
        return statistics.median(values)

    bare_frame = median(bare_runs, "frame_ms")
    bare_rss, bare_pss = median(bare_runs, "rss"), median(bare_runs, "pss")
    signin_frame = median(app_runs, "frame_ms")
    rows = [
        ("bare window: first frame", f"{bare_frame:.0f} ms", ""),
        ("bare window: RSS / PSS", f"{bare_rss:.1f} / {bare_pss:.1f} MiB", ""),
        ("sign-in screen: first frame", f"{signin_frame:.0f} ms",
         f"{signin_frame / bare_frame:.2f}x"),
        ("sign-in screen: RSS", f"{median(app_runs, 'signin', 'rss'):.1f} MiB",
         f"{median(app_runs, 'signin', 'rss') / bare_rss:.2f}x"),
        ("workspace: RSS", f"{median(app_runs, 'workspace', 'rss'):.1f} MiB",
         f"{median(app_runs, 'workspace', 'rss') / bare_rss:.2f}x"),
        ("workspace: PSS", f"{median(app_runs, 'workspace', 'pss'):.1f} MiB",
         f"{median(app_runs, 'workspace', 'pss') / bare_pss:.2f}x"),
        ("workspace: helper processes' PSS", f"{median(app_runs, 'helpers_pss'):.1f} MiB", ""),
    ]
    print(f"\nmedians of {len(app_runs)} rounds (ratios against the bare window):")
    for label, value, ratio in rows:
        print(f"  {label:<36} {value:>20} {ratio:>7}")


if __name__ == "__main__":
    main()
