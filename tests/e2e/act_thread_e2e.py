#!/usr/bin/python3
"""End to end: the Act thread screen in the real application against the development service.

Signs in, opens the Ask tab and switches it to Act, and reads the service's sample thread through
the accessibility tree (multi-part replies, a quoted message, a photo and a PDF). Then, as a user
would with the mouse and the keyboard:
  1. reacts to the agent's last reply from its right-click menu (the service stores the emoji);
  2. replies to it from the same menu (the service stores the reply with the quoted id);
  3. sends a photo picked in the composer's file dialog (a path typed after Ctrl+L);
  4. opens the sample PDF: a stand-in viewer registered for PDFs receives the file, which must be
     the service's bytes, in the private "vesko-act-attachments" folder, readable only by us.
Each state is shot into <out>.

    act_thread_e2e.py <build dir> <devservice binary> <out dir>
"""
import os
import shutil
import stat
import sys
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import app_session  # noqa: E402
import commands  # noqa: E402
from app_session import (PORT, fail, find, keys, log, own_session, press, service_call,  # noqa: E402
                         shoot, start_signed_in, stop_all, type_text, wait_for)

app_session.configure("act-thread")

LAST_REPLY = ("Sure. Ask me to draft an e-mail when you're ready and I'll start from what you "
              "decided.")
QUOTE = "In reply to Vesko: Want me to draft that e-mail now?"
REACTION = "\U0001F44D"
REPLY_TEXT = "Make it short, please."
PHOTO_NAME = "Desk photo.jpg"
PHOTO_CAPTION = "The desk after the sync."


def all_named(app, name, role=None):
    import pyatspi

    def matches(a):
        return a is not None and a.name == name and (role is None or a.getRoleName() == role)
    return pyatspi.findAllDescendants(app, matches)


def showing(accessible):
    import pyatspi
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def centre(accessible):
    x, y, w, h = accessible.queryComponent().getExtents(0)  # screen coordinates
    return x + w // 2, y + h // 2


def right_click(accessible):
    x, y = centre(accessible)
    commands.run(["xdotool", "mousemove", str(x), str(y), "click", "3"], check=True)


def left_click(accessible):
    x, y = centre(accessible)
    commands.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def install_viewer():
    """A stand-in PDF viewer for xdg-open: it writes the path it was given to a log."""
    home = os.environ["HOME"]
    opened_log = os.path.join(home, "viewer-opened.txt")
    viewer = os.path.join(home, "stand_in_viewer.py")
    with open(viewer, "w") as script:
        script.write("#!/usr/bin/python3\nimport sys\n"
                     "with open(%r, 'a') as log:\n    log.write(sys.argv[1] + '\\n')\n"
                     % opened_log)
    os.chmod(viewer, 0o755)
    applications = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "vesko-e2e-viewer.desktop"), "w") as entry:
        entry.write("[Desktop Entry]\nType=Application\nName=Stand-in viewer\n"
                    "Exec=%s %%f\nMimeType=application/pdf;\nNoDisplay=true\n" % viewer)
    commands.run(["xdg-mime", "default", "vesko-e2e-viewer.desktop", "application/pdf"],
                 check=True)
    return opened_log


def thread(token):
    return service_call("GET", "/api/agent/thread?limit=100", token=token)["messages"]


def attachment_bytes(token, attachment_id):
    request = urllib.request.Request("http://127.0.0.1:%d/api/agent/attachments/%s"
                                     % (PORT, attachment_id))
    request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request, timeout=10) as reply:
        return reply.read(1 << 20)


def shown(app, name, role=None, timeout=10):
    """The accessible of that name that is on screen (hidden twins share names)."""
    return wait_for("%r on screen" % name,
                    lambda: next((a for a in all_named(app, name, role) if showing(a)), None),
                    timeout)


def open_menu_over(app, text):
    """Right-clicks the bubble that shows `text` and waits for its menu."""
    right_click(shown(app, text))
    return shown(app, "Reply", "push button")


