"""The main program under openbox on its own Xvfb, worked with real pointer and
keyboard input (xdotool): a first start shows the language window on top and
active, a click on "English" and Return take; the furnishing question of the
demo house comes up on top as a modal dialog transient for the main window
and a click answers it; Alt+F4 then ends the program.

Exits 77 (skipped) when Xvfb is not installed.
    zimview_wm_test.py ZIMVIEW DEMO_FOLDER"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import wm
from wm import TIMEOUT, Failure, poll


def geometry(display, window):
    out = subprocess.run(["xwininfo", "-id", str(window)], env=display.env, capture_output=True, text=True,
                         timeout=TIMEOUT).stdout
    values = {k: int(v) for k, v in re.findall(r"(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)", out)}
    return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"])


def click(display, x, y):
    display.xdo("mousemove", "--sync", x, y, "click", 1)


def check(display, zimview, folder, log):
    language_file = os.path.join(folder, "base", "c", "KEVOR", "lang.ini")

    # The language window: no owner yet, named by its title.
    window = display.check_dialog("the language window", "Sprache wählen - Select language")
    x, y, w, h = geometry(display, window)
    click(display, x + 76, y + 101)  # "English"
    display.xdo("key", "Return")    # "Weiter/Continue", the default button
    poll("the choice is stored", lambda: os.path.exists(language_file) and open(language_file, "rb").read())
    if open(language_file, "rb").read() != b"\x01\x00\x00\x00":
        raise Failure(f"the click on English did not take: lang.ini holds {open(language_file, 'rb').read()!r}")

    # The furnishing question over the main window, answered by a click on Yes.
    question = display.check_dialog("the furnishing question", "Load furnish", owner_name="3D-Zimmerix")
    x, y, w, h = geometry(display, question)
    click(display, x + w // 2 - 53, y + h - 21)
    poll("the question goes", lambda: not display.window_named("Load furnish"))
    main = display.window_named("3D-Zimmerix")
    poll("the main window is active again", lambda: display.active() == main)
    props = display.props(main)
    if props["class"] != ["kevor-zimview", "kevor-zimview"] or props["transient_for"]:
        raise Failure(f"the main window: {props}")

    # Nothing changed: Alt+F4 ends the program without a question.
    display.xdo("key", "alt+F4")
    wm.ended(zimview, "the program after Alt+F4")


def main():
    program, demo = sys.argv[1], sys.argv[2]
    failed = wm.preflight()
    if failed is not None:
        return failed
    display = wm.Display(size="1280x1024x24", wm=True)
    with tempfile.TemporaryDirectory() as folder:
        # A new user: no language chosen yet, the demo's catalogue on drive C:.
        shutil.copytree(os.path.join(demo, "DATABASE"), os.path.join(folder, "base", "c", "KEVOR", "DATABASE"))
        project = os.path.join(folder, "projects", "DEMOHAUS.ZUV")
        os.makedirs(os.path.dirname(project))
        shutil.copy(os.path.join(demo, "DEMOHAUS.ZUV"), project)
        home = os.path.join(folder, "home")
        os.makedirs(home, mode=0o700)
        env = dict(display.env, KV_USER_BASE=os.path.join(folder, "base"), HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_RUNTIME_DIR=home)
        log = open(os.path.join(folder, "zimview.log"), "w+")
        zimview = subprocess.Popen([program, project], env=env, stdout=log, stderr=subprocess.STDOUT)
        return wm.outcome(display, zimview, log, lambda: check(display, zimview, folder, log),
                          "zimview under openbox ok")


if __name__ == "__main__":
    sys.exit(main())
