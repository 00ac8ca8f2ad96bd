"""The person of fresh_root.sh: on a 1280x1024 Xvfb display with openbox,
worked with real keyboard and mouse input (xdotool), runs the programs of
the person's root as the user "person":

0. KVSETUP from ~/Downloads ended by SIGTERM at each page of the wizard and
   during the copy (sent by strace as the 40th file gets its time): a
   non-zero exit, no crash, the HOME as before;
1. the unpack folder race of fresh_root_planted.py (user "other"): their
   program never runs;
2. KVSETUP from ~/Downloads, installed by keyboard (the default folder);
3. the installed program through `gio open` on the demo house (as a
   double click on the file does): the language window and the furnishing
   question are checked on top and answered, the house is waited for in
   the 3D view and shown in a screenshot; Alt+F4 ends it;
4. the demo house changed as the person would save it, and KVSETUP again:
   the project stays as saved;
5. the uninstaller through its link in the program group, by keyboard,
   killed (SIGKILL, sent by strace at its removal half-way through the
   installed files), then again through the same link: only what the
   person made stays;
6. the planted links of fresh_root_planted.py (user "linker"): nothing
   outside changes;
7. a link at a MIME media-type folder and FIFOs among the desktop's files
   (fresh_root_desktop.py, user "linker"): named on the finish page, nothing
   hangs, nothing outside changes;
8. the full disk of fresh_root_full.py (user "full"), both answers to
   "Setup beenden" by mouse; then the half install closed by its X, offered
   for removal at the next start (fresh_root_desktop.py);
9. KVSETUP with flipped bytes (fresh_root_desktop.py, user "other");
10. without the web engine's package (fresh_root_full.py, user "bare"):
   the finish page names it, the program starts, the portal says so.

After each step the HOME's entries are listed into OUT (home-*.txt) and
printed; screenshots go to OUT as well. CASES (comma-separated names of
CASES below) runs only those.
    fresh_root_person.py PERSON_ROOT OUT [CASES]"""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "..", "..", "tests", "x11"))
sys.path.insert(0, os.path.join(here, "..", "..", "..", "scripts"))
import fresh_root_desktop  # noqa: E402
import fresh_root_full  # noqa: E402
import fresh_root_planted  # noqa: E402
import kvsetup_alone  # noqa: E402
import wm  # noqa: E402
from check_installed_zimview import exec_line  # noqa: E402
from screenshot_bmp import read_bmp  # noqa: E402
from wm import Failure, poll  # noqa: E402

TIMEOUT = 120.0
VIEW_BACK = (0x00, 0x00, 0x80)
WINDOW_BACK = (0x80, 0x80, 0xC0)


