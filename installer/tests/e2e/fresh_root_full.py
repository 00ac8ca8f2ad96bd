"""A full disk and a missing web engine, in the fresh root of fresh_root.sh.

- The user "full", whose HOME is a 16 MB tmpfs, runs KVSETUP (from
  /opt/kvsetup: it is larger than that disk) to the copy, which runs out of
  room. On "Mögliche Installationsprobleme" they click "Ich möchte die
  Installation jetzt abbrechen" and Weiter, and answer "Setup beenden" by a
  mouse click: Ja ends the setup with exit 1; Nein goes on, and the install
  ends on the finish page of an incomplete setup, whose "Fehler anzeigen"
  (Alt+F) shows the error list, and with exit 1.
- The engine's Debian package removed from the person's root, the user
  "bare" installs: the finish page names the package; the installed
  program starts on the demo house, and the portal (DATEI, its first item)
  shows the notice naming the package.

After every setup no unpack folder of the user's stays. Screenshots go to
OUT (full-disk-*.png, no-engine-*.png)."""
import os
import shutil
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "..", "..", "tests", "x11"))
sys.path.insert(0, os.path.join(here, "..", "..", "..", "scripts"))
import kvsetup_alone  # noqa: E402
from screenshot_bmp import read_bmp  # noqa: E402
from wm import Failure, poll  # noqa: E402

INSTALLER = "/opt/kvsetup/KVSETUP"
ENGINE_PACKAGE = "libwebkit2gtk-4.1-0"
TO_THE_COPY = kvsetup_alone.STEPS[:5]

# Where a person clicks, from the window's upper left corner (the problem
# dialog has one size) or its lower left one (a question's buttons sit at
# its foot, however long its text).
ABORT_CHOICE = (128, 364)
CONTINUE = (491, 389)
ANSWERS = {"Ja": (167, -34), "Nein": (267, -34)}
# The main window's menu bar: DATEI, then its first item, the portal.
FILE_MENU = (42, 39)
PORTAL_ITEM = (125, 58)


def unpack_folders(person):
    """The "kvsetup-*" folders in every place the launcher may make one for
    this user."""
    places = [f"/tmp/run-{person.user}", "/tmp", "/var/tmp", person.home + "/.cache"]
    found = []
    for place in places:
        outside = person.root + place
        if os.path.isdir(outside):
            found += [os.path.join(place, e) for e in os.listdir(outside) if e.startswith("kvsetup-")]
    return found


def no_unpack_folder(person, what):
    left = unpack_folders(person)
    if left:
        raise Failure(f"{what}: the unpack folder stays: {left}")
    print(f"{what}: no unpack folder stays")


def window(display, caption, what):
    return poll(what, lambda: kvsetup_alone.visible(display.name, caption), timeout=kvsetup_alone.TIMEOUT)


def click(display, x, y):
    display.xdo("mousemove", "--sync", x, y, "click", 1)


