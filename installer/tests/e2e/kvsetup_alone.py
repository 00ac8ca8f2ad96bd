"""KVSETUP on its own, as a person who downloaded it: copied alone into an
empty folder, it installs a small archive (made here by kvpack) for a fresh
user on a private Xvfb display, driven by the keyboard through xdotool,
with the build folder out of reach (an empty file system over it in a
private mount namespace where one can be had; else the dynamic loader's log
shows that nothing was loaded from it). Afterwards the file is installed,
the installer ended with 0, and its private temporary folder is gone.

    kvsetup_alone.py KVSETUP KVPACK BUILD_DIR

Every wait is a bounded poll; nothing sleeps for a fixed time. Exits 77
(skipped) when Xvfb or xdotool is not installed."""
import glob
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "x11"))
from wm import Display, Failure  # noqa: E402

SKIP = 77
TIMEOUT = 60.0

# The windows a person meets, by a part of their caption, and the keys
# pressed in each; optional ones may not come.
STEPS = [
    ("Wichtiger Hinweis", ["Return"], False),
    ("Lizenzvereinbarung", ["Tab", "space", "alt+w"], False),
    ("Programmauswahl", ["alt+w"], False),
    ("Installationsverzeichnis", ["alt+w"], False),
    ("Verzeichnis anlegen", ["Return"], True),
    ("Installation abschlie", ["alt+b"], False),
]


def poll():
    select.select([], [], [], 0.05)


def visible(display, caption):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", caption], capture_output=True,
                         text=True, env=dict(os.environ, DISPLAY=display))
    ids = out.stdout.split()
    return ids[-1] if ids else None


def shown(display):
    env = dict(os.environ, DISPLAY=display)
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], capture_output=True, text=True,
                         env=env).stdout.split()
    return [subprocess.run(["xdotool", "getwindowname", i], capture_output=True, text=True, env=env).stdout.strip()
            for i in ids]


def drive(display, process, until=None, start=None, steps=None):
    """Answers the windows of `steps` (default STEPS) in turn, from the one
    of caption `start`; with `until`, returns once the window of that caption
    shows, before answering it, and fails when it was passed by (an optional
    one that did not come)."""
    env = dict(os.environ, DISPLAY=display)
    steps = list(steps or STEPS)
    if start:
        del steps[:[c for c, _, _ in steps].index(start)]
    deadline = time.monotonic() + TIMEOUT
    done = []
    while steps:
        if process.poll() is not None:
            raise Failure(f"the installer ended with {process.returncode} after {done}, waiting for {steps[0][0]}")
        if time.monotonic() > deadline:
            raise Failure(f"waited for \"{steps[0][0]}\" after {done}; shown: {shown(display)}")
        # The next window, or the one after an optional one that did not come.
        candidates = steps[:2] if steps[0][2] else steps[:1]
        for i, (caption, keys, _) in enumerate(candidates):
            window = visible(display, caption)
            if not window:
                continue
            if caption == until:
                return done
            subprocess.run(["xdotool", "windowactivate", "--sync", window], env=env, capture_output=True)
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)
            for key in keys:
                subprocess.run(["xdotool", "key", "--clearmodifiers", key], env=env, check=True)
            done.append(caption)
            del steps[:i + 1]
            if until and until not in [c for c, _, _ in steps]:
                raise Failure(f"\"{until}\" did not come (after {done})")
            deadline = time.monotonic() + TIMEOUT
            # The window goes, or the next one comes, before the next look.
            following = [c for c, _, _ in (steps[:2] if steps and steps[0][2] else steps[:1])]
            while (visible(display, caption) == window and not any(visible(display, c) for c in following)
                   and process.poll() is None and time.monotonic() < deadline):
                poll()
            break
        else:
            poll()
    return done


def hidden(folder, command):
    """The command in a mount namespace of its own with FOLDER empty, or None."""
    script = 'mount -t tmpfs none "$0" && [ -z "$(ls -A "$0")" ] && exec "$@"'
    for unshare in (["unshare", "-m"], ["unshare", "-r", "-m"]):
        if subprocess.run(unshare + ["true"], capture_output=True).returncode == 0:
            return unshare + ["sh", "-c", script, folder] + command
    return None


def main():
    installer, kvpack, build = sys.argv[1:4]
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        print("Xvfb or xdotool is not installed")
        return SKIP
    work = tempfile.mkdtemp(prefix="kvsetup-alone-")
    xvfb = None
    try:
        download = os.path.join(work, "Downloads")
        os.makedirs(download)
        alone = os.path.join(download, "KVSETUP")
        shutil.copy2(installer, alone)
        payload = os.path.join(work, "liesmich.txt")
        with open(payload, "w") as f:
            f.write("installed by KVSETUP alone\n")
        archive = os.path.join(download, "KLEIN.BIN")
        subprocess.run([kvpack, "--title", "Klein", "--setup-id", "KLEIN", "--dir-mode", "0", "--component", "Klein",
                        "--mandatory", "--file", payload, archive], check=True)
        home, tmp = os.path.join(work, "home"), os.path.join(work, "tmp")
        os.makedirs(home)
        os.makedirs(tmp)

        xvfb = Display()
        display = xvfb.name
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("KV_", "XDG_", "LD_", "ASAN_", "UBSAN_")) and k not in ("APPDATA", "WAYLAND_DISPLAY")}
        env.update(HOME=home, TMPDIR=tmp, DISPLAY=display, ASAN_OPTIONS="detect_leaks=0:abort_on_error=1")
        command = hidden(build, [alone, archive])
        log = os.path.join(work, "loader")
        if command is None:
            print(f"note: no private mount namespace; {build} stays visible, the loader's log is checked")
            command = [alone, archive]
            env.update(LD_DEBUG="libs", LD_DEBUG_OUTPUT=log)
        out = open(os.path.join(work, "installer.log"), "w+")
        process = subprocess.Popen(command, env=env, cwd=download, stdout=out, stderr=subprocess.STDOUT)
        try:
            done = drive(display, process)
            process.wait(timeout=TIMEOUT)
        except (Failure, subprocess.TimeoutExpired):
            process.kill()
            out.seek(0)
            sys.stderr.write(out.read())
            raise
        out.seek(0)
        text = out.read()
        if process.returncode != 0:
            raise Failure(f"the installer ended with {process.returncode}: {text}")
        installed = glob.glob(os.path.join(home, ".local/share/kevor3d/c/*/liesmich.txt"))
        if not installed or open(installed[0]).read() != "installed by KVSETUP alone\n":
            raise Failure(f"nothing installed (steps {done}): {text}")
        if os.listdir(tmp):
            raise Failure(f"the private temporary folder stays: {os.listdir(tmp)}")
        if command[0] == alone:
            inside = os.path.realpath(build) + "/"
            loaded = [line for name in glob.glob(log + ".*") for line in open(name, errors="replace")
                      if "calling init:" in line and inside in line]
            if loaded:
                raise Failure(f"loaded from the build folder: {loaded}")
        print(f"installed {installed[0]} through {done}")
        return 0
    except Failure as e:
        sys.stderr.write(f"FAIL: {e}\n")
        return 1
    finally:
        if xvfb:
            xvfb.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
