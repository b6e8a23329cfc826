#!/usr/bin/env python3
"""A loopback stand-in for the processing endpoint: it reads each upload in small chunks and
throws the bytes away, so that only the uploading process holds the file in memory (if it does).
It answers with the note whose id came in the form, and prints the body size to stderr."""
import json
import re
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer


class Sink(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        head = b""
        left = length
        while left > 0:
            chunk = self.rfile.read(min(left, 1 << 16))
            if not chunk:
                break
            if len(head) < (1 << 16):
                head += chunk[: (1 << 16) - len(head)]
            left -= len(chunk)
            tail = chunk
        found = re.search(rb'name="noteId"\r\n\r\n([^\r]*)\r\n', head + tail)
        note_id = found.group(1).decode() if found else "n-1"
        body = json.dumps({"note": {"id": note_id, "userId": "u-1", "title": "Imported",
                                    "createdAt": "2026-03-04T15:00:00Z", "status": "ready",
                                    "version": 1}}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        print(f"received {length}", file=sys.stderr, flush=True)

    def log_message(self, *args):
        pass


server = HTTPServer(("127.0.0.1", 0), Sink)
print(server.server_address[1], flush=True)
server.serve_forever()
