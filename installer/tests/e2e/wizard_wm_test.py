"""The setup wizard's question under openbox on its own Xvfb, with real
keyboard and pointer input (xdotool): PKSTUB installs a one-file archive
into a folder that does not exist yet; on the target page " &Weiter" asks
"Verzeichnis anlegen", which must be managed as a modal dialog on top of
the wizard page, active and transient for it; a click on "Ja" answers it,
and the install goes on to its end. The first window carries the setup's own
class and is in the task bar.

Exits 77 (skipped) when Xvfb is not installed.
    wizard_wm_test.py PKSTUB KVPACK"""
import glob
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "x11"))
import wm  # noqa: E402
from wm import TIMEOUT, Failure, poll  # noqa: E402


def managed(display, part):
    """The managed window whose name holds `part`, or 0."""
    for w in reversed(display.stacking()):
        if part in display.props(w)["name"]:
            return w
    return 0


def geometry(display, window):
    out = subprocess.run(["xwininfo", "-id", str(window)], env=display.env, capture_output=True, text=True,
                         timeout=TIMEOUT).stdout
    values = {k: int(v) for k, v in re.findall(r"(Absolute upper-left X|Absolute upper-left Y|Height):\s+(-?\d+)", out)}
    return values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Height"]


def step(display, process, part, keys):
    """Waits for the page whose name holds `part` to be active, then presses keys."""
    def shown():
        if process.poll() is not None:
            raise Failure(f"the setup ended with {process.returncode} before {part!r}")
        window = managed(display, part)
        return window if window and display.active() == window else 0
    window = poll(f"the page {part!r} is active", shown)
    for key in keys:
        display.xdo("key", "--clearmodifiers", key)
    return window


def check(display, process, target):
    # The first window carries the setup's class (not the name of the file it
    # was started from) and is in the task bar, where the person finds it.
    notice = managed(display, "Wichtiger Hinweis") or poll("the notice is managed",
                                                           lambda: managed(display, "Wichtiger Hinweis"))
    props = display.props(notice)
    if props["class"] != ["kvsetup", "kvsetup"]:
        raise Failure(f"the setup's window has the class {props['class']}")
    if "_NET_WM_STATE_SKIP_TASKBAR" in props["state"]:
        raise Failure("the setup's first window is kept out of the task bar")
    step(display, process, "Wichtiger Hinweis", ["Return"])
    step(display, process, "Lizenzvereinbarung", ["Tab", "space", "alt+w"])
    step(display, process, "Programmauswahl", ["alt+w"])
    page = step(display, process, "Installationsverzeichnis", ["alt+w"])

    question = display.check_dialog("the folder question", "Verzeichnis anlegen")
    props = display.props(question)
    if props["transient_for"] != page:
        raise Failure(f"the question is transient for {props['transient_for']:#x}, not the target page ({page:#x})")
    if os.path.exists(target):
        raise Failure("the folder was made before the answer")
    # "Ja" lies 166 px right of the box's left edge and 34 px above its bottom.
    x, y, h = geometry(display, question)
    display.xdo("mousemove", "--sync", x + 166, y + h - 34, "click", 1)
    poll("the click on Ja makes the folder", lambda: os.path.isdir(target))
    step(display, process, "Installation abschlie", ["alt+b"])
    wm.ended(process, "the setup")
    if not glob.glob(os.path.join(target, "liesmich.txt")):
        raise Failure("nothing installed")


def main():
    pkstub, kvpack = sys.argv[1:3]
    failed = wm.preflight()
    if failed is not None:
        return failed
    display = wm.Display(size="1024x768x24", wm=True)
    with tempfile.TemporaryDirectory() as folder:
        payload = os.path.join(folder, "liesmich.txt")
        with open(payload, "w") as f:
            f.write("installed\n")
        archive = os.path.join(folder, "KLEIN.BIN")
        subprocess.run([kvpack, "--title", "Klein", "--setup-id", "KLEIN", "--dir-mode", "0", "--component", "Klein",
                        "--mandatory", "--file", payload, archive], check=True, capture_output=True)
        base = os.path.join(folder, "base")
        env = {k: v for k, v in display.env.items() if not k.startswith(("KV_", "XDG_"))}
        env.update(KV_USER_BASE=base, HOME=os.path.join(folder, "home"), TMPDIR=folder,
                   XDG_RUNTIME_DIR=folder)
        os.makedirs(env["HOME"])
        log = open(os.path.join(folder, "setup.log"), "w+")
        process = subprocess.Popen([pkstub, archive], env=env, stdout=log, stderr=subprocess.STDOUT, cwd=folder)
        # The default folder of an archive that names no maker.
        return wm.outcome(display, process, log, lambda: check(display, process, os.path.join(base, "c", "ZQB")),
                          "the wizard's question under openbox ok")


if __name__ == "__main__":
    sys.exit(main())