class Person:
    def __init__(self, root, out, display, user="person"):
        self.root, self.out, self.display, self.user = root, out, display, user
        self.home = "/home/" + user
        self.outside_home = root + self.home

    def start(self, argv, log_name, env=None, display=True):
        """argv (paths as the person's root sees them) run as the person,
        with `env` added; without a display when `display` is false."""
        variables = ["HOME=" + self.home, "USER=" + self.user, "LOGNAME=" + self.user, "PATH=/usr/bin:/bin",
                     "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/tmp/run-" + self.user,
                     # The X library keeps its locale data and input method until
                     # exit; the sanitizer build would end on them.
                     "ASAN_OPTIONS=detect_leaks=0"]
        if display:
            variables.append("DISPLAY=" + self.display.name)
        variables += [f"{k}={v}" for k, v in (env or {}).items()]
        script = f'mkdir -p -m 700 /tmp/run-{self.user} && cd "$HOME" && exec "$@"'
        log = open(os.path.join(self.out, log_name), "w+")
        command = ["chroot", f"--userspec={self.user}:{self.user}", self.root, "/usr/bin/env", "-i", *variables,
                   "/bin/sh", "-c", script, "sh", *argv]
        return subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT), log

    def listing(self, name):
        entries = []
        for top, folders, files in os.walk(self.outside_home):
            for f in sorted(folders) + sorted(files):
                path = os.path.join(top, f)
                rel = os.path.relpath(path, self.outside_home)
                entries.append(rel + ("/" if os.path.isdir(path) and not os.path.islink(path) else ""))
        entries.sort()
        with open(os.path.join(self.out, f"home-{self.user}-" + name.replace(" ", "-") + ".txt"), "w") as f:
            f.write("\n".join(entries) + "\n")
        print(f"--- HOME of {self.user} {name}: {len(entries)} entries")
        for e in entries:
            print("   ", e)
        return entries

    def where_stuck(self):
        """What each of the person's processes waits for, into OUT/stuck.txt."""
        with open(os.path.join(self.out, "stuck.txt"), "w") as f:
            for pid in sorted(p for p in os.listdir("/proc") if p.isdigit()):
                try:
                    if os.stat(f"/proc/{pid}").st_uid == 0 and "openbox" not in open(f"/proc/{pid}/cmdline").read():
                        continue
                    f.write(f"== {pid} {open(f'/proc/{pid}/cmdline').read().replace(chr(0), ' ')}\n")
                    for task in os.listdir(f"/proc/{pid}/task"):
                        f.write(f"  task {task} wchan {open(f'/proc/{pid}/task/{task}/wchan').read()} "
                                f"syscall {open(f'/proc/{pid}/task/{task}/syscall').read().strip()}\n")
                    if shutil.which("gdb"):
                        f.write(subprocess.run(["gdb", "-p", pid, "-batch", "-ex", "thread apply all bt 30"],
                                               capture_output=True, text=True, timeout=120).stdout)
                except (OSError, subprocess.TimeoutExpired) as e:
                    f.write(f"  {e}\n")
            tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.display.env, capture_output=True,
                                  text=True).stdout
            f.write(tree)
            for window in re.findall(r"^\s+(0x[0-9a-f]+) \"", tree, re.M):
                for tool in (["xwininfo", "-id", window], ["xprop", "-id", window]):
                    f.write(subprocess.run(tool, env=self.display.env, capture_output=True, text=True).stdout)

    def screenshot(self, name):
        bmp, png = os.path.join(self.out, name + ".bmp"), os.path.join(self.out, name + ".png")
        subprocess.run(["import", "-window", "root", png], env=self.display.env, check=True, timeout=60)
        subprocess.run(["convert", png, "-alpha", "off", "-type", "TrueColor", "BMP3:" + bmp], check=True, timeout=60)
        return bmp


def wait(process, log, what):
    try:
        rc = process.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        raise Failure(f"{what} did not end")
    log.seek(0)
    if rc != 0:
        raise Failure(f"{what} ended with {rc}: {log.read()}")


def traced(pid, syscall, signal_name, when, log_path):
    """strace attached to the process `pid` (all its threads): it sends the
    signal as the process enters its `when`th `syscall` (a point reached
    without a guess at timing). Returns the tracer once it is attached."""
    log = open(log_path, "w")
    tracer = subprocess.Popen(["strace", "-f", "-o", "/dev/null", "-p", str(pid), "-e", "trace=" + syscall,
                               "-e", f"inject={syscall}:signal={signal_name}:when={when}"], stderr=log)
    poll(f"strace attached to {pid}", lambda: tracer.poll() is not None or "attached" in open(log_path).read())
    if tracer.poll() is not None:
        raise Failure(f"strace could not attach to {pid}: {open(log_path).read()}")
    return tracer


def child_of(pid):
    """The first child process of `pid`, once there is one."""
    return int(poll(f"a child of {pid}", lambda: open(f"/proc/{pid}/task/{pid}/children").read().split()[:1] or
                    None)[0])


