"""What a person's desktop folders hold, a half install and a damaged
download, in the fresh root of fresh_root.sh:

- "desktop-tools" (user "linker"): ~/.local/share/mime/application a link
  to a folder of the person's (mine.xml, x-other.xml), then a FIFO at
  ~/.local/share/applications/other.desktop and at
  ~/.local/share/mime/packages/other.xml. Each time the setup ends on the
  finish page of an incomplete setup that names the entry, with exit 1,
  within the usual time; the uninstall after it ends too, with exit 1 (it
  names what stayed). Nothing outside changes (hash lists as in
  fresh_root_planted.py).
- "half-install" (user "full", a 16 MB tmpfs HOME): the full disk answered
  "Nein", the finish page of the incomplete install closed by its window's
  X (Alt+F4 under openbox); the next KVSETUP start offers the half install
  for removal, "Ja" removes it, and the disk has room again.
- "flipped" (user "other"): KVSETUP with one byte flipped in the carried
  installer (41,600 and 46,000, or as far behind a larger launcher's
  mapped part), in the archive's body (5,000,000) and in its last 100
  bytes: the damaged-download message on stderr and in a box (screenshot),
  exit 1, no folder made.

Screenshots go to OUT (desktop-*.png, half-install-*.png, flipped-*.png)."""
import os
import shutil
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "..", "..", "tests", "x11"))
sys.path.insert(0, os.path.join(here, "..", "..", "..", "scripts"))
import fresh_root_full  # noqa: E402
import fresh_root_planted  # noqa: E402
import kvsetup_alone  # noqa: E402
from screenshot_bmp import read_bmp  # noqa: E402
from wm import Failure, poll  # noqa: E402

DAMAGED = "besch\u00e4digt"


def loaded_end(data):
    """Where the launcher's part that the loader maps ends (its PT_LOAD
    segments): a flip before it may crash before any check runs."""
    import struct
    phoff, = struct.unpack_from("<Q", data, 32)
    size, count = struct.unpack_from("<HH", data, 54)
    end = 0
    for i in range(count):
        kind, _, offset, _, _, length, _, _ = struct.unpack_from("<IIQQQQQQ", data, phoff + i * size)
        if kind == 1:
            end = max(end, offset + length)
    return end


def flips(data):
    """The offsets a person met (the carried installer at 41,600 and 46,000,
    the archive's body at 5,000,000, its last 100 bytes); in a build whose
    launcher is larger (the sanitizer's), the first two as far behind its
    mapped part."""
    end = loaded_end(data)
    return [max(41600, end + 267), max(46000, end + 4667), max(5000000, end + 5000000), len(data) - 50]


def desktop_tools(person_class, root, out, display, kvsetup, uninstall):
    """The MIME-folder link and the FIFOs, each before a setup and its
    uninstall."""
    linker = fresh_root_planted.Linker(person_class, root, out, display)
    p = linker.person
    data = p.outside_home + "/.local/share"
    # (what, in names without "/": they name the logs and hash lists)
    cases = [("a link at the MIME folder application", "mime/application", "link"),
             ("a FIFO among the menu entries", "applications/other.desktop", "fifo"),
             ("a FIFO among the MIME definitions", "mime/packages/other.xml", "fifo")]
    for n, (what, place, kind) in enumerate(cases):
        linker.empty_home(kvsetup)
        folder = linker.outside(f"desktop-{n}", {"mine.xml": b"my type\n", "x-other.xml": b"another type\n"})
        path = os.path.join(data, place)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if kind == "link":
            os.symlink(folder[len(root):], path)
        else:
            os.mkfifo(path)
        for top, dirs, files in os.walk(p.outside_home + "/.local"):
            linker.chown(top, *[os.path.join(top, x) for x in dirs + files])
        before = fresh_root_planted.hashes(folder)
        fresh_root_planted.show_hashes(out, what, "before", before)
        rc = linker.setup(fresh_root_planted.ERRORS_COLLECTED, what,
                          shot=("Installation abschlie", f"desktop-finish-{n}"))
        if rc != 1:
            raise Failure(f"KVSETUP with {what} ended with {rc}, not 1")
        log = open(os.path.join(out, f"kvsetup-{what}.log")).read()
        print(f"KVSETUP with {what}: {log.strip()[-300:]}")
        fresh_root_planted.same_outside(out, what + ", after the setup", folder, before)
        if kind == "link" and os.path.exists(os.path.join(folder, "x-kevor-zuv.xml")):
            raise Failure(f"{what}: the MIME tool wrote through the link")
        uninstall(p, shot=f"desktop-uninstalled-{n}", complete=False)
        fresh_root_planted.same_outside(out, what + ", after the uninstall", folder, before)
        kept = os.path.lexists(path)
        if not kept:
            raise Failure(f"{what}: the person's entry is gone")
    linker.empty_home(kvsetup)


