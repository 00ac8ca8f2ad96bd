"""x11_input_host under openbox, its main form a window in the screen's
middle, moved by the window manager: with `xdotool windowmove` and with
openbox's own Alt+drag. After each move the window system has the window
where openbox shows it, a click on the menu bar's title opens its list, and a
pop-up menu opens at the pointer.

Exits 77 (skipped) when Xvfb is not installed."""
import subprocess
import sys

import input_test
import wm
from wm import TIMEOUT, Failure


def shown_at(display, window):
    """The window's top-left corner on the screen, as the X server has it."""
    out = subprocess.run(["xwininfo", "-id", str(window)], env=display.env, capture_output=True, text=True,
                         timeout=TIMEOUT).stdout
    values = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])


def check(s):
    s.wait("the form is up", lambda st: st.get("ready") == "1" and st["form"] != "0 0 0 0")
    window = wm.poll("openbox manages the form", lambda: s.display.window_named("Input"))
    fx, fy, _, _ = s.rect("form")
    bx, by, bw, bh = s.rect("rect.FileMenu")
    title = (bx - fx + bw // 2, by - fy + bh // 2)  # the menu bar's title, inside the form
    free = (300, 250)                                # a spot of the form's own surface

    def followed(what, before):
        """Waits until the server has the window away from `before` and the
        window system has it where the server has it; returns that corner."""
        at = wm.poll(f"{what}: openbox moves the window", lambda: (p := shown_at(s.display, window)) != before and p)
        s.wait(f"{what}: the window system has the form at {at}",
               lambda st: tuple(int(v) for v in st["form"].split()[:2]) == shown_at(s.display, window))
        return shown_at(s.display, window)

    def menus_work(what, at):
        s.click(at[0] + title[0], at[1] + title[1])
        s.wait(f"{what}: a click on the title opens the list", lambda st: st["barOpen"] == "1")
        s.click(at[0] + free[0], at[1] + free[1])
        s.wait(f"{what}: a click outside closes it", lambda st: st["barOpen"] == "0")
        s.click(at[0] + free[0], at[1] + free[1], button=3)
        s.wait(f"{what}: a right click opens the pop-up menu", lambda st: st["popup"] != "0 0 0 0")
        x, y, _, _ = s.rect("popup")
        if abs(x - (at[0] + free[0])) > 1 or abs(y - (at[1] + free[1])) > 1:
            raise Failure(f"{what}: the pop-up menu opened at {x},{y}, the pointer is at "
                          f"{at[0] + free[0]},{at[1] + free[1]}")
        s.key("Escape")
        s.wait(f"{what}: Escape closes the pop-up menu", lambda st: st["popup"] == "0 0 0 0")

    start = shown_at(s.display, window)
    s.xdo("windowmove", window, 300, 240)
    at = followed("xdotool windowmove", start)
    menus_work("after windowmove", at)

    # Alt+drag on the form's surface, away from where the pop-up menu was:
    # openbox takes the press and moves the window.
    x, y = at[0] + 250, at[1] + 200
    s.move(x, y)
    # Step by step, each once openbox has it: openbox, when it comes to the
    # press late, looks at the buttons as they are by then.
    # openbox starts the move at the first motion and follows from the next.
    # A loaded machine can bring the press to openbox after the motion that
    # should start the move; openbox then takes no move at all, and the drag
    # is tried again from the start (a move once started must follow).
    for attempt in range(3):
        s.xdo("keydown", "alt", "mousedown", 1, "mousemove", "--sync", x - 10, y - 10)
        s.xdo("mousemove", "--sync", x - 120, y - 90)
        try:
            wm.poll("Alt+drag: openbox starts the move",
                    lambda: shown_at(s.display, window) != at, timeout=TIMEOUT / 4)
            break
        except Failure:
            s.xdo("mouseup", 1, "keyup", "alt", "mousemove", "--sync", x, y)
            if attempt == 2:
                raise
    for dx, dy in ((-120, -90), (-240, -180)):
        if (dx, dy) != (-120, -90):  # the pointer is at the first step already
            s.xdo("mousemove", "--sync", x + dx, y + dy)
        wm.poll(f"Alt+drag: openbox follows the pointer to {x + dx},{y + dy} (at {shown_at(s.display, window)})",
                lambda d=(dx, dy): shown_at(s.display, window) == (at[0] + d[0], at[1] + d[1]))
    s.xdo("mouseup", 1, "keyup", "alt")
    s.pointer = None
    dragged = followed("Alt+drag", at)
    if abs(dragged[0] - (at[0] - 240)) > 2 or abs(dragged[1] - (at[1] - 180)) > 2:
        raise Failure(f"Alt+drag by -240,-180 from {at} left the window at {dragged}")
    menus_work("after Alt+drag", dragged)


def main():
    program = sys.argv[1]
    failed = wm.preflight()
    if failed is not None:
        return failed
    if input_test.run(program, wm.Display(wm=True), check, full=False) is None:
        return 1
    print("moves by openbox followed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