def ended_as_cancel(person, process, log, where, before):
    """The setup ended on the signal with a non-zero exit and no crash, and
    the HOME is as it was."""
    try:
        rc = process.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        person.screenshot("stuck")
        person.where_stuck()
        process.kill()
        raise Failure(f"KVSETUP did not end on SIGTERM {where}")
    log.seek(0)
    if rc == 0 or rc in (128 + signal.SIGSEGV, 128 + signal.SIGABRT, -signal.SIGSEGV, -signal.SIGABRT):
        raise Failure(f"KVSETUP ended with {rc} on SIGTERM {where}: {log.read()}")
    now = person.listing("after SIGTERM " + where.replace('"', "").split()[-1])
    if now != before:
        raise Failure(f"SIGTERM {where} left {sorted(set(now) ^ set(before))}")
    print(f"SIGTERM {where}: exit {rc}, the HOME as before")


def terminated_in_the_wizard(person, before):
    """SIGTERM (as a logout sends) while each page of the wizard shows, and
    during the copy, ends the setup with a non-zero exit and no crash, and
    leaves the HOME as it was."""
    for caption, _, _ in kvsetup_alone.STEPS:
        if caption.startswith("Installation abschlie"):
            continue  # the install is done by then
        process, log = person.start(["./Downloads/KVSETUP"], "kvsetup-term.log")
        try:
            kvsetup_alone.drive(person.display.name, process, until=caption)
        except Failure:
            person.screenshot("stuck")
            process.kill()
            raise
        process.send_signal(signal.SIGTERM)
        ended_as_cancel(person, process, log, f"at \"{caption}\"", before)
    # During the copy: the installer program gets the signal as its 40th
    # file is given its time.
    process, log = person.start(["./Downloads/KVSETUP"], "kvsetup-term-copy.log")
    kvsetup_alone.drive(person.display.name, process, until="Installationsverzeichnis")
    tracer = traced(child_of(process.pid), "utimensat", "TERM", 40, os.path.join(person.out, "strace-copy.log"))
    try:
        kvsetup_alone.drive(person.display.name, process, start="Installationsverzeichnis")
        raise Failure("the install was done before the signal came")
    except Failure as e:
        if process.poll() is None:
            person.screenshot("stuck")
            process.kill()
            raise
        print(f"the copy ended: {e}")
    tracer.wait(TIMEOUT)
    ended_as_cancel(person, process, log, "during the copy", before)


def install(person):
    process, log = person.start(["./Downloads/KVSETUP"], "kvsetup.log")
    try:
        done = kvsetup_alone.drive(person.display.name, process)
    except Failure:
        person.screenshot("stuck")
        person.where_stuck()
        process.kill()
        log.seek(0)
        sys.stderr.write(log.read())
        raise
    wait(process, log, "KVSETUP")
    print(f"installed through {done}")
    fresh_root_full.no_unpack_folder(person, "an install")


def geometry(display, window):
    out = subprocess.run(["xwininfo", "-id", str(window)], env=display.env, capture_output=True, text=True).stdout
    values = {k: int(v) for k, v in re.findall(r"(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)",
                                               out)}
    return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"])


