#!/usr/bin/python3
"""End to end: the settings of the real application against the development service.

Signs in, opens the settings with Ctrl+, and through the accessibility tree, the keyboard and
the pointer: picks the dark theme and a display language (read back from the service), turns
meeting detection off and the login item off and on again (read back from the files on this computer), enrols
a voice profile from the test environment's sine microphone (read back from the service), then
deletes the account and lands on the sign-in screen; this user's files, keychain item and cookie
are gone while this computer's preferences and the autostart entry stay. A screenshot of each
page, an open select, the recording card and the delete dialog is kept in <out>.

    settings_e2e.py <build dir> <devservice binary> <out dir>
"""
import os
import sys
import time
import urllib.error

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_session  # noqa: E402
import commands  # noqa: E402
from app_session import (EMAIL, OUT, click, fail, find, keys, log, own_session, press,  # noqa: E402
                         service_call, shoot, start_signed_in, stop_all, type_text, wait_for)

app_session.configure("settings")


def settings_of(token):
    return service_call("GET", "/api/user/settings", token=token)["settings"]


def keychain_has_session():
    return commands.run(["secret-tool", "lookup", "server", "ai.tarnwick.app",
                         "user", "vesko-session"], capture_output=True).returncode == 0


def page(app, title, heading=None):
    press(find(app, title, "push button"))
    find(app, heading or title, "heading")


def main():
    if commands.run(["pactl", "info"], capture_output=True).returncode:
        fail("no audio server (run under scripts/test-env)")
    home = os.path.join(OUT, "settings-home")
    commands.run(["rm", "-rf", home], check=False)
    config = os.path.join(home, "config")
    data = os.path.join(home, "data")
    app = start_signed_in({"XDG_CONFIG_HOME": config, "XDG_DATA_HOME": data,
                           "XDG_CACHE_HOME": os.path.join(home, "cache")})
    import pyatspi
    token = own_session()
    user_id = service_call("GET", "/api/auth/me", token=token)["user"]["id"]
    accounts = os.path.join(data, "ai.tarnwick.app", "Vesko", "Accounts")
    wait_for("the account's cache folder", lambda: os.path.isdir(os.path.join(accounts, user_id)))
    if not keychain_has_session():
        fail("the session is not in the keychain")

    keys("ctrl+comma")
    find(app, "Settings", "dialog")
    find(app, "Connected Email", None, exact=False)
    shoot("01-account")

    # Preferences: the theme and a language, each saved on the service at once.
    page(app, "Preferences")
    shoot("02-preferences")
    press(find(app, "Dark theme", "push button"))
    wait_for("the dark theme on the service", lambda: settings_of(token)["themePreference"] == "dark")
    click(find(app, "Display language", "combo box"))
    find(app, "Deutsch", "push button")
    time.sleep(0.4)
    shoot("03-open-select")
    press(find(app, "Deutsch", "push button"))
    wait_for("the language on the service", lambda: settings_of(token)["displayLanguage"] == "de")

    page(app, "Personalization")
    shoot("04-personalization")

    # Notifications: detection is this computer's, the login item is the autostart entry.
    page(app, "Notifications")
    detect = find(app, "Detect Meetings", "check box")
    click(detect)
    defaults = os.path.join(config, "ai.tarnwick.app", "defaults.ini")
    wait_for("detection off in the defaults",
             lambda: "meetingDetection.enabled=false" in open(defaults).read())
    # The first launch registered the login item: the switch takes it away and puts it back.
    autostart = os.path.join(config, "autostart", "ai.tarnwick.app.desktop")
    wait_for("the autostart entry of the first launch", lambda: os.path.exists(autostart))
    login = find(app, "Open Vesko at Login", "check box")
    click(login)
    wait_for("the autostart entry to go", lambda: not os.path.exists(autostart))
    time.sleep(0.3)
    click(login)
    wait_for("the autostart entry", lambda: os.path.exists(autostart))
    if "Hidden=true" in open(autostart).read():
        fail("the autostart entry is hidden")
    shoot("05-notifications")

    # Voice: a sample read from the sine microphone becomes the voice profile.
    page(app, "Voice Profile", "Voice Profile & Biometrics")
    shoot("06-voice")
    press(find(app, "+ Add your voice profile", "push button"))
    press(find(app, "Agree and start recording", "push button"))
    done = find(app, "Done", "push button", 25)
    shoot("07-voice-recording")
    press(done)
    wait_for("the voice profile on the service", lambda: service_call(
        "GET", "/api/user/voice-profile", token=token)["profile"]["enrolled"], 30)
    find(app, "Active", None)
    find(app, "Voice profile saved", None, 10, exact=False)

    page(app, "Connectors")
    page(app, "About Vesko")
    shoot("08-about")

    # The account goes: the dialog, the typed address, the sign-in screen.
    page(app, "Account")
    press(find(app, "Delete account…", "push button"))
    field = find(app, "Type %s to confirm" % EMAIL, "text")
    shoot("09-delete-dialog")
    click(field)
    type_text(EMAIL.upper())
    press(find(app, "Delete account permanently", "push button"))
    find(app, "Email address", "text", 30)
    shoot("10-signed-out")

    try:
        service_call("GET", "/api/auth/me", token=token)
        fail("the account still answers")
    except urllib.error.HTTPError as error:
        if error.code != 401:
            fail("the service answered %d" % error.code)
    wait_for("the account's cache folder to go",
             lambda: not os.path.exists(os.path.join(accounts, user_id)))
    recordings = os.path.join(data, "ai.tarnwick.app", "Recordings")
    if os.path.isdir(recordings) and os.listdir(recordings):
        fail("recordings are left: %s" % os.listdir(recordings))
    if keychain_has_session():
        fail("the keychain item is left")
    if "meetingDetection.enabled=false" not in open(defaults).read():
        fail("this computer's preferences went")
    if not os.path.exists(autostart):
        fail("the autostart entry went")
    log("passed; screenshots in " + OUT)


try:
    main()
finally:
    stop_all()