def main():
    if not shutil.which("xdg-mime"):
        fail("xdg-mime is missing (scripts/bootstrap installs xdg-utils)")
    opened_log = install_viewer()
    # The agent's answers a moment apart rather than the default 0.7 s: the test waits on them.
    app = start_signed_in(service_args=("--agent-delay-ms", "150"))
    token = own_session()
    seeded = thread(token)
    target = next((m for m in seeded if m["text"] == LAST_REPLY), None)
    pdf = next((a for m in seeded for a in m.get("attachments", [])
                if a["mime"] == "application/pdf"), None)
    if not target or not pdf:
        fail("the service has no sample thread")

    # The Ask tab in Act mode shows the sample thread.
    press(find(app, "Ask Vesko", None, 20))
    press(find(app, "Act", None, 10))
    find(app, "Message Vesko", "text", 20)
    find(app, LAST_REPLY, None, 20)
    find(app, QUOTE, None, 10)
    find(app, "Here is what the team agreed on Monday.", None, 10)
    find(app, "Photo Whiteboard.jpg", None, 10)
    find(app, "File " + pdf["name"], None, 10)
    time.sleep(0.5)
    shoot("01-thread")

    # 1. A reaction from the bubble's menu.
    open_menu_over(app, LAST_REPLY)
    shoot("02-menu")
    left_click(shown(app, "React " + REACTION, "push button"))
    wait_for("the reaction on the service", lambda: next(
        (m for m in thread(token) if m["id"] == target["id"]), {}).get("reactions", {})
        .get("0") == REACTION)
    time.sleep(0.4)
    shoot("03-reacted")

    # 2. A reply from the menu: the composer quotes the bubble, Return sends.
    open_menu_over(app, LAST_REPLY)
    left_click(shown(app, "Reply", "push button"))
    find(app, "Cancel reply", None, 10)
    field = find(app, "Message Vesko", "text", 10)
    left_click(field)
    type_text(REPLY_TEXT)
    shoot("04-replying")
    keys("Return")

    def stored_reply():
        return next((m for m in thread(token) if m["role"] == "user"
                     and m["text"] == REPLY_TEXT), None)
    reply = wait_for("the reply on the service", stored_reply)
    if (reply.get("replyTo") or {}).get("id") != target["id"]:
        fail("the reply quotes %r, not %r" % (reply.get("replyTo"), target["id"]))
    if not (reply["replyTo"].get("text") or "") or reply["replyTo"]["text"] not in LAST_REPLY:
        fail("the reply's quote reads %r" % reply["replyTo"].get("text"))
    find(app, "In reply to Vesko: " + LAST_REPLY, None, 20)
    wait_for("the agent's answer", lambda: thread(token)[-1]["role"] == "assistant")
    time.sleep(0.4)
    shoot("05-replied")

    # 3. A photo through the composer's file dialog, with a caption.
    photo = os.path.join(os.environ["HOME"], PHOTO_NAME)
    shutil.copyfile(os.path.join(HERE, "..", "..", "tools", "devservice", "fixtures",
                                 "act_whiteboard.jpg"), photo)
    left_click(shown(app, "Add photos or files", "push button"))
    left_click(shown(app, "Upload photos or files", "push button"))
    wait_for("the file dialog", lambda: all_named(app, "Add", "push button"))
    time.sleep(0.5)
    keys("ctrl+l")
    time.sleep(0.3)
    keys("ctrl+a")
    type_text(photo)
    shoot("06-file-dialog")
    keys("Return")
    time.sleep(0.3)
    # A typed file's path may only select it; Add takes it then.
    if all_named(app, "Add", "push button"):
        press(all_named(app, "Add", "push button")[0])
    wait_for("the photo in the composer", lambda: any(
        showing(a) for a in all_named(app, "Remove " + PHOTO_NAME)) or all_named(
        app, PHOTO_NAME))
    left_click(find(app, "Message Vesko", "text", 10))
    type_text(PHOTO_CAPTION)
    shoot("07-photo-drafted")
    keys("Return")

    def stored_photo():
        message = next((m for m in thread(token) if m["text"] == PHOTO_CAPTION), None)
        return message and next((a for a in message.get("attachments", [])
                                 if a["kind"] == "image"), None)
    sent = wait_for("the photo on the service", stored_photo)
    if sent["mime"] != "image/jpeg" or not sent.get("width") or not sent.get("height"):
        fail("the photo was stored as %r" % sent)
    if not attachment_bytes(token, sent["id"]).startswith(b"\xff\xd8\xff"):
        fail("the stored photo is no JPEG")
    find(app, "Photo " + sent["name"], None, 20)
    time.sleep(0.6)
    shoot("08-photo-sent")

    # 4. The sample PDF opens from a private copy.
    card = find(app, "File " + pdf["name"], None, 10)
    press(card)
    opened = wait_for("the viewer to be given the PDF", lambda: os.path.exists(opened_log)
                      and open(opened_log).read().split("\n")[0])
    log("opened " + opened)
    folder = os.path.dirname(os.path.dirname(opened))
    if os.path.basename(folder) != "vesko-act-attachments":
        fail("the PDF was opened from %s" % opened)
    if stat.S_IMODE(os.stat(folder).st_mode) & 0o077:
        fail("others may read %s" % folder)
    if os.path.basename(opened) != pdf["name"]:
        fail("the copy is named %r" % os.path.basename(opened))
    mode = stat.S_IMODE(os.stat(opened).st_mode)
    if mode != 0o600:
        fail("the copy's mode is %o" % mode)
    if os.stat(opened).st_uid != os.getuid():
        fail("the copy belongs to someone else")
    with open(opened, "rb") as copy:
        if copy.read(1 << 20) != attachment_bytes(token, pdf["id"]):
            fail("the copy differs from the service's file")
    shoot("09-pdf-opened")
    log("passed")


if __name__ == "__main__":
    try:
        main()
    finally:
        stop_all()