def the_house_shown(person, window, hidden, shot):
    """The main window's 3D view shows more than its background, judged
    outside the rectangle `hidden` (where the question was: the screen may
    keep its picture until the view is drawn again)."""
    bmp = person.screenshot(shot)
    width, height, pixel = read_bmp(bmp)
    x0, y0, w, h = geometry(person.display, window)
    hx, hy, hw, hh = hidden
    seen = {pixel(x, y) for x in range(x0 + w // 50, x0 + w - w // 50, 8) for y in range(y0 + h // 8, y0 + h * 7 // 8, 8)
            if 0 <= x < width and 0 <= y < height and not (hx <= x < hx + hw and hy <= y < hy + hh)}
    return len(seen - {VIEW_BACK, WINDOW_BACK, (255, 255, 255)}) >= 8


def start_program(person, shot="zimview", then=None):
    """The installed program on the demo house, as a double click starts it;
    the house shown is the screenshot `shot`; `then(display, window, log)`
    acts in the program before it is ended."""
    entries = [e for e in glob.glob(person.outside_home + "/.local/share/applications/*.desktop")
               if "%u" in open(e, encoding="utf-8").read()]
    if len(entries) != 1:
        raise Failure(f"not one desktop entry of the program: {entries}")
    demo = glob.glob(person.outside_home + "/.local/share/kevor3d/c/*/Projekte/DEMOHAUS.ZUV")
    if not demo:
        raise Failure("the demo house is not installed")
    inside = demo[0][len(person.root):]
    # A double click: the desktop asks for the file's type and its default
    # application, and starts that through its entry.
    argv = ["gio", "open", inside]
    print(f"starting {argv} (desktop entry {os.path.basename(entries[0])}, {exec_line(entries[0], inside)})")
    process, log = person.start(argv, "zimview.log")
    d = person.display
    try:
        # First start: the language window; German, the preselected one, by Return.
        d.check_dialog("the language window", "Sprache w\u00e4hlen - Select language")
        d.xdo("key", "Return")
        # The furnishing question over the main window, answered Yes by a click.
        question = d.check_dialog("the furnishing question", "Komplette Ausstattung laden", owner_name="3D-Zimmerix")
        x, y, w, h = geometry(d, question)
        person.screenshot("question")
        d.xdo("mousemove", "--sync", x + w // 2 - 53, y + h - 21, "click", 1)
        poll("the question goes", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "Komplette Ausstattung laden"], env=d.env,
            capture_output=True).returncode != 0)
        main = d.window_named("3D-Zimmerix")
        # gio has ended by now: it only starts the program.
        poll("the house is shown", lambda: the_house_shown(person, main, (x, y, w, h), shot),
             timeout=TIMEOUT)
        print(f"the installed program shows the demo house ({shot}.png)")
        if then:
            then(d, main, log)
        d.xdo("key", "alt+F4")
        # gio ends once it started the program; the program ends on Alt+F4.
        wait(process, log, "gio open")
        poll("the program ends", lambda: not d.window_named("3D-Zimmerix"), timeout=TIMEOUT)
    except Failure:
        person.screenshot("stuck-" + shot)
        if process.poll() is None:
            process.kill()
        log.seek(0)
        sys.stderr.write(log.read())
        raise


def reinstall_keeps_the_saved_project(person):
    """The person saves the demo house changed; KVSETUP again keeps it."""
    demo = glob.glob(person.outside_home + "/.local/share/kevor3d/c/*/Projekte/DEMOHAUS.ZUV")[0]
    with open(demo, "ab") as f:
        f.write(b"saved by the person")
    with open(demo, "rb") as f:
        saved = f.read()
    install(person)
    with open(demo, "rb") as f:
        if f.read() != saved:
            raise Failure("the second install replaced the project the person saved")
    print("a second install kept the project the person saved")
    return os.path.relpath(demo, person.outside_home), saved


def uninstall_link(person):
    links = glob.glob(person.outside_home + "/.local/share/applications/*/Deinstalliere*.desktop")
    if len(links) != 1:
        raise Failure(f"not one uninstall link: {links}")
    return links[0]


