"""Drives x11_input_host on a private Xvfb display with real pointer and
keyboard input through xdotool and checks what the program reports in its
state file: the keyboard still reaches a text box after a tooltip and after a
pop-up menu, Tab order, Enter and Escape in a modal dialog, the wheel over a
list, a click outside an open menu-bar list closes it, and moving over pop-up
menus while they close raises no X error.

With --wm the same runs once more under openbox, the main form covering the
screen: the dialog must then come up as a modal dialog transient for the main
form, on top and active, and a click reaches it.

Every wait is a bounded poll of the state file; nothing sleeps for a fixed
time. Exits 77 (skipped) when Xvfb is not installed."""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

import wm
from wm import TIMEOUT, Failure

SKIP = 77


class Session:
    def __init__(self, program, display, folder, full=None):
        self.display = display
        self.env = display.env
        self.path = os.path.join(folder, "state")
        self.log = open(os.path.join(folder, "host.log"), "w+")
        full = display.managed if full is None else full
        args = [program, self.path] + (["full"] if full else [])
        self.host = subprocess.Popen(args, env=self.env, stdin=subprocess.PIPE,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.state = {}
        self.pointer = None

    def read(self):
        try:
            with open(self.path) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return {}
        return dict(line.split("=", 1) for line in lines if "=" in line)

    def wait(self, what, condition):
        """Polls the state until condition(state) holds; fails after TIMEOUT."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            self.state = self.read()
            if self.state and condition(self.state):
                return self.state
            if self.host.poll() is not None:
                raise Failure(f"{what}: the program ended with {self.host.returncode}")
            if time.monotonic() > deadline:
                raise Failure(f"{what}: not reached; state {self.state}")
            select.select([], [], [], 0.01)  # poll interval

    def rect(self, name):
        x, y, w, h = (int(v) for v in self.state[name].split())
        return x, y, w, h

    def at(self, name, dx=None, dy=None):
        x, y, w, h = self.rect(name)
        return x + (w // 2 if dx is None else dx), y + (h // 2 if dy is None else dy)

    def xdo(self, *args):
        self.display.xdo(*args)

    def move(self, x, y):
        # --sync waits for the pointer to move, which it does not when it is there already.
        if (x, y) != self.pointer:
            self.xdo("mousemove", "--sync", x, y)
            self.pointer = (x, y)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdo("click", button)

    def type(self, text):
        self.xdo("type", "--delay", "0", text)

    def key(self, *keys):
        self.xdo("key", "--delay", "0", *keys)

    def close(self):
        self.host.stdin.close()
        try:
            rc = self.host.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            self.host.kill()
            raise Failure("the program did not end when its input closed")
        if rc != 0:
            raise Failure(f"the program ended with {rc}")

    def output(self):
        self.log.seek(0)
        return self.log.read()


def check(s):
    s.wait("the form is up", lambda st: st.get("ready") == "1" and st["form"] != "0 0 0 0")

    # A tooltip comes and goes; the keyboard stays with the text box.
    s.click(*s.at("rect.Text1"))
    s.wait("a click focuses Text1", lambda st: st["focus"] == "Text1")
    s.move(*s.at("form", dx=300, dy=250))
    s.move(*s.at("rect.Text1", dx=30))
    s.wait("the tooltip shows", lambda st: st["tooltip"] == "Your name")
    s.type("ab")
    s.wait("typing while the tooltip shows", lambda st: st["text1"] == "ab")
    s.move(*s.at("form", dx=300, dy=250))
    s.wait("the tooltip goes", lambda st: st["tooltip"] == "")
    s.type("c")
    s.wait("typing after the tooltip went", lambda st: st["text1"] == "abc")

    # A pop-up menu, dismissed with Escape and chosen with a click.
    free = s.at("form", dx=300, dy=250)
    s.click(*free, button=3)
    s.wait("the pop-up menu opens", lambda st: st["popup"] != "0 0 0 0")
    s.key("Escape")
    s.wait("Escape closes the pop-up menu", lambda st: st["popup"] == "0 0 0 0")
    s.type("d")
    s.wait("typing after the pop-up menu", lambda st: st["text1"] == "abcd" and st["focus"] == "Text1")
    s.click(*free, button=3)
    s.wait("the pop-up menu opens again", lambda st: st["popup"] != "0 0 0 0")
    s.click(*s.at("popup", dy=18 + 9))  # the second row
    s.wait("a click chooses Two", lambda st: st["chosen"] == "popup Two" and st["popup"] == "0 0 0 0")
    s.type("e")
    s.wait("typing after a chosen pop-up item", lambda st: st["text1"] == "abcde")

    # Tab order: the text boxes, the list, the button, the menu bar, and round again.
    visited = []
    for _ in range(5):
        before = s.state["focus"]
        s.key("Tab")
        visited.append(s.wait("Tab moves the focus", lambda st, b=before: st["focus"] != b)["focus"])
    if visited != ["Text2", "List1", "Open", "FileMenu", "Text1"]:
        raise Failure(f"Tab order {visited}")
    s.key("shift+Tab", "shift+Tab")
    s.wait("Shift+Tab goes back", lambda st: st["focus"] == "Open")
    if s.state["text1"] != "abcde" or s.state["text2"] != "":
        raise Failure(f"Tab typed into a box: {s.state}")

    # The dialog: its first field has the focus; Enter is OK, Escape Cancel.
    s.key("Return")
    s.wait("Enter on the button opens the dialog", lambda st: st.get("dialogShown") == "1" and st["focus"] == "First")
    if s.display.managed:
        s.display.check_dialog("the dialog", "Dialog", owner_name="Input")
    s.type("x")
    s.key("Tab")
    s.wait("Tab in the dialog", lambda st: st["focus"] == "Second")
    s.type("y")
    s.key("Return")
    s.wait("Enter presses OK", lambda st: st["answers"] == "ok x/y" and st["dialogShown"] == "0")
    s.wait("the focus is back on the button", lambda st: st["active"] == "Input" and st["focus"] == "Open")
    s.key("Return")
    s.wait("the dialog again", lambda st: st["dialogShown"] == "1")
    s.key("Escape")
    s.wait("Escape presses Cancel", lambda st: st["answers"] == "ok x/y;cancel" and st["dialogShown"] == "0")
    s.key("Return")
    s.wait("the dialog once more", lambda st: st["dialogShown"] == "1" and "rect.Cancel" in st)
    s.click(*s.at("rect.Cancel"))
    s.wait("a click on Cancel", lambda st: st["answers"] == "ok x/y;cancel;cancel" and st["dialogShown"] == "0")
    s.wait("the focus is back on the button again", lambda st: st["active"] == "Input" and st["focus"] == "Open")

    # The wheel scrolls the list under the pointer, not the focused control.
    s.move(*s.at("rect.List1"))
    s.xdo("click", "5", "click", "5")
    s.wait("the wheel scrolls the list", lambda st: int(st["listTop"]) >= 6)
    top = int(s.state["listTop"])
    s.xdo("click", "4")
    s.wait("and back", lambda st: int(st["listTop"]) == top - 3)

    # The menu bar's list closes at a click outside it; the keyboard still works.
    s.click(*s.at("rect.FileMenu"))
    s.wait("a click on the title opens the list", lambda st: st["barOpen"] == "1")
    s.click(*s.at("form", dx=300, dy=250))
    s.wait("a click outside closes it", lambda st: st["barOpen"] == "0")
    s.click(*s.at("rect.Text2"))
    s.type("z")
    s.wait("typing after the menu list", lambda st: st["text2"] == "z")

    # Moving over pop-up menus while they close.
    for _ in range(10):
        s.click(*free, button=3)
        s.wait("a pop-up menu opens", lambda st: st["popup"] != "0 0 0 0")
        x, y, w, h = s.rect("popup")
        moves = []
        for step in range(8):
            moves += ["mousemove", x + 5 + step * 3, y + 3 + (step * 7) % h]
        s.xdo(*moves[:12], "key", "Escape", *moves[12:])
        s.pointer = None
        s.wait("the pop-up menu closes", lambda st: st["popup"] == "0 0 0 0")
    if s.state["xerrors"] != "0":
        raise Failure(f"X errors while pop-up menus closed: {s.state['xerrors']}")


def run(program, display, check, full=None):
    """Runs `check` on a session of the host on `display`, then closes both.
    The host's output, or None after printing why the check failed."""
    with tempfile.TemporaryDirectory() as folder:
        s = Session(program, display, folder, full=full)
        try:
            check(s)
            s.close()
        except Failure as e:
            if s.host.poll() is None:
                s.host.kill()
            print("FAILED:", e)
            print(s.output())
            return None
        finally:
            display.close()
        return s.output()


def main():
    program = sys.argv[1]
    managed = "--wm" in sys.argv[2:]
    if not shutil.which("Xvfb"):
        print("SKIPPED: Xvfb is not installed (apt-get install xvfb)")
        return SKIP
    if not shutil.which("xdotool"):
        print("FAILED: xdotool is not installed (apt-get install xdotool)")
        return 1
    if managed and not wm.have_openbox():
        print("FAILED: openbox or xprop is not installed (scripts/setup.sh)")
        return 1
    output = run(program, wm.Display(wm=managed), check)
    if output is None:
        return 1
    print(output, end="")
    print("x11 input ok" + (" under openbox" if managed else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
