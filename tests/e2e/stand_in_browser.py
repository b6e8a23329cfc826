#!/usr/bin/python3
"""The user's browser in the end-to-end test of connecting: registered in the test's XDG folders
as the handler of http and https, it opens a provider's consent page of the development service,
follows one of its links (Allow, Deny or Cancel) and hands the address the service redirects to,
the application's callback, to xdg-open, as a browser does with a scheme it does not handle.

Each page it is given is numbered. It records "page-<n>" in $VESKO_E2E_BROWSER_DIR and waits for
the test to write "go-<n>", which names the link to follow; just before xdg-open it records the
time in "opened-<n>".

    stand_in_browser.py <address>
"""
import html
import http.client
import os
import re
import subprocess
import sys
import time
import urllib.parse
import urllib.request


def main():
    address = sys.argv[1]
    folder = os.environ["VESKO_E2E_BROWSER_DIR"]
    number = 1 + sum(1 for name in os.listdir(folder) if name.startswith("page-"))
    with open(os.path.join(folder, f"page-{number}"), "w") as page_file:
        page_file.write(address)

    gate = os.path.join(folder, f"go-{number}")
    deadline = time.monotonic() + 120
    while not os.path.exists(gate):
        if time.monotonic() > deadline:
            sys.exit(f"stand-in browser: nobody said which link to follow on page {number}")
        time.sleep(0.05)
    time.sleep(0.05)  # the test writes the file, then closes it
    with open(gate) as gate_file:
        link = gate_file.read().strip() or "allow"

    with urllib.request.urlopen(address, timeout=10) as response:
        page = response.read().decode("utf-8")
    found = re.search(r'id="%s" href="([^"]+)"' % re.escape(link), page)
    if not found:
        sys.exit(f"stand-in browser: page {number} has no {link!r} link")
    target = urllib.parse.urlsplit(urllib.parse.urljoin(address, html.unescape(found.group(1))))

    # The redirect goes to a scheme only the desktop knows: read it instead of following it.
    connection = http.client.HTTPConnection(target.hostname, target.port, timeout=10)
    connection.request("GET", f"{target.path}?{target.query}")
    answer = connection.getresponse()
    callback = answer.getheader("Location")
    if answer.status != 302 or not callback:
        sys.exit(f"stand-in browser: page {number} answered {answer.status} without a redirect")

    with open(os.path.join(folder, f"opened-{number}"), "w") as opened:
        opened.write(str(int(time.time() * 1000)))
    subprocess.run(["xdg-open", callback], check=True)


if __name__ == "__main__":
    main()