def uninstall(person, shot="uninstalled", readable=True, complete=True):
    """The uninstaller through its link in the program group, by keyboard:
    Yes to its question, then OK to its final message (a screenshot `shot`).
    With `readable` false its manifest cannot be read: it only says so.
    With `complete` false something stays, which it names, ending with 1."""
    link = uninstall_link(person)
    argv = exec_line(link, "")
    print(f"uninstalling through {os.path.relpath(link, person.outside_home)}: {argv}")
    process, log = person.start(argv, "kvuninst.log")
    d = person.display
    try:
        question = d.check_dialog("the uninstall question", "Deinstallation", modal=False)
        if readable:
            d.xdo("key", "Return")  # Yes, the default button
            told = poll("the final message", lambda: process.poll() is not None or
                        next((w for w in d.stacking() if w != question and d.props(w)["name"] == "Deinstallation"), 0),
                        timeout=TIMEOUT)
        else:
            told = question
        if process.poll() is None:
            person.screenshot(shot)
            d.xdo("windowactivate", "--sync", told)
            d.xdo("key", "Return")
        if readable and complete:
            wait(process, log, "the uninstaller")
        elif readable:
            if process.wait(TIMEOUT) != 1:
                raise Failure(f"the uninstaller ended with {process.returncode}, not 1, though something stayed")
        elif process.wait(TIMEOUT) == 0:
            raise Failure("the uninstaller ended with 0 on a manifest it cannot read")
    except Failure:
        if process.poll() is None:
            process.kill()
        log.seek(0)
        sys.stderr.write(log.read())
        raise


