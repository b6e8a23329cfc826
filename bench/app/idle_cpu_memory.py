#!/usr/bin/env python3
"""Idle CPU of the application beside bare Qt Quick windows, and its memory along a tour of the
tabs, measured side by side in one run on an X display (run it under scripts/test-env, which
gives Xvfb, Mesa's software rasteriser, a keyring and an audio server).

Idle CPU is the process's own CPU time (every thread, the rasteriser's included) over a window of
--seconds with nothing touched, after --settle seconds of rest, in % of one core:
  - bare window, spinner: a window of the application's size with one turning spinner;
  - bare window, cursor: the same window with a focused field's blinking cursor;
  - sign-in screen, the e-mail field focused;
  - workspace, the note a new account lands on selected (the seeded note still being
    summarised: the processing placeholder);
  - the same with the window unmapped (hidden: nothing of it is on screen);
  - workspace, an ordinary note selected.
Each is run once per scene graph backend: the default (OpenGL on Mesa's software rasteriser under
Xvfb) and Qt Quick's software renderer.

Memory (RSS and PSS from /proc/<pid>/smaps_rollup, the application's own process) after sign-in,
after a tour of the tabs by their shortcuts (Action Items, then the Ask tab in each of its modes,
one application run each: Ask with a question answered, and Act with its mascot), after
returning to the notes list, and back there again after a second tour. With --smaps FOLDER each
of those points keeps /proc/<pid>/smaps in FOLDER (<mode>-<n>.smaps), and the mappings that hold
most of what a tour left behind (back on the notes list against after sign-in, by file, with the
anonymous ones as one) are listed under the table.

    idle_cpu_memory.py <vesko built for 127.0.0.1:PORT> <vesko-devservice> <bare_idle_window>
                       [--port PORT] [--seconds S] [--settle S] [--backends default,software]
                       [--no-memory] [--smaps FOLDER]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup_memory import (EMAIL, Output, clear_keyring, keep_smaps, memory, stop,  # noqa: E402
                            xdotool)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime, fields 14 and 15 of the whole line.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def idle_cpu(pid, settle, seconds):
    time.sleep(settle)
    before, started = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100.0 * (cpu_seconds(pid) - before) / (time.monotonic() - started)


def backend_env(backend):
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb")
    environment.pop("QT_QUICK_BACKEND", None)
    if backend == "software":
        environment["QT_QUICK_BACKEND"] = "software"
    return environment


def run_bare(binary, mode, backend, settle, seconds):
    process = subprocess.Popen([binary, mode], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=backend_env(backend))
    try:
        Output(process.stdout).wait(r"^first frame$", "the bare window's first frame",
                                    process=process)
        # The cursor blinks only in the active window.
        focus(window_of(process, "^Bare idle window$"))
        return idle_cpu(process.pid, settle, seconds)
    finally:
        stop(process)


def window_of(process, name="^Vesko$"):
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        found = xdotool("search", "--onlyvisible", "--pid", str(process.pid), "--name", name,
                        check=False).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    raise RuntimeError(f"no window {name} showed")


def focus(window):
    # Xvfb has no window manager to give the window the keyboard.
    if xdotool("windowactivate", "--sync", window, check=False).returncode != 0:
        xdotool("windowfocus", "--sync", window)


def start_app(binary, backend, home, log, before=None):
    for folder in ("config", "data", "state", "cache"):
        shutil.rmtree(os.path.join(home, folder), ignore_errors=True)
        os.makedirs(os.path.join(home, folder))
    if before:
        before()
    environment = backend_env(backend)
    # The startup log tells when the window is up; further rules (BENCH_LOG_RULES) come after it.
    rules = ";".join(filter(None, ["ai.tarnwick.app.Startup.debug=true",
                                   os.environ.get("BENCH_LOG_RULES", "")]))
    environment.update(QT_LOGGING_RULES=rules, HOME=home,
                       XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_STATE_HOME=os.path.join(home, "state"),
                       XDG_CACHE_HOME=os.path.join(home, "cache"))
    process = subprocess.Popen([binary], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               env=environment)
    output = Output(process.stderr, copy_to=log)
    output.wait(r"first frame in phase signedOut", "the sign-in screen", process=process)
    window = window_of(process)
    focus(window)
    return process, output, window


def sign_in(process, output, service, codes_before):
    xdotool("type", "--delay", "20", EMAIL)
    xdotool("key", "Return")
    code = service.wait(rf"^code for {re.escape(EMAIL)}: (\d{{6}})$", "the sign-in code",
                        start=codes_before).group(1)
    output.wait(r"first frame in phase emailCode", "the code step", process=process)
    time.sleep(0.5)
    xdotool("type", "--delay", "40", code)
    output.wait(r"first frame in phase signedIn", "the workspace", process=process)


def open_note(title):
    xdotool("key", "--clearmodifiers", "ctrl+k")
    time.sleep(1.0)
    xdotool("type", "--delay", "30", title.lower())
    time.sleep(1.0)
    xdotool("key", "Return")


def run_cpu(binary, service, backend, settle, seconds, home, log):
    results = {}
    codes_before = service.count()
    process, output, window = start_app(binary, backend, home, log)
    try:
        results["sign-in screen, e-mail field focused"] = idle_cpu(process.pid, settle, seconds)
        sign_in(process, output, service, codes_before)
        results["workspace, processing note selected"] = idle_cpu(process.pid, settle + 2,
                                                                  seconds)
        xdotool("windowunmap", "--sync", window)
        results["the same, window hidden"] = idle_cpu(process.pid, settle, seconds)
        xdotool("windowmap", "--sync", window)
        focus(window)
        time.sleep(1.0)
        open_note("Release checklist")
        results["workspace, an ordinary note selected"] = idle_cpu(process.pid, settle + 2,
                                                                   seconds)
        return results
    finally:
        stop(process)
        clear_keyring()


def write_mode(home, mode):
    folder = os.path.join(home, "config", "ai.tarnwick.app")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "defaults.ini"), "w", encoding="utf-8") as ini:
        ini.write(f"[General]\nvesko.askVesko.mode={mode}\n")


def run_memory(binary, service, backend, mode, settle, home, log, smaps=None):
    """Memory along the tour, with the Ask tab opening in `mode`."""
    results = {}

    def measure(label):
        keep_smaps(process.pid, smaps, f"{mode}-{len(results)}.smaps")
        results[label] = memory(process.pid)

    codes_before = service.count()
    process, output, window = start_app(binary, backend, home, log,
                                        before=lambda: write_mode(home, mode))
    try:
        sign_in(process, output, service, codes_before)
        time.sleep(settle + 2)
        measure("after sign-in")
        xdotool("key", "--clearmodifiers", "ctrl+2")
        time.sleep(settle)
        xdotool("key", "--clearmodifiers", "ctrl+3")
        time.sleep(settle)
        if mode == "ask":
            # The composer has the keyboard when the tab opens.
            xdotool("type", "--delay", "30", "What was decided?")
            xdotool("key", "Return")
            time.sleep(8)
        else:
            time.sleep(5)
        measure("after the tour")
        xdotool("key", "--clearmodifiers", "ctrl+1")
        time.sleep(settle + 2)
        measure("back on the notes list")
        # A second tour shows whether what stays is bounded or grows with every visit.
        for shortcut in ("ctrl+2", "ctrl+3", "ctrl+1"):
            xdotool("key", "--clearmodifiers", shortcut)
            time.sleep(settle)
        time.sleep(2)
        measure("back again after a second tour")
        return results
    finally:
        stop(process)
        clear_keyring()


def mapping_sizes(path):
    """RSS and PSS in MiB of one smaps file, by mapped file (anonymous mappings as one)."""
    sizes = {}
    name = None
    with open(path, encoding="utf-8", errors="replace") as smaps:
        for line in smaps:
            fields = line.split()
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                name = fields[5] if len(fields) > 5 else "[anonymous]"
                if name.startswith("[stack") or name == "[heap]":
                    name = "[anonymous]"
                continue
            if fields and fields[0] in ("Rss:", "Pss:") and name is not None:
                entry = sizes.setdefault(name, {"Rss:": 0.0, "Pss:": 0.0})
                entry[fields[0]] += int(fields[1]) / 1024.0
    return sizes


def print_grown(before_path, after_path, top=10):
    before = mapping_sizes(before_path)
    after = mapping_sizes(after_path)
    grown = []
    for name, values in after.items():
        old = before.get(name, {"Rss:": 0.0, "Pss:": 0.0})
        grown.append((values["Pss:"] - old["Pss:"], values["Rss:"] - old["Rss:"], name))
    grown.sort(reverse=True)
    for pss, rss, name in grown[:top]:
        print(f"    {os.path.basename(name):<44}{rss:>+10.1f}{pss:>+10.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("app")
    parser.add_argument("devservice")
    parser.add_argument("bare")
    parser.add_argument("--port", type=int, default=18787)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--backends", default="default,software")
    parser.add_argument("--no-memory", action="store_true", help="idle CPU only")
    parser.add_argument("--smaps", help="keep each memory point's smaps in this folder")
    arguments = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("idle_cpu_memory: no X display (run it under scripts/test-env)")
    backends = arguments.backends.split(",")

    work = tempfile.mkdtemp(prefix="vesko-idle-bench.")
    service_process = subprocess.Popen(
        [arguments.devservice, "--port", str(arguments.port)], stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL)
    table = {}
    tours = {}
    try:
        service = Output(service_process.stdout)
        service.wait(r"^listening on ", "the development service", process=service_process,
                     timeout=15)
        clear_keyring()
        with open(os.path.join(work, "app.log"), "w", encoding="utf-8") as log:
            for backend in backends:
                column = table.setdefault(backend, {})
                column["bare window, spinner"] = run_bare(arguments.bare, "spinner", backend,
                                                          arguments.settle, arguments.seconds)
                column["bare window, text cursor"] = run_bare(
                    arguments.bare, "cursor", backend, arguments.settle, arguments.seconds)
                column.update(run_cpu(arguments.app, service, backend, arguments.settle,
                                      arguments.seconds, os.path.join(work, "home"), log))
                print(f"{backend}: " + "; ".join(f"{k} {v:.1f} %" for k, v in column.items()),
                      flush=True)
            if not arguments.no_memory:
                for mode in ("ask", "act"):
                    tours[mode] = run_memory(arguments.app, service, backends[0], mode,
                                             arguments.settle, os.path.join(work, "home"), log,
                                             arguments.smaps)
    finally:
        stop(service_process)
        shutil.rmtree(work, ignore_errors=True)

    labels = list(next(iter(table.values())).keys())
    print(f"\nidle CPU, % of one core over {arguments.seconds:.0f} s:")
    print(f"  {'':<40}" + "".join(f"{b:>12}" for b in backends))
    for label in labels:
        print(f"  {label:<40}" + "".join(f"{table[b].get(label, float('nan')):>11.1f}%"
                                         for b in backends))

    if tours:
        print(f"\nmemory of the application's process, MiB (backend {backends[0]}):")
        print(f"  {'':<48}{'RSS':>10}{'PSS':>10}")
        for mode, points in tours.items():
            for label, values in points.items():
                print(f"  {'tour with ' + mode + ': ' + label:<48}"
                      f"{values['rss']:>10.1f}{values['pss']:>10.1f}")
        if arguments.smaps:
            for mode in tours:
                print(f"\n  what the tour with {mode} left, back on the notes list against after"
                      " sign-in (MiB):")
                print_grown(os.path.join(arguments.smaps, f"{mode}-0.smaps"),
                            os.path.join(arguments.smaps, f"{mode}-2.smaps"))


if __name__ == "__main__":
    main()