def drawn_shot(p, name):
    """A screenshot once the screen's middle shows more than black (a window
    found may not be drawn yet)."""
    def drawn():
        width, height, pixel = read_bmp(p.screenshot(name))
        return any(pixel(width // 2 + dx, height // 2 + dy) != (0, 0, 0)
                   for dx in range(-200, 201, 40) for dy in range(-100, 101, 40))
    poll(f"{name} drawn", drawn, timeout=kvsetup_alone.TIMEOUT)


def close_finish_page(p, display, process):
    """The finish page closed by its window's X (Alt+F4 under openbox); the
    error list that follows is closed too."""
    page = fresh_root_full.window(display, "Installation abschlie", "the incomplete install's finish page")
    drawn_shot(p, "half-install-finish")
    display.xdo("windowactivate", "--sync", page)
    display.xdo("key", "alt+F4")
    poll("the finish page closes, then its error list or the setup's end",
         lambda: process.poll() is not None or kvsetup_alone.visible(display.name, "Installationsprobleme"),
         timeout=kvsetup_alone.TIMEOUT)
    if process.poll() is None:
        drawn_shot(p, "half-install-errors-after-close")
        kvsetup_alone.drive(display.name, process, steps=[("Installationsprobleme", ["alt+s"], False)])


def half_install(person_class, root, out, display, geometry):
    """A full disk, "Nein", the finish page closed by its X; then the next
    start's offer, answered "Ja"."""
    p = person_class(root, out, display, user="full")
    st = os.stat(p.outside_home)
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size=16m,mode=0700,uid={st.st_uid},gid={st.st_gid}", "tmpfs",
                    p.outside_home], check=True)
    try:
        process, log = p.start([fresh_root_full.INSTALLER], "kvsetup-half.log")
        try:
            kvsetup_alone.drive(display.name, process, steps=fresh_root_full.TO_THE_COPY +
                                [("Installationsprobleme", [], False)], until="Installationsprobleme")
            problem = kvsetup_alone.visible(display.name, "Installationsprobleme")
            x, y, _, _ = geometry(display, problem)
            fresh_root_full.click(display, x + fresh_root_full.ABORT_CHOICE[0], y + fresh_root_full.ABORT_CHOICE[1])
            fresh_root_full.click(display, x + fresh_root_full.CONTINUE[0], y + fresh_root_full.CONTINUE[1])
            box = fresh_root_full.window(display, "Setup beenden", "\"Setup beenden\"")
            x, y, _, h = geometry(display, box)
            no = fresh_root_full.ANSWERS["Nein"]
            fresh_root_full.click(display, x + no[0], y + h + no[1])
            close_finish_page(p, display, process)
            rc, text = fresh_root_full.ended(process, log, "the half install closed by its X")
            if rc != 1:
                raise Failure(f"an incomplete install closed by its X ended with {rc}: {text}")
            left = p.listing("after the half install closed by its X")
            if not any(e.endswith(".UNFINISHED") for e in left):
                raise Failure("the half install left no mark of itself")
            process, log = p.start([fresh_root_full.INSTALLER], "kvsetup-half-again.log")
            kvsetup_alone.drive(display.name, process, steps=kvsetup_alone.STEPS[:1] + [("Unvollst", [], False)],
                                until="Unvollst")
            drawn_shot(p, "half-install-offer")
            kvsetup_alone.drive(display.name, process, steps=[("Unvollst", ["Return"], False),
                                                              ("Installation entfernen", [], False)],
                                until="Installation entfernen")
            drawn_shot(p, "half-install-removed")
            kvsetup_alone.drive(display.name, process, steps=[("Installation entfernen", ["Return"], False),
                                                              ("Lizenzvereinbarung", [], False)],
                                until="Lizenzvereinbarung")
            drawn_shot(p, "half-install-then-licence")
            page = kvsetup_alone.visible(display.name, "Lizenzvereinbarung")
            display.xdo("windowactivate", "--sync", page)
            display.xdo("key", "alt+F4")
            rc, text = fresh_root_full.ended(process, log, "the start after the half install")
        except Failure:
            p.screenshot("stuck-half-install")
            if process.poll() is None:
                process.kill()
            raise
        disk = os.statvfs(p.outside_home)
        free = disk.f_bavail * disk.f_frsize
        print(f"after the removal: {free // 1024} KiB free of 16 MiB")
        if free < 8 << 20:
            raise Failure(f"the half install's removal left the disk full ({free} bytes free)")
        installed = [e for e in p.listing("after the half install's removal") if "/c/KEVOR/" in e]
        if installed:
            raise Failure(f"the half install's files stay: {installed[:5]}")
        fresh_root_full.no_unpack_folder(p, "the half install")
    finally:
        subprocess.run(["umount", "-l", p.outside_home], check=False)


def flipped(person_class, root, out, display):
    """KVSETUP with a byte flipped at each of FLIPS (negative: from the end)."""
    p = person_class(root, out, display, user="other")
    whole = open(root + fresh_root_full.INSTALLER, "rb").read()
    before = p.listing("before the flipped downloads")
    print(f"the launcher's mapped part ends at {loaded_end(whole)} of {len(whole)} bytes")
    for n, where in enumerate(flips(whole)):
        damaged = bytearray(whole)
        damaged[where] ^= 0x01
        name = f"/opt/kvsetup/KVSETUP-flipped-{where}"
        with open(root + name, "wb") as f:
            f.write(damaged)
        os.chmod(root + name, 0o755)
        process, log = p.start([name], f"kvsetup-flipped-{where}.log")
        try:
            box = poll(f"the box of a byte flipped at {where}", lambda: process.poll() is not None or
                       kvsetup_alone.visible(display.name, "Abbruch"), timeout=kvsetup_alone.TIMEOUT)
            if box is not True:
                if n == 0:
                    drawn_shot(p, f"flipped-{where}")
                display.xdo("windowactivate", "--sync", box)
                display.xdo("key", "Return")
            rc, text = fresh_root_full.ended(process, log, f"a byte flipped at {where}")
        except Failure:
            p.screenshot(f"stuck-flipped-{where}")
            if process.poll() is None:
                process.kill()
            raise
        if rc != 1 or DAMAGED not in text:
            raise Failure(f"a byte flipped at {where}: exit {rc}, said: {text}")
        print(f"a byte flipped at {where}: exit 1, " + next(line for line in text.splitlines() if DAMAGED in line))
        os.remove(root + name)
        fresh_root_full.no_unpack_folder(p, f"a byte flipped at {where}")
    if p.listing("after the flipped downloads") != before:
        raise Failure("a damaged download changed the HOME")
