#!/usr/bin/python3
# A Chromium stand-in for the comment box, like lumicue_e2e_target: a page with one input that
# submits on Enter, shown by Chromium as a native Wayland window. The page posts every
# submitted line and every TAB to a small local server, which appends them, one per line, to
# the record file. Ends Chromium when it is ended itself.
# Usage: chromium_target.py <window title> <record file>
import html
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PAGE = """<!doctype html><meta charset="utf-8"><title>{title}</title>
<input id="box" autofocus style="width: 90%">
<script>
const box = document.getElementById("box");
let queue = Promise.resolve();
function post(entry) {{
  queue = queue.then(() => fetch("/record", {{method: "POST", body: entry}}));
}}
box.addEventListener("keydown", (e) => {{
  if (e.key === "Tab") {{ e.preventDefault(); post("TAB"); }}
  if (e.key === "Enter") {{ post("LINE " + box.value); box.value = ""; }}
}});
</script>
"""


def main():
    title, path = sys.argv[1], sys.argv[2]
    page = PAGE.format(title=html.escape(title)).encode("utf-8")
    lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(page)))
            self.end_headers()
            self.wfile.write(page)

        def do_POST(self):
            entry = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            with lock, open(path, "ab") as record:
                record.write(entry + b"\n")
            self.send_response(204)
            self.end_headers()

        def log_message(self, *args):
            pass

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix="lumicue-chromium-")
    browser = subprocess.Popen(
        ["chromium", "--ozone-platform=wayland", "--no-sandbox", "--no-first-run",
         "--no-default-browser-check", "--disable-gpu", "--password-store=basic",
         "--user-data-dir=" + profile,
         "--app=http://127.0.0.1:%d/" % server.server_address[1]],
        start_new_session=True)

    def stop(*_):
        try:
            os.killpg(browser.pid, signal.SIGTERM)
            browser.wait(timeout=5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            try:
                os.killpg(browser.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        shutil.rmtree(profile, ignore_errors=True)
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    browser.wait()
    stop()


if __name__ == "__main__":
    main()
