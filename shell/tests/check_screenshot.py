"""Starts Zimview with a screenshot request in a private user base (stored
language German, its own runtime, data and registry folders) and checks the
picture: a window that fills the screen, the title strip, both rows of menu
bars and the status bar drawn; with a project on the command line the 3D view
shows something other than its background in its centre, without one the
start picture shows there. A start with a project (a file) loads no transfer
library: libcurl and its two dozen libraries come with the first read."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from screenshot_bmp import read_bmp  # noqa: E402


WINDOW_BACK = (0x80, 0x80, 0xC0)
VIEW_BACK = (0x00, 0x00, 0x80)


def main():
    program, out, backend = sys.argv[1], sys.argv[2], sys.argv[3]
    project = sys.argv[4:]
    with tempfile.TemporaryDirectory() as base:
        os.makedirs(os.path.join(base, "c", "KEVOR"))
        with open(os.path.join(base, "c", "KEVOR", "lang.ini"), "wb") as f:
            f.write(b"\0\0\0\0")
        run_dir = os.path.join(base, "run")
        os.makedirs(run_dir, mode=0o700)
        env = dict(os.environ, KV_USER_BASE=base, KV_SCREENSHOT=out, KV_BACKEND=backend,
                   XDG_RUNTIME_DIR=run_dir, XDG_DATA_HOME=os.path.join(base, "data"),
                   KV_REGISTRY_FILE=os.path.join(base, "registry"))
        env.pop("KV_TEST", None)
        loads = os.path.join(base, "loads")
        if project:
            env.update(LD_DEBUG="files", LD_DEBUG_OUTPUT=loads)
        run = subprocess.run([program] + project, env=env, timeout=300)
        if run.returncode != 0:
            raise SystemExit(f"Zimview failed with {run.returncode}")
        for name in os.listdir(base):
            if name.startswith("loads.") and "libcurl" in open(os.path.join(base, name), errors="replace").read():
                raise SystemExit("a start with a file loaded libcurl")
    width, height, pixel = read_bmp(out)
    if (width, height) != (1024, 768):
        raise SystemExit(f"window {width}x{height} does not fill the 1024x768 screen")
    colours = {pixel(x, y) for y in range(0, height, 3) for x in range(0, width, 3)}
    if len(colours) < 32:
        raise SystemExit(f"picture looks blank: {len(colours)} colours")
    # Both rows of bars and the status bar: several colours along each.
    for name, y in (("first row", 39), ("second row", 66), ("status bar", height - 13)):
        row = {pixel(x, y) for x in range(0, width, 2)}
        if len(row) < 4 or row == {WINDOW_BACK}:
            raise SystemExit(f"{name} not drawn at y={y}: {sorted(row)[:6]}")
    # The view frame's centre.
    cx, cy = width // 2, 82 + (height - 82 - 26 - 4) // 2
    centre = {pixel(x, y) for x in range(cx - 40, cx + 41, 4) for y in range(cy - 40, cy + 41, 4)}
    if project:
        if centre <= {VIEW_BACK, WINDOW_BACK, (255, 255, 255)}:
            raise SystemExit(f"the 3D view shows only its background in the centre: {sorted(centre)}")
    elif len(centre) < 3:
        raise SystemExit(f"no start picture in the frame: {sorted(centre)}")
    print(f"ok: {width}x{height}, {len(colours)} colours, centre {len(centre)} colours")


if __name__ == "__main__":
    main()
