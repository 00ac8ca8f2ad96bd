"""The start-up trace's "frame" milestone is written only when the window
shows a project: Zimview started headless with KV_STARTUP_TRACE on a pipe,
once with the demo house (a "frame", exit 0), once with a project file that
is not there and once with the demo house but a relative user base, where
the project cannot open (no "frame", exit 1).
  check_startup_trace.py ZIMVIEW DEMO_PROJECT"""
import os
import shutil
import subprocess
import sys
import tempfile


def start(program, base, project, user_base, cwd):
    os.makedirs(os.path.join(base, "c", "KEVOR"), exist_ok=True)
    with open(os.path.join(base, "c", "KEVOR", "lang.ini"), "wb") as f:
        f.write(b"\0\0\0\0")
    run_dir = os.path.join(base, "run")
    os.makedirs(run_dir, mode=0o700, exist_ok=True)
    read_end, write_end = os.pipe()
    env = dict(os.environ, KV_USER_BASE=user_base, KV_SCREENSHOT=os.path.join(base, "unused.bmp"),
               KV_BACKEND="headless", KV_STARTUP_TRACE=str(write_end), XDG_RUNTIME_DIR=run_dir,
               XDG_DATA_HOME=os.path.join(base, "data"), KV_REGISTRY_FILE=os.path.join(base, "registry"))
    env.pop("KV_TEST", None)
    env.pop("KV_STARTUP_TRACE_STAY", None)
    proc = subprocess.Popen([program, project], env=env, cwd=cwd, pass_fds=(write_end,))
    os.close(write_end)
    with os.fdopen(read_end) as trace:
        marks = [line.split(" ", 1)[0] for line in trace]
    return proc.wait(timeout=300), marks


def main():
    program, demo = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = []
    with tempfile.TemporaryDirectory() as top:
        cases = []
        for name, relative, project in (("demo house", False, demo),
                                        ("missing project", False, os.path.join(top, "none.ZUV")),
                                        ("relative user base", True, demo)):
            base = os.path.join(top, name.replace(" ", "_"))
            os.makedirs(base)
            cases.append((name, project != demo or relative, start(
                program, base, project, os.path.basename(base) if relative else base, top)))
            shutil.rmtree(base, ignore_errors=True)
        for name, nothing_shown, (rc, marks) in cases:
            if "main" not in marks:
                failures.append(f"{name}: no trace at all ({marks})")
            elif nothing_shown and ("frame" in marks or rc == 0):
                failures.append(f"{name}: shows no project, yet exit {rc} and marks {marks}")
            elif not nothing_shown and ("frame" not in marks or rc != 0):
                failures.append(f"{name}: exit {rc}, no frame in {marks}")
    if failures:
        raise SystemExit("\n".join(failures))
    print("ok")


if __name__ == "__main__":
    main()
