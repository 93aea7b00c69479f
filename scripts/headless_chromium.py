#!/usr/bin/python3
"""Loads a page in headless Chromium and says what a reader would see: every image with its
natural and shown size, the console's messages and the page's errors; optionally a screenshot.

usage: scripts/headless_chromium.py PAGE.html [--screenshot OUT.png] [--width W] [--height H]

prints one JSON object: {"title": ..., "images": [{"alt", "complete", "natural": [w, h],
"shown": [w, h]}, ...], "console": [{"level", "text"}, ...]} with the console holding the
console API's messages, uncaught exceptions and the browser's log entries (a resource that did not
load, say). The browser is Debian's chromium: the one named by ZELKA_CHROMIUM, else chromium
on PATH. It talks the DevTools protocol over a pipe (--remote-debugging-pipe: no port, no
network), runs with a fresh profile that is removed afterwards, and without its sandbox only
when run as root (where the sandbox cannot start).
"""

import argparse
import base64
import fcntl
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--remote-debugging-pipe"]

# Run in the page after it has loaded: its title and what became of each image.
IMAGES = """JSON.stringify({title: document.title, images: Array.from(document.images).map(img => {
  const box = img.getBoundingClientRect();
  return {alt: img.alt, complete: img.complete, natural: [img.naturalWidth, img.naturalHeight],
          shown: [Math.round(box.width), Math.round(box.height)]};
})})"""


def find_chromium():
    """The chromium program: ZELKA_CHROMIUM, else chromium (or chromium-browser) on PATH; None."""
    named = os.environ.get("ZELKA_CHROMIUM")
    if named:
        return named if shutil.which(named) else None
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    return None


class DevTools:
    """The DevTools protocol over Chromium's pipe: fd 3 carries commands to the browser, fd 4 its
    answers and events, each message JSON ended by a NUL byte."""

    def __init__(self, program, profile, width, height):
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        flags = FLAGS + [f"--user-data-dir={profile}", f"--window-size={width},{height}"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")

        def pipes_at_3_and_4():
            # Copied above 9 first, so that neither end lands on the other's number.
            a = fcntl.fcntl(to_browser_read, fcntl.F_DUPFD, 10)
            b = fcntl.fcntl(from_browser_write, fcntl.F_DUPFD, 10)
            os.dup2(a, 3)
            os.dup2(b, 4)

        # pass_fds keeps 3 and 4 open in the browser (the others are closed after preexec_fn).
        self.process = subprocess.Popen([program, *flags, "about:blank"], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        preexec_fn=pipes_at_3_and_4, pass_fds=(3, 4))
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._buffer = b""
        self._next_id = 0
        self.events = []

    def _read_message(self, deadline):
        while b"\0" not in self._buffer:
            if time.monotonic() > deadline:
                raise TimeoutError("chromium did not answer in time")
            chunk = os.read(self._from_browser, 65536)
            if not chunk:
                raise RuntimeError("chromium closed its DevTools pipe")
            self._buffer += chunk
        message, _, self._buffer = self._buffer.partition(b"\0")
        return json.loads(message)

    def call(self, method, params=None, session=None, timeout=60.0):
        """Sends a command and returns its result; events that arrive meanwhile are kept."""
        self._next_id += 1
        command = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            command["sessionId"] = session
        os.write(self._to_browser, json.dumps(command).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            message = self._read_message(deadline)
            if message.get("id") == self._next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self.events.append(message)

    def wait_for(self, method, timeout=60.0):
        """Waits for an event (or finds it among those kept)."""
        deadline = time.monotonic() + timeout
        for event in self.events:
            if event.get("method") == method:
                return event
        while True:
            message = self._read_message(deadline)
            self.events.append(message)
            if message.get("method") == method:
                return message

    def close(self):
        try:
            self.call("Browser.close", timeout=10.0)
        except Exception:  # the browser may be gone already
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)


def console_of(events):
    """The console's messages, uncaught exceptions and log entries among the events."""
    out = []
    for event in events:
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            out.append({"level": params.get("type", "log"), "text": text})
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            out.append({"level": "error", "text": details.get("exception", {}).get("description", details.get("text"))})
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            out.append({"level": entry.get("level", "info"), "text": entry.get("text", "") + " " + entry.get("url", "")})
    return out


def look(page, screenshot=None, width=1100, height=1400, program=None):
    """What headless Chromium shows of page (a file): the JSON object of this script, and the
    screenshot of the first width x height pixels written to screenshot when given."""
    program = program or find_chromium()
    if program is None:
        raise FileNotFoundError("no chromium: install Debian's chromium or name it with ZELKA_CHROMIUM")
    with tempfile.TemporaryDirectory(prefix="zelka-chromium-") as profile:
        tools = DevTools(program, profile, width, height)
        try:
            target = tools.call("Target.createTarget", {"url": "about:blank"})["targetId"]
            session = tools.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
            for domain in ("Page", "Runtime", "Log"):
                tools.call(f"{domain}.enable", session=session)
            tools.call("Emulation.setDeviceMetricsOverride",
                       {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False}, session=session)
            tools.events.clear()
            tools.call("Page.navigate", {"url": pathlib.Path(page).resolve().as_uri()}, session=session)
            tools.wait_for("Page.loadEventFired")
            seen = tools.call("Runtime.evaluate", {"expression": IMAGES, "returnByValue": True}, session=session)
            result = json.loads(seen["result"]["value"])
            if screenshot:
                shot = tools.call("Page.captureScreenshot", {"format": "png"}, session=session)
                pathlib.Path(screenshot).write_bytes(base64.b64decode(shot["data"]))
            result["console"] = console_of(tools.events)
        finally:
            tools.close()
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("page")
    parser.add_argument("--screenshot", metavar="OUT.png")
    parser.add_argument("--width", type=int, default=1100)
    parser.add_argument("--height", type=int, default=1400)
    args = parser.parse_args()
    try:
        print(json.dumps(look(args.page, args.screenshot, args.width, args.height), indent=1))
    except (OSError, RuntimeError, TimeoutError) as error:
        sys.exit(f"headless_chromium.py: {error}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
