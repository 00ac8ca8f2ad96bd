"""The main program loses its display: Xvfb is killed under it while the demo
house is shown and a question waits. X's client library ends the process
through exit(); the program must end with a plain non-zero status (no abort
from a thread still running, no crash) within the time-out.

Exits 77 (skipped) when Xvfb is not installed.
    lost_display_test.py ZIMVIEW DEMO_FOLDER"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

import wm
from wm import TIMEOUT, Failure, poll


def window_named(display, name):
    run = subprocess.run(["xdotool", "search", "--name", name], env=display.env, capture_output=True, text=True,
                         timeout=TIMEOUT)
    return run.returncode == 0 and run.stdout.strip()


def check(display, zimview, log):
    # The house is loaded and its furnishing question waits: every start-up
    # thread has been started by now.
    poll("the furnishing question shows", lambda: window_named(display, "^Load furnish$"))
    xvfb = display.processes[0]
    xvfb.send_signal(signal.SIGKILL)
    xvfb.wait(TIMEOUT)
    try:
        rc = zimview.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after its display went away")
    log.seek(0)
    text = log.read()
    if rc <= 0:
        what = f"signal {signal.Signals(-rc).name}" if rc < 0 else "status 0"
        raise Failure(f"the program ended with {what}, not a plain failure status")
    if "terminate called" in text or "AddressSanitizer" in text or "runtime error" in text:
        raise Failure("the program's end reported a fault")


def main():
    program, demo = sys.argv[1], sys.argv[2]
    if not shutil.which("Xvfb"):
        print("SKIPPED: Xvfb is not installed (apt-get install xvfb)")
        return 77
    if not shutil.which("xdotool"):
        print("FAILED: xdotool is not installed (scripts/setup.sh)")
        return 1
    display = wm.Display(size="1280x1024x24")
    with tempfile.TemporaryDirectory() as folder:
        base = os.path.join(folder, "base")
        shutil.copytree(os.path.join(demo, "DATABASE"), os.path.join(base, "c", "KEVOR", "DATABASE"))
        with open(os.path.join(base, "c", "KEVOR", "lang.ini"), "wb") as f:
            f.write(b"\x01\x00\x00\x00")  # English chosen already
        project = os.path.join(folder, "projects", "DEMOHAUS.ZUV")
        os.makedirs(os.path.dirname(project))
        shutil.copy(os.path.join(demo, "DEMOHAUS.ZUV"), project)
        home = os.path.join(folder, "home")
        os.makedirs(home, mode=0o700)
        env = dict(display.env, KV_USER_BASE=base, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_RUNTIME_DIR=home)
        log = open(os.path.join(folder, "zimview.log"), "w+")
        zimview = subprocess.Popen([program, project], env=env, stdout=log, stderr=subprocess.STDOUT)
        return wm.outcome(display, zimview, log, lambda: check(display, zimview, log),
                          "zimview ends plainly without its display")


if __name__ == "__main__":
    sys.exit(main())
