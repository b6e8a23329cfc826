#!/usr/bin/python3
"""End to end: the Act thread against the development service.

Inside scripts/test-env (a private D-Bus session and Xvfb):
  1. starts the accessibility bus and the development service (the agent's events 1.2 s apart, so
     that a turn can be seen), and signs in by e-mail code;
  2. starts the harness: the Ask/Act toggle, the mascot and its status pill over a real thread
     model, the thread's messages and a composer;
  3. switches the toggle to Ask and back, reading the chosen segment through AT-SPI;
  4. sends a message by typing it and pressing Return; the pill says "Vesko is thinking" while the
     turn runs and the service stores the message;
  5. approves the Slack plan the agent proposed; the pill says "Vesko is working" while it is
     carried out, and the service records the plan as done.
Screenshots of the mascot in each state are saved in <out>.

    act_e2e.py <build dir> <devservice> <harness> <out dir>
"""
import json
import os
import re
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y  # noqa: E402
import commands  # noqa: E402
import pyatspi  # noqa: E402

EMAIL = "dev@vesko.local"
build_dir, devservice, harness, out = sys.argv[1:5]
processes = []


def log(message):
    print(f"act e2e: {message}", file=sys.stderr, flush=True)


def fail(message):
    log(f"FAILED: {message}")
    if not commands.screenshot("root", os.path.join(out, "failure.png")):
        log("no screenshot of the failure: the display gave none")
    for name in ("devservice.log", "harness.log"):
        path = os.path.join(out, name)
        if os.path.exists(path):
            log(f"{name}:")
            with open(path, errors="replace") as text:
                for line in text.read().splitlines()[-40:]:
                    print(f"    {line}", file=sys.stderr)
    stop_all()
    sys.exit(1)


def wait_until(what, check, seconds=20):
    try:
        return a11y.wait_for(what, check, timeout=seconds)
    except a11y.NotFound as error:
        fail(str(error))


def stop_all():
    for process in reversed(processes):
        if isinstance(process, subprocess.Popen):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
        else:
            a11y.stop_accessibility_bus(process)
    processes.clear()


def call(base, method, path, token=None, body=None):
    request = urllib.request.Request(base + path, method=method)
    request.add_header("Accept", "application/json")
    if token:
        request.add_header("Authorization", f"Bearer {token}")
    data = None
    if body is not None:
        data = json.dumps(body).encode()
        request.add_header("Content-Type", "application/json")
    with urllib.request.urlopen(request, data, timeout=10) as response:
        return json.loads(response.read() or b"{}")


def shoot(name):
    window = commands.run(["xdotool", "search", "--onlyvisible", "--name", "^Vesko Act harness$"],
                          capture_output=True, text=True).stdout.split()
    target = window[0] if window else "root"
    commands.run(["import", "-window", target, os.path.join(out, f"mascot-{name}.png")],
                 check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def selected(accessible):
    return accessible.getState().contains(pyatspi.STATE_SELECTED)


def main():
    if not os.environ.get("DISPLAY"):
        fail("no X display (run under scripts/test-env)")
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        os.remove(os.path.join(out, name))

    processes.append(a11y.start_accessibility_bus())
    service_out = os.path.join(out, "devservice.out")
    processes.append(subprocess.Popen(
        [devservice, "--port", "0", "--agent-delay-ms", "1200", "--no-act-thread"],
        stdout=open(service_out, "w"), stderr=open(os.path.join(out, "devservice.log"), "w")))
    found = wait_until("the development service", lambda: re.search(
        r"listening on (http://127\.0\.0\.1:\d+)", open(service_out).read()))
    base = found.group(1)

    call(base, "POST", "/api/auth/email/send-otp", body={"email": EMAIL})
    code = wait_until("the sign-in code", lambda: (m := re.search(
        r"code for %s: (\d{6})" % re.escape(EMAIL), open(service_out).read())) and m.group(1))
    token = call(base, "POST", "/api/auth/email/verify-otp",
                 body={"email": EMAIL, "code": code})["token"]

    environment = dict(os.environ, VESKO_E2E_SERVICE=base, VESKO_E2E_TOKEN=token,
                       QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    processes.append(subprocess.Popen([harness], env=environment,
                                      stdout=open(os.path.join(out, "harness.out"), "w"),
                                      stderr=open(os.path.join(out, "harness.log"), "w")))
    app = wait_until("the harness in the accessibility tree",
                     lambda: a11y.application("vesko-act-harness", timeout=1))

    with a11y.screenshot_on_failure(os.path.join(out, "failure.png"), app):
        # The toggle: one control named "Vesko mode", Act chosen; Ask is chosen once clicked.
        a11y.find(app, "Vesko mode")
        ask = a11y.find(app, "Ask", "push button")
        act = a11y.find(app, "Act", "push button")
        wait_until("Act chosen", lambda: selected(act) and not selected(ask))
        a11y.click(ask)
        wait_until("Ask chosen", lambda: selected(ask) and not selected(act))
        a11y.click(act)
        wait_until("Act chosen again", lambda: selected(act))

        a11y.find(app, "Vesko")
        shoot("idle")

        # A message, typed and sent with Return.
        composer = a11y.find(app, "Message Vesko", "text")
        a11y.click(composer)
        a11y.type_text("Post the launch news to Slack")
        a11y.key("Return")
        a11y.find(app, "Vesko is thinking", timeout=10)
        shoot("thinking")
        thread = wait_until("the message on the service", lambda: [
            m for m in call(base, "GET", "/api/agent/thread?limit=40", token)["messages"]
            if m["role"] == "user" and m["text"] == "Post the launch news to Slack"])
        log(f"the service stored the message as {thread[0]['id']}")

        # The agent's plan, approved and carried out.
        approve = a11y.find(app, "Approve Post to Slack", "push button", timeout=20)
        wait_until("the mascot back at rest", lambda: a11y.find_all(app, "Vesko"), 10)
        a11y.press(approve)
        a11y.find(app, "Vesko is working", timeout=10)
        shoot("working")
        a11y.find(app, "Done: Post to Slack", timeout=20)
        a11y.find(app, "Vesko", timeout=10)
        plan = [m for m in call(base, "GET", "/api/agent/thread?limit=40", token)["messages"]
                if m["role"] == "assistant"][-1]
        if plan.get("planState") != "done":
            fail(f"the service has the plan as {plan.get('planState')!r}")
        log("the plan is done on the service")

    stop_all()
    log("passed")


if __name__ == "__main__":
    try:
        main()
    except SystemExit:
        raise
    except BaseException as error:  # noqa: BLE001 - the report names whatever went wrong
        fail(repr(error))
