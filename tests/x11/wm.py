"""A private X display for the checks under tests/x11: Xvfb started with
-displayfd, optionally with openbox (Debian's, default settings) as its window
manager, and what the window manager knows about the windows (stacking order,
WM_TRANSIENT_FOR, names, types, states), read with xprop."""
import os
import re
import select
import shutil
import subprocess
import tempfile
import time

TIMEOUT = 20.0


class Failure(Exception):
    pass


def poll(what, condition, timeout=TIMEOUT):
    """Calls condition() until it gives a true value, which it returns; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"{what}: not reached")
        select.select([], [], [], 0.02)


class Display:
    """Xvfb on a display number of its own; with wm=True openbox manages it."""

    def __init__(self, size="1024x768x24", wm=False):
        self.processes = []
        self.managed = wm
        self.home = tempfile.TemporaryDirectory()
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + TIMEOUT
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                self.close()
                raise Failure("Xvfb did not report its display")
            chunk = os.read(read_end, 16)
            if not chunk:
                self.close()
                raise Failure("Xvfb ended before it reported its display")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("KV_TEST", None)
        if wm:
            # Its own configuration folder: the defaults, whatever the user has.
            wm_env = dict(self.env, HOME=self.home.name, XDG_CONFIG_HOME=os.path.join(self.home.name, "config"))
            self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=wm_env,
                                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            poll("openbox manages the display", lambda: self.root_property("_NET_SUPPORTING_WM_CHECK"))

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(TIMEOUT)
                except subprocess.TimeoutExpired:
                    p.kill()
        self.processes = []
        self.home.cleanup()

    def xdo(self, *args):
        """Runs xdotool on this display; fails when it fails or does not answer."""
        try:
            run = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True,
                                 timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"xdotool {' '.join(map(str, args))}: no answer")
        if run.returncode != 0:
            raise Failure(f"xdotool {' '.join(map(str, args))}: {run.stderr.strip()}")

    def xprop(self, *args):
        run = subprocess.run(["xprop", *args], env=self.env, capture_output=True, text=True, timeout=TIMEOUT)
        return run.stdout if run.returncode == 0 else ""

    def root_property(self, name):
        out = self.xprop("-root", name)
        return "" if "not found" in out or "no such atom" in out else out

    def stacking(self):
        """The managed windows, bottom to top."""
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", self.root_property("_NET_CLIENT_LIST_STACKING"))]

    def active(self):
        ids = re.findall(r"0x[0-9a-f]+", self.root_property("_NET_ACTIVE_WINDOW"))
        return int(ids[0], 16) if ids else 0

    def props(self, window):
        """WM_TRANSIENT_FOR (0 when absent), the name, WM_CLASS, the window type and state atoms."""
        out = self.xprop("-id", str(window), "WM_TRANSIENT_FOR", "_NET_WM_NAME", "WM_CLASS", "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_STATE")
        found = {"transient_for": 0, "name": "", "class": [], "type": [], "state": []}
        for line in out.splitlines():
            key, _, value = line.partition("=")
            if key.startswith("WM_TRANSIENT_FOR"):
                ids = re.findall(r"0x[0-9a-f]+", line)  # "...(WINDOW): window id # 0x..."
                found["transient_for"] = int(ids[0], 16) if ids else 0
            elif key.startswith("_NET_WM_NAME"):
                found["name"] = value.strip().strip('"')
            elif key.startswith("WM_CLASS"):
                found["class"] = re.findall(r'"([^"]*)"', value)
            elif key.startswith("_NET_WM_WINDOW_TYPE"):
                found["type"] = [a.strip() for a in value.split(",") if a.strip()]
            elif key.startswith("_NET_WM_STATE"):
                found["state"] = [a.strip() for a in value.split(",") if a.strip()]
        return found

    def when_root_changes(self, what, condition, timeout=TIMEOUT):
        """Checks condition() at once and again each time the window manager
        changes the stacking order or the active window (xprop -spy reports
        them), until it gives a true value, which it returns. The bound is
        reached only by a failing check."""
        spy = subprocess.Popen(["xprop", "-root", "-spy", "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST_STACKING"],
                               env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + timeout
            while True:
                value = condition()
                if value:
                    return value
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failure(f"{what}: not reached")
                if select.select([spy.stdout], [], [], left)[0] and not os.read(spy.stdout.fileno(), 4096):
                    return poll(what, condition, max(left, 0.1))  # the spy ended: look now and then
        finally:
            spy.terminate()
            spy.wait(TIMEOUT)

    def window_named(self, name):
        """The managed window with this name, or 0."""
        for w in self.stacking():
            if self.props(w)["name"] == name:
                return w
        return 0

    def check_dialog(self, what, name, owner_name=None, modal=True):
        """The window called `name` is managed, on top of the stacking order,
        active, a dialog (modal when asked), transient for the window called
        owner_name when one is given. Returns its id."""
        window = poll(f"{what}: a window called {name!r} is managed", lambda: self.window_named(name))

        def settled():
            return self.stacking() and self.stacking()[-1] == window and self.active() == window

        try:
            self.when_root_changes(f"{what}: on top and active", settled)
        except Failure:
            names = [self.props(w)["name"] for w in self.stacking()]
            raise Failure(f"{what}: {name!r} not on top and active; stacking {names}, active {self.active():#x}")
        p = self.props(window)
        if "_NET_WM_WINDOW_TYPE_DIALOG" not in p["type"]:
            raise Failure(f"{what}: {name!r} is not typed as a dialog: {p['type']}")
        if modal and "_NET_WM_STATE_MODAL" not in p["state"]:
            raise Failure(f"{what}: {name!r} is not modal: {p['state']}")
        if owner_name is not None:
            owner = self.window_named(owner_name)
            if not owner or p["transient_for"] != owner:
                raise Failure(f"{what}: {name!r} is transient for {p['transient_for']:#x}, not {owner_name!r} ({owner:#x})")
        return window


def have_openbox():
    return shutil.which("openbox") is not None and shutil.which("xprop") is not None


def ended(process, what):
    """Waits for the process to end with 0; fails naming `what` otherwise."""
    try:
        rc = process.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"{what} did not end")
    if rc != 0:
        raise Failure(f"{what} ended with {rc}")


def preflight():
    """Why a check under openbox cannot run: 77 (skipped) without Xvfb, 1 when
    a tool of the checks is missing; None when all are there."""
    if not shutil.which("Xvfb"):
        print("SKIPPED: Xvfb is not installed (apt-get install xvfb)")
        return 77
    for tool in ("xdotool", "openbox", "xprop", "xwininfo"):
        if not shutil.which(tool):
            print(f"FAILED: {tool} is not installed (scripts/setup.sh)")
            return 1
    return None


def outcome(display, process, log, check, passed):
    """Runs check(); on a failure ends the process and prints why with its
    log. Closes the display. The exit code of the check."""
    try:
        check()
    except Failure as e:
        if process.poll() is None:
            process.kill()
        print("FAILED:", e)
        log.seek(0)
        print(log.read())
        return 1
    finally:
        display.close()
    print(passed)
    return 0