def ended(process, log, what):
    try:
        rc = process.wait(kvsetup_alone.TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        raise Failure(f"{what}: KVSETUP did not end")
    log.seek(0)
    print(f"{what}: KVSETUP ended with {rc}")
    return rc, log.read()


def full_disk(person_class, root, out, display, geometry):
    """Both answers to "Setup beenden" on a full disk, by mouse."""
    p = person_class(root, out, display, user="full")
    st = os.stat(p.outside_home)
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size=16m,mode=0700,uid={st.st_uid},gid={st.st_gid}", "tmpfs",
                    p.outside_home], check=True)
    try:
        for answer in ("Ja", "Nein"):
            for entry in os.listdir(p.outside_home):
                path = os.path.join(p.outside_home, entry)
                shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
            what = f"a full disk, \"{answer}\""
            process, log = p.start([INSTALLER], f"kvsetup-full-{answer}.log")
            try:
                kvsetup_alone.drive(display.name, process, steps=TO_THE_COPY + [("Installationsprobleme", [], False)],
                                    until="Installationsprobleme")
                problem = kvsetup_alone.visible(display.name, "Installationsprobleme")
                p.screenshot(f"full-disk-problem-{answer}")
                x, y, _, _ = geometry(display, problem)
                click(display, x + ABORT_CHOICE[0], y + ABORT_CHOICE[1])
                click(display, x + CONTINUE[0], y + CONTINUE[1])
                box = window(display, "Setup beenden", f"{what}: \"Setup beenden\" after a click on the abort choice")
                p.screenshot(f"full-disk-beenden-{answer}")
                x, y, _, h = geometry(display, box)
                click(display, x + ANSWERS[answer][0], y + h + ANSWERS[answer][1])
                if answer == "Ja":
                    rc, text = ended(process, log, what)
                    if rc != 1:
                        raise Failure(f"{what}: a cancelled setup ended with {rc}, not 1: {text}")
                else:
                    window(display, "Installation abschlie", f"{what}: the finish page after a click on Nein")
                    p.screenshot("full-disk-finish-Nein")
                    kvsetup_alone.drive(display.name, process, steps=[("Installation abschlie", ["alt+f"], False)])
                    window(display, "Installationsprobleme", f"{what}: the error list from \"Fehler anzeigen\"")
                    p.screenshot("full-disk-errors-Nein")
                    kvsetup_alone.drive(display.name, process, steps=[("Installationsprobleme", ["alt+s"], False)])
                    rc, text = ended(process, log, what)
                    if rc != 1:
                        raise Failure(f"{what}: an incomplete install ended with {rc}, not 1: {text}")
                    disk = os.statvfs(p.outside_home)
                    if disk.f_bavail * disk.f_frsize > 1 << 20:
                        raise Failure(f"{what}: the disk is not full; the case shows nothing")
            except Failure:
                p.screenshot(f"stuck-full-disk-{answer}")
                if process.poll() is None:
                    process.kill()
                raise
            p.listing(f"after a full disk, {answer}")
            no_unpack_folder(p, what)
    finally:
        subprocess.run(["umount", "-l", p.outside_home], check=False)


def without_the_engine(person_class, root, out, display, start_program, geometry):
    """The engine's package removed: the finish page, the house and the
    portal's notice, as screenshots; the install and the start must work."""
    removed = subprocess.run(["chroot", root, "dpkg", "--purge", "--force-depends", ENGINE_PACKAGE],
                             capture_output=True, text=True)
    if removed.returncode != 0:
        raise Failure(f"{ENGINE_PACKAGE} could not be removed: {removed.stderr}")
    print(f"removed {ENGINE_PACKAGE} from the person's root")
    p = person_class(root, out, display, user="bare")
    process, log = p.start([INSTALLER], "kvsetup-no-engine.log")
    try:
        kvsetup_alone.drive(display.name, process, until="Installation abschlie")
        p.screenshot("no-engine-finish")
        kvsetup_alone.drive(display.name, process, start="Installation abschlie")
    except Failure:
        p.screenshot("stuck-no-engine")
        if process.poll() is None:
            process.kill()
        raise
    rc, text = ended(process, log, "without the engine")
    if rc != 0:
        raise Failure(f"without the engine: KVSETUP ended with {rc}: {text}")
    no_unpack_folder(p, "without the engine")

    def portal(d, main, log):
        x, y, w, h = geometry(d, main)
        house = read_bmp(p.screenshot("no-engine-house-before-portal"))[2]
        click(d, x + FILE_MENU[0], y + FILE_MENU[1])
        click(d, x + PORTAL_ITEM[0], y + PORTAL_ITEM[1])

        def page_shown():
            now = read_bmp(p.screenshot("no-engine-portal"))[2]
            changed = sum(1 for px in range(x + 20, x + w - 20, 16) for py in range(y + h // 4, y + h * 3 // 4, 16)
                          if now(px, py) != house(px, py))
            return changed > 100

        poll("the portal's page replaces the house", page_shown)
        log.seek(0)
        said = log.read()
        if "libwebkit2gtk-4.1.so.0" not in said:
            raise Failure(f"the program did not say that the engine could not be loaded: {said}")
        print("without the engine: the portal's page is shown (no-engine-portal.png); the program said: " +
              next(line for line in said.splitlines() if "libwebkit2gtk" in line))

    start_program(p, shot="no-engine-house", then=portal)
