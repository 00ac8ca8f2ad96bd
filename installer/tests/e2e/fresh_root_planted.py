"""What another hand planted, in the fresh root of fresh_root.sh:

- links at C:\\WINDOWS, at the manifest's folder and at C:\\KEVOR, each to a
  folder of files outside the install, planted before a setup and before an
  uninstall (run by the user "linker", whose HOME is emptied between the
  cases): nothing outside changes. The sha256 sums of every outside file,
  sorted, are printed before and after each case between
  "===== HASHES ... =====" lines (and written to OUT/hashes-*.txt);
- a second user ("other") who can write to the TMPDIR the person's KVSETUP
  is given (a world-writable folder without the sticky bit, or their own
  folder) and swaps every "kvsetup-*" folder made there for one holding a
  program of theirs: in 100 rounds, their program never runs."""
import hashlib
import os
import shutil
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "..", "..", "tests", "x11"))
import fresh_root_full  # noqa: E402
import kvsetup_alone  # noqa: E402
from wm import Failure, poll  # noqa: E402

ROUNDS = 100

# The setup's windows up to the install, and what a person answers there.
TO_THE_COPY = kvsetup_alone.STEPS[:5]
# A folder error during the copy: "go on, show the errors at the end", then
# the finish page's "Fehler anzeigen" and the list's "Schließen".
ERRORS_COLLECTED = TO_THE_COPY + [("Installationsprobleme", ["Tab", "Down", "alt+w"], False),
                                  ("Installation abschlie", ["Return"], False),
                                  ("Installationsprobleme", ["alt+s"], False)]


def hashes(folder):
    """"sha256  name" of every file below `folder`, sorted by name."""
    lines = []
    for top, _, files in os.walk(folder):
        for f in files:
            path = os.path.join(top, f)
            with open(path, "rb") as fh:
                lines.append(f"{hashlib.sha256(fh.read()).hexdigest()}  {os.path.relpath(path, folder)}")
    return sorted(lines, key=lambda line: line.split("  ", 1)[1])