def killed_uninstall_finished(person):
    """The uninstall killed (SIGKILL) half-way through its removals, then
    started again through the same link: the second run finishes."""
    installed = person.listing("before the killed uninstall")
    files = sum(1 for e in installed if e.startswith(".local/share/kevor3d/") and not e.endswith("/"))
    link = uninstall_link(person)
    process, log = person.start(exec_line(link, ""), "kvuninst-killed.log")
    d = person.display
    d.check_dialog("the uninstall question", "Deinstallation", modal=False)
    tracer = traced(process.pid, "unlinkat", "KILL", files // 2, os.path.join(person.out, "strace-uninstall.log"))
    d.xdo("key", "Return")
    try:
        rc = process.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        raise Failure("the uninstaller was not killed")
    tracer.wait(TIMEOUT)
    if rc != -signal.SIGKILL:
        raise Failure(f"the uninstaller ended with {rc}, not by the kill")
    left = person.listing("after the killed uninstall")
    gone = set(installed) - set(left)
    if not gone or not any(e.startswith(".local/share/kevor3d/c/KEVOR/") for e in left) or not os.path.exists(link):
        raise Failure(f"not killed half-way: {len(gone)} entries gone, the link {'stays' if os.path.exists(link) else 'went'}")
    print(f"the uninstall killed at its removal {files // 2}: {len(gone)} entries gone, {len(left)} left, "
          f"its link in the group stays")
    # The project the person saved stays, and the uninstaller names it and ends with 1.
    uninstall(person, shot="uninstalled-second-run", complete=False)
    print("the second run through the same link finished (its final message: uninstalled-second-run.png)")


def settled(person):
    """Waits until openbox manages windows: a window mapped during its first
    start (theme, fonts) can stay unmapped for good, so a probe window that
    is not managed soon is closed and another one mapped."""
    display = person.display
    attempts = 6
    for attempt in range(1, attempts + 1):
        probe = subprocess.Popen(["xeyes"], env=display.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            poll("openbox manages a first window", lambda: any(display.props(w)["class"][-1:] == ["XEyes"]
                                                               for w in display.stacking()),
                 timeout=TIMEOUT / attempts)
            return
        except Failure:
            if attempt == attempts:
                person.where_stuck()
                raise
            print(f"openbox left probe window {attempt} unmanaged; mapping another")
        finally:
            probe.terminate()
            probe.wait()


def installed_shown_uninstalled(person, before):
    """Installed, started on the demo house, installed again over a saved
    project and uninstalled (killed once on the way): only what the person
    made stays in the HOME."""
    install(person)
    person.listing("after install")
    start_program(person)
    person.listing("after a start")
    project, saved = reinstall_keeps_the_saved_project(person)
    killed_uninstall_finished(person)
    after = person.listing("after uninstall")
    # The uninstall keeps the project the person changed, with its folders.
    with open(os.path.join(person.outside_home, project), "rb") as f:
        if f.read() != saved:
            raise Failure("the uninstall did not keep the project the person saved")
    parts = project.split("/")
    made = {project} | {"/".join(parts[:i]) + "/" for i in range(1, len(parts))}
    # The graphics driver's shader cache serves every OpenGL program.
    driver = [e for e in after if e.startswith(".cache/mesa_shader_cache/")]
    left = [e for e in after if e not in before and not e.startswith("Downloads") and e not in driver
            and e not in (".cache/",) and e not in made]
    if driver:
        print(f"kept by the graphics driver (shared by every OpenGL program): .cache/mesa_shader_cache/, "
              f"{len(driver)} entries")
    if left:
        raise Failure(f"the HOME holds more than the person made: {left}")
    print("fresh root: installed, shown, uninstalled; the HOME holds only what the person made")


# The cases, in the order they run; fresh_root.sh's third argument picks
# some of them (comma-separated), e.g. "full-disk,planted-links".
CASES = ["signals", "unpack-race", "install", "planted-links", "desktop-tools", "full-disk", "half-install", "flipped",
         "no-engine"]


def main():
    root, out = sys.argv[1:3]
    cases = sys.argv[3].split(",") if len(sys.argv) > 3 and sys.argv[3] else CASES
    unknown = set(cases) - set(CASES)
    if unknown:
        print(f"unknown cases {sorted(unknown)}; there are {CASES}")
        return 2
    display = wm.Display(size="1280x1024x24")
    # openbox with its messages kept, else as wm.Display starts it.
    home = tempfile.mkdtemp()
    wm_log = open(os.path.join(out, "openbox.log"), "w")
    display.processes.append(subprocess.Popen(["openbox", "--sm-disable"], stdout=wm_log, stderr=subprocess.STDOUT,
                                              env=dict(display.env, HOME=home,
                                                       XDG_CONFIG_HOME=os.path.join(home, "config"))))
    poll("openbox manages the display", lambda: display.root_property("_NET_SUPPORTING_WM_CHECK"))
    person = Person(root, out, display)
    try:
        settled(person)
        before = person.listing("before install")
        if "signals" in cases:
            terminated_in_the_wizard(person, before)
        if "unpack-race" in cases:
            hits = fresh_root_planted.unpack_folder_race(person, Person(root, out, display, user="other"))
            if hits:
                raise Failure(f"the other user's program ran in rounds {hits}")
            if person.listing("after the unpack folder race") != before:
                raise Failure("the unpack folder race changed the HOME")
        if "install" in cases:
            installed_shown_uninstalled(person, before)
        if "planted-links" in cases:
            fresh_root_planted.planted_links(Person, root, out, display, person.outside_home + "/Downloads/KVSETUP",
                                             install, uninstall)
            print("fresh root: the planted links changed nothing outside")
        if "desktop-tools" in cases:
            fresh_root_desktop.desktop_tools(Person, root, out, display, person.outside_home + "/Downloads/KVSETUP",
                                             uninstall)
            print("fresh root: a MIME-folder link and FIFOs stop the desktop tools, named; nothing outside changed")
        if "full-disk" in cases:
            fresh_root_full.full_disk(Person, root, out, display, geometry)
            print("fresh root: a full disk, both answers to \"Setup beenden\" by mouse")
        if "half-install" in cases:
            fresh_root_desktop.half_install(Person, root, out, display, geometry)
            print("fresh root: a half install closed by its X is offered for removal and removed")
        if "flipped" in cases:
            fresh_root_desktop.flipped(Person, root, out, display)
            print("fresh root: KVSETUP with flipped bytes says it is damaged, exit 1, nothing made")
        # Last: it removes a package from the person's root.
        if "no-engine" in cases:
            fresh_root_full.without_the_engine(Person, root, out, display, start_program, geometry)
            print("fresh root: without the engine's package the setup names it and the program starts")
        return 0
    except Failure as e:
        print(f"FAIL: {e}")
        return 1
    finally:
        display.close()


if __name__ == "__main__":
    sys.exit(main())
