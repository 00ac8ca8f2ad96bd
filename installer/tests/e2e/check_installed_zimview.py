"""Starts an installed Zimview headless on a project in the user base and
registry the installer wrote, and checks its screenshot: the window fills
the screen and the 3D view shows more than its background in its centre.
    check_installed_zimview.py USER_BASE REGISTRY PROGRAM PROJECT OUT.bmp [ENTRY HIDDEN]
With ENTRY, the program is started through the desktop entry's Exec line;
with HIDDEN (the build's folder), no library may load from that folder (the
dynamic loader's log tells), and where a private mount namespace can be had
the program runs with an empty file system over that folder, so that
nothing of it can be read either (a chroot allows no such namespace)."""
import glob
import os
import re
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from screenshot_bmp import read_bmp  # noqa: E402

WINDOW_BACK = (0x80, 0x80, 0xC0)
VIEW_BACK = (0x00, 0x00, 0x80)


def exec_line(entry, target):
    """The entry's Exec line as an argument vector, %u being the target."""
    for line in open(entry, encoding="utf-8"):
        if line.startswith("Exec="):
            # The string value's escapes first, then the quoting rules of Exec.
            value = line[5:].rstrip("\n").replace("\\\\", "\\")
            return [target if a == "%u" else a.replace("%%", "%") for a in shlex.split(value)]
    raise SystemExit(f"{entry} has no Exec line")


def hidden(folder, command):
    """The command in a mount namespace of its own, with FOLDER empty; the
    command as it is when no private namespace can be had."""
    script = 'mount -t tmpfs none "$0" && [ -z "$(ls -A "$0")" ] && exec "$@"'
    for unshare in (["unshare", "-m"], ["unshare", "-r", "-m"]):
        if subprocess.run(unshare + ["true"], capture_output=True).returncode == 0:
            return unshare + ["sh", "-c", script, folder] + command
    print(f"note: no private mount namespace; {folder} stays visible, the loader's log is checked")
    return command


def loaded_from(log_prefix, folder):
    """Objects the dynamic loader initialised from FOLDER, by its log."""
    lines = []
    for name in glob.glob(log_prefix + ".*"):
        lines += open(name, encoding="utf-8", errors="replace").read().splitlines()
    if not any("calling init:" in line for line in lines):
        raise SystemExit("the dynamic loader wrote no log")
    inside = os.path.realpath(folder) + "/"
    return sorted({m.group(1) for line in lines for m in [re.search(r"calling init: (\S+)", line)]
                   if m and os.path.realpath(m.group(1)).startswith(inside)})


def main():
    base, registry, program, project, out = sys.argv[1:6]
    entry, hide = (sys.argv[6:8] + [None, None])[:2]
    # The language a person picks at the first start: German (stored beside the programs).
    with open(os.path.join(os.path.dirname(program), "lang.ini"), "wb") as f:
        f.write(b"\0\0\0\0")
    run_dir = os.path.join(base, "run")
    os.makedirs(run_dir, mode=0o700, exist_ok=True)
    env = dict(os.environ, KV_USER_BASE=base, KV_REGISTRY_FILE=registry, KV_SCREENSHOT=out,
               KV_BACKEND="headless", XDG_RUNTIME_DIR=run_dir, XDG_DATA_HOME=os.path.join(base, "data"))
    env.pop("KV_TEST", None)
    # As on a user's machine: nothing points the loader anywhere.
    for name in ("LD_LIBRARY_PATH", "LD_PRELOAD"):
        env.pop(name, None)
    log = os.path.join(base, "loader")
    if hide:
        env.update(LD_DEBUG="libs", LD_DEBUG_OUTPUT=log)
    command = exec_line(entry, project) if entry else [program, project]
    if command[0] != program:
        raise SystemExit(f"the desktop entry starts {command[0]}, not {program}")
    if hide:
        command = hidden(hide, command)
    run = subprocess.run(command, env=env, timeout=300)
    if run.returncode != 0:
        raise SystemExit(f"the installed Zimview failed with {run.returncode}")
    if hide and loaded_from(log, hide):
        raise SystemExit(f"loaded from the build folder: {loaded_from(log, hide)}")
    width, height, pixel = read_bmp(out)
    if (width, height) != (1024, 768):
        raise SystemExit(f"window {width}x{height} does not fill the 1024x768 screen")
    cx, cy = width // 2, 82 + (height - 82 - 26 - 4) // 2
    centre = {pixel(x, y) for x in range(cx - 40, cx + 41, 4) for y in range(cy - 40, cy + 41, 4)}
    if centre <= {VIEW_BACK, WINDOW_BACK, (255, 255, 255)}:
        raise SystemExit(f"the 3D view shows only its background in the centre: {sorted(centre)}")
    print(f"ok: the installed Zimview shows the house, centre {len(centre)} colours")


if __name__ == "__main__":
    main()
