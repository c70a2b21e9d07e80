#!/usr/bin/python3
# The relief in the 3D view as a person sees it: the relief window (relief_window) started on a
# display of its own with the openbox window manager, turned with the trackball by mouse drags
# that xdotool sends, looked at through screenshots, and its hover read-out checked.
#   relief_real_input.py PROGRAM SCREENSHOT_DIR
import os
import queue
import subprocess
import sys
import threading
import time

# The display, xdotool and screenshots as the first-job road drives them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "app", "tests"))
import real_input_road as road  # noqa: E402

PROGRAM, SHOTS = [os.path.abspath(a) for a in sys.argv[1:3]]
road.SHOTS = SHOTS
os.makedirs(SHOTS, exist_ok=True)
xdo, fail, wait_for = road.xdo, road.fail, road.wait_for
# A hand's pace, the only fixed times: between two notches of the wheel, between the moves of a drag.
WHEEL_NOTCH = 0.3
DRAG_STEP = 0.08


def region(view):
    left, top, width, height = view
    return (left, top, left + width, top + height)


def screenshot(name, view, rows=None):
    """The screen (or a picture of it already taken) as real_<name>.png, and the rows of the
    view's rectangle."""
    left, top, width, height = view
    _, _, rows = road.screenshot(name, rows)
    return width, height, [r[3 * left:3 * (left + width)] for r in rows[top:top + height]]


def drawn(name, view, what):
    """The view once it has stopped changing, kept as real_<name>.png."""
    return screenshot(name, view, road.wait_still(region(view), what))


def pixel(rows, x, y):
    return tuple(rows[y][3 * x:3 * x + 3])


def is_background(rgb):
    # The view's background runs from (180, 180, 255) to (226, 226, 255): blue at full, red and green equal.
    return rgb[2] == 255 and rgb[0] == rgb[1] and 175 <= rgb[0] <= 230


def relief_share(width, height, rows):
    """The part of the pixels that are not the background."""
    seen = total = 0
    for y in range(0, height, 4):
        for x in range(0, width, 4):
            total += 1
            seen += not is_background(pixel(rows, x, y))
    return seen / total


def main():
    road.start_display()
    program = subprocess.Popen([PROGRAM], env=road.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    road.procs.append(program)
    road.program = program
    lines = queue.Queue()

    def reader():
        for text in program.stdout:
            print("[window] " + text.rstrip(), flush=True)
            lines.put(text.strip())

    threading.Thread(target=reader, daemon=True).start()

    def forget_lines():
        """What the window said so far, let go: the next line looked for comes after this."""
        while not lines.empty():
            lines.get_nowait()

    def expect_line(prefix, limit=None):
        end = time.time() + (limit or road.LIMIT)
        while time.time() < end:
            try:
                text = lines.get(timeout=0.2)
            except queue.Empty:
                continue
            if text.startswith(prefix):
                return text
        raise TimeoutError("the window never said " + repr(prefix))

    # The window says where its view lies on the screen.
    view = [int(v) for v in expect_line("ready").split()[2:6]]
    left, top, width, height = view
    frame = wait_for(lambda: (xdo("search", "--onlyvisible", "--name", "Zentu relief", check=False).split() or [None])[-1],
                     "the relief window")
    road.wait_active(frame, "the relief window")

    w, h, iso = drawn("relief_iso", view, "the iso view")
    share = relief_share(w, h, iso)
    print("relief covers %.0f %% of the iso view" % (100 * share), flush=True)
    if share < 0.2:
        fail("the iso view shows too little of the relief (%.2f)" % share)

    # The pointer over the middle of the view reads a point on the wave (|z| <= 3, above the pocket floor).
    forget_lines()
    xdo("mousemove", "--sync", left + width // 2, top + height // 2)
    xdo("mousemove", "--sync", left + width // 2 + 3, top + height // 2 + 2)
    text = expect_line("readout X")
    values = [float(v) for v in text.replace("readout", "").replace("X:", "").replace("Y:", "").replace("Z:", "").split()]
    if not (0 <= values[0] <= 200 and 0 <= values[1] <= 150 and -3.01 <= values[2] <= 3.01):
        fail("the read-out over the relief is off it: " + text)

    # Two notches of the wheel backwards zoom out.
    xdo("mousemove", "--sync", left + width // 2, top + height // 2)
    forget_lines()
    for _ in range(2):
        xdo("click", 5)
        time.sleep(WHEEL_NOTCH)
    expect_line("render")
    w, h, zoomed = drawn("relief_zoomed_out", view, "the zoomed view")
    if relief_share(w, h, zoomed) >= share:
        fail("zooming out did not shrink the relief")
    iso = zoomed

    # Orbit with the trackball: a left drag across the view, in steps as a hand moves.
    x0, y0 = left + width // 2 - 150, top + height // 2 + 60
    xdo("mousemove", "--sync", x0, y0)
    forget_lines()
    xdo("mousedown", 1)
    for i in range(1, 13):
        xdo("mousemove", "--sync", x0 + 25 * i, y0 - 8 * i)
        time.sleep(DRAG_STEP)
    w, h, dragging = screenshot("relief_orbit_dragging", view)
    xdo("mouseup", 1)
    expect_line("render")
    w, h, orbit = drawn("relief_orbit", view, "the orbited view")
    changed = sum(1 for y in range(0, h, 4) for x in range(0, w, 4) if pixel(orbit, x, y) != pixel(iso, x, y))
    print("the orbit changed %d sampled pixels" % changed, flush=True)
    if changed < 500:
        fail("the orbit left the picture as it was")
    if relief_share(w, h, orbit) < 0.03:
        fail("the relief left the view in the orbit")

    # A second, short orbit upwards tilts the wave towards the viewer.
    x0, y0 = left + width // 2, top + height // 2 + 100
    xdo("mousemove", "--sync", x0, y0)
    forget_lines()
    xdo("mousedown", 1)
    for i in range(1, 9):
        xdo("mousemove", "--sync", x0 - 3 * i, y0 - 9 * i)
        time.sleep(DRAG_STEP)
    xdo("mouseup", 1)
    expect_line("render")
    w, h, tilted = drawn("relief_orbit_tilted", view, "the tilted view")
    if relief_share(w, h, tilted) < 0.03:
        fail("the relief left the view in the second orbit")


try:
    main()
except Exception as error:  # a wait that ran out, a tool that failed
    fail("%s: %s" % (type(error).__name__, error))
finally:
    for p in reversed(road.procs):
        p.terminate()
        try:
            p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()
print("relief real input: %s" % ("passed" if not road.failures else "%d failures" % len(road.failures)), flush=True)
sys.exit(1 if road.failures else 0)