def show_hashes(out, case, when, lines):
    name = f"hashes-{case}-{when}.txt"
    with open(os.path.join(out, name), "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"===== HASHES {case}, {when}: {len(lines)} outside files =====")
    for line in lines:
        print("    " + line)
    print(f"===== END HASHES {case}, {when} =====")


class Linker:
    """The user "linker": a HOME emptied between the cases, KVSETUP in its
    Downloads, links planted as that user would."""

    def __init__(self, person_class, root, out, display):
        self.person = person_class(root, out, display, user="linker")
        self.root = root
        self.data = self.person.outside_home + "/.local/share/kevor3d/c"

    def empty_home(self, kvsetup):
        home = self.person.outside_home
        for entry in os.listdir(home):
            path = os.path.join(home, entry)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.remove(path)
        os.makedirs(home + "/Downloads")
        shutil.copy2(kvsetup, home + "/Downloads/KVSETUP")
        self.chown(home + "/Downloads", home + "/Downloads/KVSETUP")

    def chown(self, *paths):
        st = os.stat(self.person.outside_home)
        for p in paths:
            os.lchown(p, st.st_uid, st.st_gid)

    def outside(self, name, files):
        """A folder of the linker's outside the install, with these files."""
        folder = self.person.outside_home + "/outside-" + name
        for rel, content in files.items():
            os.makedirs(os.path.dirname(os.path.join(folder, rel)), exist_ok=True)
            with open(os.path.join(folder, rel), "wb") as f:
                f.write(content)
        for top, dirs, fs in os.walk(folder):
            self.chown(top, *[os.path.join(top, x) for x in dirs + fs])
        return folder

    def plant(self, place, target):
        """`place` (below C:) becomes a link to `target` (a path seen from
        here), which names it as the person's root sees it; what was there goes."""
        path = os.path.join(self.data, place)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        os.symlink(target[len(self.root):], path)
        self.chown(path)
        # The folders above it, as the linker would have made them.
        for top in [self.person.outside_home + "/.local", self.person.outside_home + "/.local/share"]:
            for dirpath, dirs, _ in os.walk(top):
                self.chown(dirpath, *[os.path.join(dirpath, d) for d in dirs])

    def copy_out(self, place, name):
        """A copy of the installed folder `place` (files with their times),
        outside, for the link that then replaces it."""
        folder = self.person.outside_home + "/outside-" + name
        shutil.copytree(os.path.join(self.data, place), folder, symlinks=True)
        return folder

    def setup(self, steps, what, shot=None):
        """KVSETUP through `steps`; with `shot` (a caption and a file name), a
        screenshot as that window shows. Its exit code."""
        process, log = self.person.start(["./Downloads/KVSETUP"], f"kvsetup-{what}.log")
        try:
            if shot:
                kvsetup_alone.drive(self.person.display.name, process, steps=steps, until=shot[0])
                self.person.screenshot(shot[1])
                kvsetup_alone.drive(self.person.display.name, process, steps=steps, start=shot[0])
            else:
                kvsetup_alone.drive(self.person.display.name, process, steps=steps)
            rc = process.wait(kvsetup_alone.TIMEOUT)
        except (Failure, subprocess.TimeoutExpired) as e:
            self.person.screenshot("stuck-" + what)
            process.kill()
            log.seek(0)
            raise Failure(f"KVSETUP with {what}: {e}: {log.read()}")
        print(f"KVSETUP with {what}: exit {rc}")
        fresh_root_full.no_unpack_folder(self.person, f"KVSETUP with {what}")
        return rc


def same_outside(out, case, folder, before):
    after = hashes(folder)
    show_hashes(out, case, "after", after)
    if after != before:
        raise Failure(f"{case}: the outside folder changed: {sorted(set(after) ^ set(before))}")
    print(f"{case}: the outside folder is as before ({len(after)} files)")


def planted_links(person_class, root, out, display, kvsetup, install, uninstall):
    """The three links, each before a setup and before an uninstall; `install`
    and `uninstall` are the person script's steps."""
    linker = Linker(person_class, root, out, display)
    p = linker.person
    helpers = {"SYSTEM32/sfx32.dll": b"someone's library\n", "SYSTEM32/czip.ocx": b"someone's control\n",
               "SYSTEM32/KVRUNTIME.DLL": b"someone's runtime\n", "win.ini": b"[windows]\n"}

    # C:\WINDOWS before a setup: the start names the link and stops.
    linker.empty_home(kvsetup)
    folder = linker.outside("windows", helpers)
    linker.plant("WINDOWS", folder)
    before = hashes(folder)
    show_hashes(out, "C:\\WINDOWS before a setup", "before", before)
    rc = linker.setup(kvsetup_alone.STEPS[:1] + [("Abruch des Setups", ["Return"], False)], "a link at C:\\WINDOWS")
    if rc == 0:
        raise Failure("KVSETUP ended with 0 with a link at C:\\WINDOWS")
    same_outside(out, "C:\\WINDOWS before a setup", folder, before)

    # C:\WINDOWS before an uninstall: the installed folder's copy (the
    # helper files as installed) behind a link in its place.
    linker.empty_home(kvsetup)
    install(p)
    folder = linker.copy_out("WINDOWS", "windows-copy")
    linker.plant("WINDOWS", folder)
    before = hashes(folder)
    show_hashes(out, "C:\\WINDOWS before an uninstall", "before", before)
    uninstall(p, shot="uninstalled-windows-link", complete=False)
    same_outside(out, "C:\\WINDOWS before an uninstall", folder, before)

    # The manifest's folder before a setup: the install page names the link;
    # going on, the setup says that nothing was installed and ends with a
    # failure, without writing anything.
    projects = "Anwendungsdaten/KEVOR Installer/Projects"
    linker.empty_home(kvsetup)
    folder = linker.outside("projects", {"ZMX3D.KEY": b"someone's file\n"})
    linker.plant(projects, folder)
    before = hashes(folder)
    show_hashes(out, "the manifest's folder before a setup", "before", before)
    rc = linker.setup(TO_THE_COPY + [("Installationsprobleme", ["alt+w"], False), ("Setup abgebrochen", ["Return"], False)],
                      "a link at the manifest's folder", shot=("Setup abgebrochen", "planted-link-nothing-installed"))
    if rc != 1:
        raise Failure(f"KVSETUP ended with {rc}, not 1, though nothing was installed (a link at the manifest's folder)")
    made = [e for e in p.listing("after a setup with a link at the manifest's folder") if ".local/share/kevor3d" in e]
    print(f"left below the user base: {made}")
    same_outside(out, "the manifest's folder before a setup", folder, before)

    # The manifest's folder before an uninstall: the uninstaller cannot read
    # the manifest behind the link, says so and removes nothing.
    linker.empty_home(kvsetup)
    install(p)
    folder = linker.copy_out(projects, "projects-copy")
    linker.plant(projects, folder)
    before = hashes(folder)
    show_hashes(out, "the manifest's folder before an uninstall", "before", before)
    uninstall(p, shot="uninstalled-manifest-link", readable=False)
    same_outside(out, "the manifest's folder before an uninstall", folder, before)

    # C:\KEVOR before a setup and the uninstall after it: the copy's folder
    # errors name the link, the rest installs; the uninstall leaves it too.
    linker.empty_home(kvsetup)
    folder = linker.outside("kevor", {"zimview.exe": b"someone's program\n", "Projekte/DEMOHAUS.ZUV": b"a house\n",
                                      "notes.txt": b"someone's notes\n"})
    linker.plant("KEVOR", folder)
    before = hashes(folder)
    show_hashes(out, "C:\\KEVOR before a setup and an uninstall", "before", before)
    linker.setup(ERRORS_COLLECTED, "a link at C:\\KEVOR")
    if hashes(folder) != before:
        raise Failure(f"the setup changed the outside folder behind C:\\KEVOR: {sorted(set(hashes(folder)) ^ set(before))}")
    uninstall(p, shot="uninstalled-kevor-link", complete=False)
    same_outside(out, "C:\\KEVOR before a setup and an uninstall", folder, before)
    linker.empty_home(kvsetup)


def unpack_folder_race(person, other):
    """`other` swaps every "kvsetup-*" folder made in a TMPDIR they can write
    to for one of theirs, with their own PKSTUB; the person runs KVSETUP
    (without a display: the installer program ends at once) ROUNDS times
    with such a TMPDIR. Returns the rounds in which their program ran."""
    root = person.root
    shared = root + "/var/tmp/open"  # world-writable, no sticky bit
    theirs = other.outside_home + "/tmp"  # their own folder, writable by all
    ran = root + "/var/tmp/ran"
    for folder in (shared, theirs, ran):
        os.makedirs(folder, exist_ok=True)
        os.chmod(folder, 0o777)
    st = os.stat(other.outside_home)
    os.chown(theirs, st.st_uid, st.st_gid)
    fake = other.outside_home + "/PKSTUB"
    with open(fake, "w") as f:
        f.write('#!/bin/sh\necho "$(id -un) ran their program" >> /var/tmp/ran/log\n')
    os.chmod(fake, 0o755)
    os.chown(fake, st.st_uid, st.st_gid)
    script = ('while :; do for d in /var/tmp/open/kvsetup-* "$HOME"/tmp/kvsetup-*; do '
              '[ -d "$d" ] && [ ! -L "$d" ] && [ ! -O "$d" ] || continue; case "$d" in *.taken) continue;; esac; '
              'mv "$d" "$d.taken" 2>/dev/null && mkdir "$d" && cp "$HOME/PKSTUB" "$d/PKSTUB" && chmod 755 "$d" '
              '&& echo "took $d" >> /var/tmp/ran/taken; done; done')
    attacker, _ = other.start(["/bin/sh", "-c", script], "attacker.log", display=False)
    try:
        # The attacker is at work: a folder made there by the person is taken.
        probe = shared + "/kvsetup-probe"
        os.mkdir(probe)
        poll("the attacker takes a folder", lambda: os.path.exists(ran + "/taken"), timeout=60)
        for folder in (probe, probe + ".taken"):
            shutil.rmtree(folder)
        os.remove(ran + "/taken")
        hits = []
        for n in range(ROUNDS):
            tmpdir = "/var/tmp/open" if n % 2 == 0 else other.home + "/tmp"
            before = os.path.getsize(ran + "/log") if os.path.exists(ran + "/log") else 0
            process, log = person.start(["./Downloads/KVSETUP"], "kvsetup-race.log", env={"TMPDIR": tmpdir},
                                        display=False)
            process.wait(kvsetup_alone.TIMEOUT)
            log.seek(0)
            text = log.read()
            after = os.path.getsize(ran + "/log") if os.path.exists(ran + "/log") else 0
            if after != before:
                hits.append(n)
            elif "PKSTUB: no display" not in text:
                raise Failure(f"round {n}: the installer program did not run: {text}")
        taken = open(ran + "/taken").read().splitlines() if os.path.exists(ran + "/taken") else []
        # No unpack folder of the person's stays, in the TMPDIRs or where the
        # launcher went instead.
        mine = os.stat(person.outside_home).st_uid
        left = [os.path.join(top, d) for top in (shared, theirs) for d in os.listdir(top)
                if d.startswith("kvsetup-") and os.lstat(os.path.join(top, d)).st_uid == mine]
        if left:
            raise Failure(f"unpack folders of the person's stay: {left}")
        fresh_root_full.no_unpack_folder(person, "the unpack folder race")
        print(f"unpack folder race: {ROUNDS} rounds (TMPDIR a world-writable folder without the sticky bit, or the "
              f"other user's), folders made there and taken by the other user: {len(taken)}, rounds in which the "
              f"other user's program ran: {len(hits)}")
        return hits
    finally:
        attacker.kill()
        attacker.wait()
