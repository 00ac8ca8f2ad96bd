"""Starts an installed Zimview headless on a project in the user base and
registry the installer wrote, and checks its screenshot: the window fills
the screen and the 3D view shows more than its background in its centre.
    check_installed_zimview.py USER_BASE REGISTRY PROGRAM PROJECT OUT.bmp"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from screenshot_bmp import read_bmp  # noqa: E402

WINDOW_BACK = (0x80, 0x80, 0xC0)
VIEW_BACK = (0x00, 0x00, 0x80)


def main():
    base, registry, program, project, out = sys.argv[1:6]
    # The language a person picks at the first start: German (stored beside the programs).
    with open(os.path.join(os.path.dirname(program), "lang.ini"), "wb") as f:
        f.write(b"\0\0\0\0")
    run_dir = os.path.join(base, "run")
    os.makedirs(run_dir, mode=0o700, exist_ok=True)
    env = dict(os.environ, KV_USER_BASE=base, KV_REGISTRY_FILE=registry, KV_SCREENSHOT=out,
               KV_BACKEND="headless", XDG_RUNTIME_DIR=run_dir, XDG_DATA_HOME=os.path.join(base, "data"))
    env.pop("KV_TEST", None)
    run = subprocess.run([program, project], env=env, timeout=300)
    if run.returncode != 0:
        raise SystemExit(f"the installed Zimview failed with {run.returncode}")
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
