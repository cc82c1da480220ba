#!/usr/bin/env python3
"""Looks at a Windows build's overlay page from the Linux side of Wine.

  overlay_probe.py check PORT
      The page is served on /, a foreign Host gets 403, and /ws sends the show state at once.
  overlay_probe.py watch PORT READY SEEN
      Headless Chromium renders the page; once it is connected, READY gets the text of #current;
      every later text of #current is appended to SEEN, one line each. Ends when SEEN's reader
      writes DONE beside it, or after two minutes.
Exit 0 when the checks held (check) or the page was read (watch); messages on stderr.
"""
import base64
import fcntl
import hashlib
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request


def fail(message):
    print("overlay_probe: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for_page(port, limit=120):
    until = time.monotonic() + limit
    while True:
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/", timeout=5) as reply:
                return reply.status, reply.read().decode("utf-8", "replace")
        except (urllib.error.URLError, ConnectionError, socket.timeout) as error:
            if time.monotonic() > until:
                fail(f"nothing answers on port {port}: {error}")
            time.sleep(0.3)


def status_with_host(port, host):
    request = urllib.request.Request(f"http://127.0.0.1:{port}/", headers={"Host": host})
    try:
        with urllib.request.urlopen(request, timeout=10) as reply:
            return reply.status
    except urllib.error.HTTPError as error:
        return error.code


def first_push_message(port):
    """The first text frame of /ws, as a page of this server would open it."""
    key = base64.b64encode(os.urandom(16)).decode()
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall((f"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                   f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                   f"Sec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.1:{port}\r\n\r\n").encode())
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = s.recv(4096)
            if not chunk:
                fail(f"/ws closed during the handshake: {data!r}")
            data += chunk
        head, rest = data.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        if " 101 " not in lines[0] + " ":
            fail(f"/ws did not switch protocols: {lines[0]}")
        accept = base64.b64encode(hashlib.sha1(
            (key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").encode()).digest()).decode()
        if not any(l.lower() == f"sec-websocket-accept: {accept.lower()}" for l in lines[1:]):
            fail(f"/ws answered with a wrong accept key: {lines}")

        def take(n):
            nonlocal rest
            while len(rest) < n:
                chunk = s.recv(4096)
                if not chunk:
                    fail("/ws closed before its first message")
                rest += chunk
            out, rest = rest[:n], rest[n:]
            return out

        b0, b1 = take(2)
        if b0 & 0x0F != 1:
            fail(f"/ws sent frame opcode {b0 & 0x0F}, not text")
        length = b1 & 0x7F
        if length == 126:
            length = int.from_bytes(take(2), "big")
        elif length == 127:
            length = int.from_bytes(take(8), "big")
        return json.loads(take(length).decode("utf-8"))


def check(port):
    status, body = wait_for_page(port)
    if status != 200 or 'id="current"' not in body:
        fail(f"/ gave {status} without the page: {body[:200]!r}")
    for host in ("evil.example", f"evil.example:{port}", f"127.0.0.1:{port + 1}"):
        got = status_with_host(port, host)
        if got != 403:
            fail(f"Host {host} got {got}, not 403")
    message = first_push_message(port)
    for field in ("previous", "current", "next", "row", "sent", "playing", "nextIsEnd",
                  "currentIsEnd"):
        if field not in message:
            fail(f"the first /ws message lacks {field}: {message}")
    if message["playing"] is not False or message["current"] != "":
        fail(f"the first /ws message is not the state of a program just started: {message}")
    print("overlay_probe: page, 403 and the first state checked", file=sys.stderr)


class DevTools:
    """Chromium's DevTools protocol over --remote-debugging-pipe (fd 3 in, fd 4 out)."""

    def __init__(self, url):
        chromium = os.environ.get("LUMICUE_CHROMIUM") or shutil.which("chromium")
        if not chromium:
            fail("chromium not found")
        self.profile = tempfile.mkdtemp(prefix="lumicue-overlay-chromium.")
        to_chromium_r, self.to_chromium = os.pipe()
        self.from_chromium, from_chromium_w = os.pipe()

        def fds():
            # Above 4 first, so that neither end is overwritten by the other's move. Runs
            # before the child closes what it does not keep: 3 and 4 are kept by number.
            read_end = fcntl.fcntl(to_chromium_r, fcntl.F_DUPFD, 10)
            write_end = fcntl.fcntl(from_chromium_w, fcntl.F_DUPFD, 10)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        self.process = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--no-default-browser-check", "--disable-extensions",
             "--disable-background-networking", "--disable-dev-shm-usage",
             "--window-size=1280,300", "--user-data-dir=" + self.profile,
             "--remote-debugging-pipe", url],
            pass_fds=(3, 4), preexec_fn=fds,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_chromium_r)
        os.close(from_chromium_w)
        self.buffer = b""
        self.next_id = 0
        self.session = None

    def call(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_chromium, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self.buffer:
                chunk = os.read(self.from_chromium, 65536)
                if not chunk:
                    fail(f"chromium ended during {method}")
                self.buffer += chunk
            raw, self.buffer = self.buffer.split(b"\0", 1)
            reply = json.loads(raw)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    fail(f"{method}: {reply['error']}")
                return reply["result"]

    def attach_to_page(self):
        until = time.monotonic() + 30
        while time.monotonic() < until:
            pages = [t for t in self.call("Target.getTargets", session=False)["targetInfos"]
                     if t["type"] == "page"]
            if pages:
                self.session = self.call("Target.attachToTarget",
                                         {"targetId": pages[0]["targetId"], "flatten": True},
                                         session=False)["sessionId"]
                return
            time.sleep(0.2)
        fail("chromium listed no page")

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        return result["result"].get("value")

    def close(self):
        self.process.kill()
        self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def watch(port, ready, seen):
    wait_for_page(port)
    browser = DevTools(f"http://127.0.0.1:{port}/")
    try:
        browser.attach_to_page()
        current = "(document.getElementById('current') || {}).textContent"
        until = time.monotonic() + 60
        while not browser.evaluate("document.body !== null && "
                                   "document.body.classList.contains('lc-connected')"):
            if time.monotonic() > until:
                fail("the page never connected to /ws")
            time.sleep(0.1)
        last = browser.evaluate(current) or ""
        with open(ready, "w", encoding="utf-8") as f:
            f.write(last + "\n")
        done = os.path.join(os.path.dirname(seen), "DONE")
        until = time.monotonic() + 120
        while time.monotonic() < until and not os.path.exists(done):
            text = browser.evaluate(current) or ""
            if text != last:
                last = text
                with open(seen, "a", encoding="utf-8") as f:
                    f.write(text + "\n")
            time.sleep(0.05)
    finally:
        browser.close()


if __name__ == "__main__":
    # Stopped from outside: still take Chromium down (the finally clauses).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        check(int(sys.argv[2]))
    elif len(sys.argv) == 5 and sys.argv[1] == "watch":
        watch(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    else:
        fail(__doc__)
