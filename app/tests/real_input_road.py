#!/usr/bin/python3
# The first job as a person does it: the built program started on a display of its own with the
# openbox window manager, driven only by mouse clicks and keys that xdotool sends, and checked by
# the files it writes (the job file, the G-code that LinuxCNC's rs274 reads back) and by
# screenshots.
#   real_input_road.py PROGRAM DRAWING SCREENSHOT_DIR
# Every wait is for a window, a file or the screen showing a step's outcome, with a time limit that
# fails with what was waited for, so the test holds on a loaded machine and loses no time on a
# quiet one.
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

PROGRAM, DRAWING, SHOTS = [os.path.abspath(a) for a in (sys.argv[1:4] + ["", "", "/tmp"])[:3]]
LIMIT = float(os.environ.get("ROAD_LIMIT", "90"))  # seconds for any one thing to happen
TRACE = os.environ.get("ROAD_TRACE")  # set: each wait says how long it took
TITLE = "Zentu"

failures = []
procs = []
program = None
env = dict(os.environ)


def fail(text):
    failures.append(text)
    print("FAILED: " + text, flush=True)


def step(text):
    print("[road] " + text, flush=True)


def run(*args, check=True, timeout=60):
    # A window's name need not be UTF-8 (a file name's stray byte in the title): read, not refused.
    return subprocess.run(list(args), env=env, capture_output=True, text=True, errors="replace", check=check,
                          timeout=timeout)


def xdo(*args, check=True):
    return run("xdotool", *[str(a) for a in args], check=check).stdout.strip()


# --- the display -----------------------------------------------------------------------------

def start_display():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    end = time.time() + LIMIT
    while not number.endswith(b"\n") and time.time() < end:
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    procs.append(server)
    env["DISPLAY"] = ":" + number.decode().strip()
    # openbox is up when it has claimed the root window's manager selection. One that ended before
    # claiming it is started again (up to five times), and a wait in vain says what it printed.
    log = tempfile.TemporaryFile()
    wm = None
    starts = 0

    def managed():
        nonlocal wm, starts
        if wm is None or (wm.poll() is not None and starts < 5):
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=log)
            procs.append(wm)
            starts += 1
        return "_NET_SUPPORTING_WM_CHECK" in run("xprop", "-root", check=False).stdout

    try:
        wait_for(managed, "the window manager")
    except TimeoutError:
        log.seek(0)
        said = log.read().decode(errors="replace").strip() or "nothing"
        raise TimeoutError("waited in vain for the window manager on display %s (openbox started %d times, "
                           "running: %s; it said: %s)" % (env["DISPLAY"], starts, wm.poll() is None, said)) from None


def wait_for(test, what, limit=None):
    start = time.time()
    end = start + (limit or LIMIT)
    while time.time() < end:
        value = test()
        if value:
            if TRACE:
                print("[wait] %5.1f s for %s" % (time.time() - start, what), flush=True)
            return value
        time.sleep(0.2)
    raise TimeoutError("waited in vain for " + what)


# --- what the screen shows -------------------------------------------------------------------
# The program says nothing a test could read when it has done what it was asked: a step waits for
# the screen to show it, a part of the screen changed from a picture taken before the step and
# then staying the same for QUIET seconds (drawn, not half-way through drawing).
SCREEN = (0, 0, 1280, 1024)
QUIET = 0.4


def rows_differ(a, b, region):
    """How many rows of a region (left, top, right, bottom) differ between two pictures."""
    left, top, right, bottom = region
    return sum(1 for y in range(top, bottom) if a[y][left * 3:right * 3] != b[y][left * 3:right * 3])


def wait_change(before, region, what, least=1, limit=None, measure=rows_differ):
    """The screen once the region differs from the picture `before` (by `least` rows, or by what
    `measure` counts)."""
    return wait_for(lambda: (lambda rows: rows if measure(before, rows, region) >= least else None)(grab()[2]),
                    what, limit)


def wait_still(region=SCREEN, what="the screen", limit=None, quiet=QUIET, done=None, last=None):
    """The screen once the region has stayed the same for `quiet` seconds (and passes done(rows),
    when given), from the picture `last` when one was just taken."""
    since = time.time()
    last = last or grab()[2]

    def still():
        nonlocal last, since
        taken = time.time()
        rows = grab()[2]
        if rows_differ(last, rows, region) or (done and not done(rows)):
            last, since = rows, taken
            return None
        return rows if taken - since >= quiet else None
    return wait_for(still, what + " to be drawn and stay still", limit)


def wait_drawn(region, what, before=None, least=1, limit=None):
    """The screen once the region shows a step's outcome: changed from `before` (when the step
    must change it) and then still."""
    shown = wait_change(before, region, what + " to show", least, limit) if before is not None else None
    return wait_still(region, what, limit, last=shown)


def outcome(region, what, before, least=1, limit=30):
    """wait_drawn for a step whose own check follows: when nothing changes in time, the screen as
    it is, for the check to say what is wrong."""
    try:
        return wait_drawn(region, what, before, least, limit)
    except TimeoutError:
        return grab()[2]


def window_box(window):
    info = run("xwininfo", "-id", window).stdout
    grab_number = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
    return (grab_number("Absolute upper-left X"), grab_number("Absolute upper-left Y"),
            grab_number("Width"), grab_number("Height"))


def window_region(window):
    """The part of the screen a window covers, as (left, top, right, bottom)."""
    left, top, width, height = window_box(window)
    return (max(0, left), max(0, top), min(SCREEN[2], left + width), min(SCREEN[3], top + height))


def active_window():
    return xdo("getactivewindow", check=False)


def wait_active(window, what):
    """The window has the keyboard: activated by the window manager and focused."""
    activate(window)
    return wait_for(lambda: active_window() == window, what + " to have the keyboard")


# --- windows ---------------------------------------------------------------------------------

def windows(name):
    out = xdo("search", "--onlyvisible", "--name", name, check=False)
    return [w for w in out.split()]


def wait_window(name, limit=None):
    return wait_for(lambda: (windows(name) or [None])[-1], "a window named " + repr(name), limit)


def wait_gone(window, limit=None):
    wait_for(lambda: window not in windows(".*"), "window %s to close" % window, limit)


def popups():
    # The menus GTK opens are windows of their own without a name.
    out = xdo("search", "--onlyvisible", "--pid", str(program.pid), check=False)
    return set(out.split())


def geometry(window):
    out = xdo("getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in out.splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def activate(window):
    xdo("windowactivate", "--sync", window, check=False)
    xdo("windowfocus", "--sync", window, check=False)


# A person's hand is the only fixed time left: the pause between two key strokes, which the
# fields need to take each key on its own, the pointer resting on its spot before the button goes
# down, the steps of a dragging hand. Everything else waits for what the next step needs, within
# LIMIT, and says what it waited for when it runs out.
KEY_GAP = 0.15       # between two key strokes
TYPE_GAP = 0.12      # after each typed character (xdotool's own key delay comes on top)
POINTER_REST = 0.1   # the pointer on its spot before the button goes down
CLICK_GAP = 0.2      # the hand lifting off after a click before it moves on
DRAG_STEP = 0.05     # between the moves of a dragging hand


def key(*keys):
    for k in keys:
        xdo("key", "--clearmodifiers", k)
        time.sleep(KEY_GAP)


def type_slowly(text):
    # Key by key, as a person types, so that the field sees each key on its own.
    for ch in text:
        xdo("type", "--delay", "60", ch)
        time.sleep(TYPE_GAP)


def move_pointer(x, y):
    """The pointer onto (x, y), once it is there. xdotool's --sync waits for the pointer to move:
    asked to move it onto the spot it is on, it waits many seconds in vain."""
    at = dict(part.split(":", 1) for part in xdo("getmouselocation").split() if ":" in part)
    if (at.get("x"), at.get("y")) != (str(x), str(y)):
        xdo("mousemove", "--sync", x, y)


def click(x, y, button=1):
    move_pointer(x, y)
    time.sleep(POINTER_REST)
    xdo("click", button)
    time.sleep(CLICK_GAP)


def drag(x0, y0, x1, y1, shift=False):
    if shift:
        xdo("keydown", "shift")
    xdo("mousemove", "--sync", x0, y0)
    xdo("mousedown", 1)
    for i in range(1, 6):
        xdo("mousemove", "--sync", x0 + (x1 - x0) * i // 5, y0 + (y1 - y0) * i // 5)
        time.sleep(DRAG_STEP)
    xdo("mouseup", 1)
    if shift:
        xdo("keyup", "shift")


# --- screenshots -----------------------------------------------------------------------------

def grab():
    # A window going away while the root window is read makes xwd fail now and then (BadMatch):
    # it is read again.
    for attempt in range(5):
        try:
            width, height, rows = grab_xwd(["-root"])
            break
        except subprocess.CalledProcessError:
            if attempt == 4:
                raise
            time.sleep(0.2)
    # Xvfb leaves some windows (GTK's dialogs and menus) black in a picture of the root window:
    # each of the program's windows is taken on its own and laid over it, the managed ones in
    # their stacking order, the menus last. A window whose own picture once matched the root's
    # (the main window) is taken from the root's from then on, unless one laid over lies below it.
    ours = popups() if program else set()
    if ours <= shown_in_root:
        return width, height, rows
    rows = [bytearray(r) for r in rows]
    stacking = run("xprop", "-root", "_NET_CLIENT_LIST_STACKING", check=False).stdout
    managed = [str(int(w, 16)) for w in re.findall(r"0x[0-9a-f]+", stacking)]
    order = [w for w in managed if w in ours] + sorted(w for w in ours if w not in managed)
    laying = False
    for window in order:
        if window in shown_in_root and not laying:
            continue
        info = run("xwininfo", "-id", window, check=False).stdout
        try:
            left, top, w, h = (int(re.search(r"%s:\s+(-?\d+)" % name, info).group(1)) for name in
                               ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
            # A window lying wholly off the screen (the program's hidden one at -100, -100) shows
            # nothing; its own picture may be bigger than the window and would cover the screen.
            if left + w <= 0 or top + h <= 0 or left >= width or top >= height:
                continue
            w, h, image = grab_xwd(["-id", window])
        except (AttributeError, subprocess.CalledProcessError, RuntimeError):
            continue
        ys, x0, x1 = range(max(0, -top), min(h, height - top)), max(0, -left), min(w, width - left)
        if x1 <= x0:
            continue
        # A window not drawn yet is one colour in both pictures: that tells nothing.
        if not laying and len(set(image)) > 1 and \
                all(rows[top + y][(left + x0) * 3:(left + x1) * 3] == image[y][x0 * 3:x1 * 3] for y in ys):
            shown_in_root.add(window)
            continue
        laying = True
        for y in ys:
            rows[top + y][(left + x0) * 3:(left + x1) * 3] = image[y][x0 * 3:x1 * 3]
    return width, height, [bytes(r) for r in rows]


shown_in_root = set()


def grab_xwd(what):
    data = run_bytes("xwd", "-silent", *what)
    header = struct.unpack(">25I", data[:100])
    size, width, height = header[0], header[4], header[5]
    bits, line, colours = header[11], header[12], header[19]
    pixels = data[size + colours * 12:]
    size_px = bits // 8
    if size_px not in (3, 4):
        raise RuntimeError("screenshots need a 24-bit display")
    little = header[7] == 0  # the byte order of the pixels: blue first
    rows = []
    for y in range(height):
        row = pixels[y * line:y * line + width * size_px]
        rgb = bytearray(width * 3)
        if little:
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::size_px], row[1::size_px], row[0::size_px]
        else:
            first = size_px - 3
            rgb[0::3], rgb[1::3], rgb[2::3] = row[first::size_px], row[first + 1::size_px], row[first + 2::size_px]
        rows.append(bytes(rgb))
    return width, height, rows


def run_bytes(*args):
    return subprocess.run(list(args), env=env, capture_output=True, check=True, timeout=60).stdout


def screenshot(name, rows=None):
    """Writes the screen (or a picture of it already taken) as real_<name>.png."""
    if rows is None:
        width, height, rows = grab()
    else:
        width, height = len(rows[0]) // 3, len(rows)
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    with open(os.path.join(SHOTS, "real_" + name + ".png"), "wb") as out:
        out.write(png)
    return width, height, rows


# --- the road ----------------------------------------------------------------------------------

def open_menu(letter, title, by_click=None):
    """Opens a top menu (by a click on its title, or Alt and its letter) and checks it opened:
    the menu's windows, or an empty set (a failure said) when none came up."""
    before = popups()
    if by_click:
        click(*by_click)
    else:
        key("alt+" + letter)
    try:
        return wait_for(lambda: popups() - before, "the %s menu to open" % title, 10)
    except TimeoutError:
        fail("the %s menu did not open" % title)
        key("Escape")
        return set()


def close_menu(menu, title):
    """Escape on an open menu, which waits for it to close."""
    key("Escape")
    wait_menu_closed(menu, title)


def wait_menu_closed(menu, title):
    try:
        wait_for(lambda: not menu & popups(), "the %s menu to close" % title, 20)
    except TimeoutError:
        fail("the %s menu stayed open" % title)
        key("Escape")


def submenu(menu, item, title):
    """The key of a submenu's item in an open menu: the menu's windows with the submenu's, or an
    empty set (a failure said, the menu closed) when none came up."""
    shown = popups()
    key(item)
    try:
        return menu | wait_for(lambda: popups() - shown, "the submenu %s of %s to open" % (item, title), 10)
    except TimeoutError:
        fail("the key %s opened no submenu of the %s menu" % (item, title))
        close_menu(menu, title)
        return set()


def menu_item(letter, title, *items):
    """Runs a menu item by the underlined letters of the menu and the item, from the keyboard:
    each letter but the last opens a submenu, the last one's item closes the menu."""
    menu = open_menu(letter, title)
    for item in items[:-1]:
        menu = menu and submenu(menu, item, title)
    if not menu:
        return False
    key(items[-1])
    wait_menu_closed(menu, title)
    return True


def named_windows(before):
    """The program's windows with a name that were not up before: message boxes and dialogs (a
    menu or a tooltip has none)."""
    return [w for w in popups() - before if xdo("getwindowname", w, check=False)]


def expect_window(name, what, close_key="Escape"):
    try:
        window = wait_window(name, 20)
    except TimeoutError:
        fail(what + ": no window named " + repr(name))
        return None
    screenshot(what.replace(" ", "_"), wait_still(window_region(window), what))
    if close_key:
        wait_active(window, what)
        key(close_key)
        try:
            wait_for(lambda: window not in windows(name), what + " to close", 20)
        except TimeoutError:
            fail(what + " did not close")
    return window


def choose_file(dialog_name, path, select_name=True, before_enter=None):
    """Types a path into the file chooser as a person does and presses Enter: over the proposed
    name (select_name), or into the location field that Ctrl+L opens. before_enter(), when given,
    runs right before Enter."""
    chooser = wait_window(dialog_name)
    # The keys go to the chooser once it has the keyboard, and it takes them in turn.
    wait_active(chooser, "the file chooser")
    key("ctrl+a" if select_name else "ctrl+l")
    type_slowly(path)
    # The chooser completes a typed name from the folder it reads meanwhile.
    wait_still(window_region(chooser), "the typed path and its completion")
    if before_enter:
        before_enter()
    key("Return")
    wait_for(lambda: chooser not in windows(dialog_name), "the file chooser to close")


def wait_file(path, what):
    try:
        wait_for(lambda: os.path.isfile(path) and os.path.getsize(path) > 0, what)
        return True
    except TimeoutError:
        fail(what + ": " + path + " was not written")
        return False


def check_new_job_material():
    # OK of a new job keeps its material as the next new job's proposal, in the settings file:
    # the sizes there are the ones typed, not what a field rewrote while they were typed.
    folder = os.path.join(env["XDG_CONFIG_HOME"], "Bramlex")
    values = {}
    try:
        wait_for(lambda: any(f.endswith(".ini") for f in os.listdir(folder)), "the settings file", 20)
        for name in os.listdir(folder):
            section = None
            for line in open(os.path.join(folder, name), encoding="utf-8", errors="replace"):
                line = line.strip()
                if line.startswith("["):
                    section = line.strip("[]")
                elif section and section.endswith("NewFileMaterialBlock") and "=" in line:
                    k, v = line.split("=", 1)
                    values[k.strip()] = v.strip()
    except (TimeoutError, OSError):
        pass
    try:
        size = [float(values["Max" + a]) - float(values["Min" + a]) for a in "XYZ"]
        metric = values.get("InMM", "")
    except (KeyError, ValueError):
        fail("the new job's material was not kept: " + repr(values))
        return
    if [round(v, 3) for v in size] != [600.0, 400.0, 18.0] or metric not in ("1", "true", "True"):
        fail("the job's material is %s (millimetres %s), not the 600 x 400 x 18 mm typed" % (size, metric))


def check_gcode(path, toolpath):
    text = open(path, encoding="latin-1").read()
    step("G-code %s: %d lines" % (os.path.basename(path), text.count("\n")))
    # The job was typed as 600 x 400 x 18 mm and the proposed post is the millimetre one.
    if "Material X600.000 Y400.000 Z18.000" not in text:
        fail("the G-code does not carry the material typed into the job setup form: " +
             (re.search(r"\(Material[^)]*\)", text) or [""])[0])
    check_millimetres(text)
    points = rs274_cutting_points(path)
    if points is not None:
        check_cut(toolpath, points)


def check_millimetres(text):
    post = (re.search(r"^\(G-code[^)]*\)", text, re.M) or [""])[0]
    if "[mm]" not in post or not re.search(r"^G21\b", text, re.M) or re.search(r"\bG20\b", text):
        fail("the proposed post-processor did not write millimetres: " + post)


def rs274_cutting_points(path):
    """The tool centre along the feed moves of a G-code file as LinuxCNC's rs274 reads it, or
    None (a failure said) when rs274 refuses the file."""
    # rs274 keeps its tool table in a file under $HOME: each run gets the G-code's folder.
    folder = os.path.dirname(path)
    table = os.path.join(folder, "tools.tbl")
    with open(table, "w") as out:
        out.write("T2 P2 D6.000 ;End Mill (6 mm)\nT8 P8 D6.000 ;Drill (6 mm)\n")
    result = subprocess.run(["rs274", "-t", table, "-g", path], capture_output=True, text=True, timeout=120,
                            env=dict(env, HOME=folder), stdin=subprocess.DEVNULL)
    said = result.stdout + result.stderr
    if result.returncode != 0 or "rror" in said:
        fail("rs274 refused %s: %s" % (path, said[-600:]))
        return None
    return cutting_points(result.stdout)


def pocket_floor(path, depth):
    """The tool centre along a pocket's feed moves as rs274 reads its G-code, and the points of
    those on its floor, the floor checked to be depth mm deep; None (a failure said) when rs274
    refuses the file or it cuts nothing."""
    points = rs274_cutting_points(path)
    if points is None:
        return None
    if not points:
        fail("the pocket's G-code has no cutting move")
        return None
    deepest = min(p[2] for p in points)
    floor = [p for p in points if p[2] <= deepest + 0.001]
    step("the pocket: %d points cut, %d on the floor at Z%.3f" % (len(points), len(floor), deepest))
    if abs(deepest + depth) > 0.001:
        fail("the pocket's floor is at Z%.3f, not %g mm deep" % (deepest, depth))
    return points, floor


def cutting_points(canonical):
    """The tool centre along rs274's feed moves, every half millimetre (x, y, z)."""
    points = []
    at = (0.0, 0.0, 0.0)
    for line in canonical.splitlines():
        move = re.search(r"(STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED)\(([^)]*)\)", line)
        if not move:
            continue
        v = [float(n) for n in move.group(2).split(",")[:6]]
        if move.group(1) == "STRAIGHT_TRAVERSE":
            at = tuple(v[:3])
            continue
        if move.group(1) == "STRAIGHT_FEED":
            end = tuple(v[:3])
            steps = max(1, int(math.dist(at, end) / 0.5))
            points += [tuple(a + (b - a) * i / steps for a, b in zip(at, end)) for i in range(1, steps + 1)]
        else:
            (ex, ey, cx, cy), turn, ez = v[:4], int(v[4]), v[5]
            a0, a1 = math.atan2(at[1] - cy, at[0] - cx), math.atan2(ey - cy, ex - cx)
            sweep = a1 - a0
            if turn > 0 and sweep <= 0:
                sweep += 2 * math.pi
            if turn < 0 and sweep >= 0:
                sweep -= 2 * math.pi
            radius = math.hypot(at[0] - cx, at[1] - cy)
            steps = max(1, int(abs(sweep) * radius / 0.5))
            for i in range(1, steps + 1):
                t = a0 + sweep * i / steps
                points.append((cx + radius * math.cos(t), cy + radius * math.sin(t), at[2] + (ez - at[2]) * i / steps))
            end = (ex, ey, ez)
        at = end
    return points


def outline_distance(x, y):
    """Signed distance from the sign's outline, 500 x 300 about (300, 200) with corners of 20."""
    qx, qy = abs(x - 300) - 230, abs(y - 200) - 130
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - 20


def letter_boundaries():
    """The letter's outline (stem and half circle of 100 about (200, 200)) and its hole (the
    periodic cubic B-spline of the drawing), as closed polylines."""
    outline = [(120, 100), (200, 100)]
    outline += [(200 + 100 * math.sin(math.radians(a / 2)), 200 - 100 * math.cos(math.radians(a / 2)))
                for a in range(1, 360)]
    outline += [(200, 300), (120, 300)]
    control = [(160, 150), (200, 145), (240, 165), (255, 200), (240, 235), (200, 255), (160, 250), (155, 200)]
    hole = []
    for i in range(len(control)):
        p0, p1, p2, p3 = (control[(i + k) % len(control)] for k in range(4))
        for j in range(40):
            t = j / 40
            b = ((1 - t) ** 3 / 6, (3 * t ** 3 - 6 * t ** 2 + 4) / 6, (-3 * t ** 3 + 3 * t ** 2 + 3 * t + 1) / 6, t ** 3 / 6)
            hole.append(tuple(b[0] * p0[k] + b[1] * p1[k] + b[2] * p2[k] + b[3] * p3[k] for k in range(2)))
    return outline, hole


def inside(polygon, x, y):
    crossings = False
    for (x0, y0), (x1, y1) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            crossings = not crossings
    return crossings


class Near:
    """Points bucketed by a grid, for 'is any of them within r of here' questions."""

    def __init__(self, points, cell):
        self.cell, self.buckets = cell, {}
        for p in points:
            self.buckets.setdefault((int(p[0] // cell), int(p[1] // cell)), []).append(p)

    def within(self, x, y, r):
        cx, cy, reach = int(x // self.cell), int(y // self.cell), int(r // self.cell) + 1
        return any(math.hypot(p[0] - x, p[1] - y) <= r
                   for i in range(cx - reach, cx + reach + 1) for j in range(cy - reach, cy + reach + 1)
                   for p in self.buckets.get((i, j), ()))


def check_cut(toolpath, points):
    """What the tool cuts, from the tool centre's feed moves: a 6 mm tool (radius 3)."""
    if not points:
        fail(toolpath + ": no cutting move")
        return
    deepest = min(p[2] for p in points)
    floor = [p for p in points if p[2] <= deepest + 0.001]
    if toolpath.startswith("Profile"):
        # Outside the outline, as deep as the board, the tool's edge on the line all round.
        if abs(deepest + 18) > 0.001:
            fail("the profile goes to Z%.3f, not through the 18 mm board" % deepest)
        off = [p for p in floor if abs(outline_distance(p[0], p[1]) - 3) > 0.02]
        if off:
            fail("the profile's tool is not 3 mm outside the outline at %d points, e.g. %s" % (len(off), off[0][:2]))
        box = (min(p[0] for p in floor), min(p[1] for p in floor), max(p[0] for p in floor), max(p[1] for p in floor))
        if max(abs(a - b) for a, b in zip(box, (47, 47, 553, 353))) > 0.05:
            fail("the profile at full depth does not go all round the outline: %s" % (box,))
    elif toolpath.startswith("Pocket"):
        # The letter's floor, 3 mm deep, cleared between its outline and its hole, neither cut.
        if abs(deepest + 3) > 0.001:
            fail("the pocket's floor is at Z%.3f, not 3 mm deep" % deepest)
        outline, hole = letter_boundaries()
        edges = Near([(x + (x1 - x) * k / 10, y + (y1 - y) * k / 10)
                      for poly in (outline, hole) for (x, y), (x1, y1) in zip(poly, poly[1:] + poly[:1])
                      for k in range(10)], 5)
        gouges = [p for p in floor if not inside(outline, p[0], p[1]) or inside(hole, p[0], p[1])
                  or edges.within(p[0], p[1], 2.97)]
        if gouges:
            fail("the pocket's tool cuts into the letter's outline or hole at %d points, e.g. %s"
                 % (len(gouges), gouges[0][:2]))
        cut = Near(floor, 4)
        uncut = [(x, y) for x in range(124, 300, 2) for y in range(104, 298, 2)
                 if inside(outline, x, y) and not inside(hole, x, y) and not edges.within(x, y, 3.2)
                 and not cut.within(x, y, 3.0)]
        if uncut:
            fail("the pocket leaves %d places of the floor uncut, e.g. %s" % (len(uncut), uncut[0]))
    else:
        # Each hole drilled through at its centre, and nothing else cut.
        if abs(deepest + 18) > 0.001:
            fail("the drilling goes to Z%.3f, not through the 18 mm board" % deepest)
        centres = sorted({(round(p[0], 3), round(p[1], 3)) for p in floor})
        if centres != [(80, 80), (80, 320), (520, 80), (520, 320)]:
            fail("the holes are drilled at %s" % centres)
        if any(math.hypot(p[0] - 80 - 440 * (p[0] > 300), p[1] - 80 - 240 * (p[1] > 200)) > 0.001 for p in points):
            fail("the drilling moves sideways while cutting")


def find_colour_box(rows, colour, region, tolerance=6):
    """The bounding box (left, top, right, bottom) of the pixels of one colour in a region."""
    left, top, right, bottom = region
    found = None
    r0, g0, b0 = colour
    for y in range(top, bottom):
        row = rows[y]
        for x in range(left, right):
            i = x * 3
            if abs(row[i] - r0) <= tolerance and abs(row[i + 1] - g0) <= tolerance and abs(row[i + 2] - b0) <= tolerance:
                if found is None:
                    found = [x, y, x, y]
                else:
                    found[0] = min(found[0], x)
                    found[1] = min(found[1], y)
                    found[2] = max(found[2], x)
                    found[3] = max(found[3], y)
    return found


# The status bar left of the pointer's coordinates, where long work shows its bar and the bar's
# Cancel button, a red cross.
STATUS_BAR = (0, 1002, 720, 1022)


def bar_cancel(rows):
    """The middle of the Cancel cross of the status bar's progress bar, or None: no long work."""
    cross = pixels(rows, STATUS_BAR, lambda r, g, b: r > 180 and g < 80 and b < 80)
    if len(cross) < 20:
        return None
    xs, ys = [x for x, _ in cross], [y for _, y in cross]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


class Slowed:
    """The program run a tenth of the time, stopped and continued in slices of a tenth of a second
    from start() on, as on a machine loaded ten times over: a save or an open that takes a second
    here then lasts long enough for a click on its Cancel. hold() stops it until release(); input
    sent meanwhile waits for it, as it does for a busy program."""
    SLICE = 0.1
    SHARE = 0.1

    def __init__(self):
        self.pid = program.pid
        self.lock = threading.Lock()
        self.thread = None
        self.held = self.over = False

    def start(self):
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while True:
            with self.lock:
                if self.held or self.over:
                    return
                os.kill(self.pid, signal.SIGSTOP)
            time.sleep(self.SLICE * (1 - self.SHARE))
            with self.lock:
                if self.held or self.over:
                    return
                os.kill(self.pid, signal.SIGCONT)
            time.sleep(self.SLICE * self.SHARE)

    def hold(self):
        with self.lock:
            self.held = True
            os.kill(self.pid, signal.SIGSTOP)
        wait_for(lambda: self.state() in "Tt", "the program to stop", 10)

    def state(self):
        with open("/proc/%d/stat" % self.pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def release(self):
        with self.lock:
            self.over = True
            os.kill(self.pid, signal.SIGCONT)
        if self.thread:
            self.thread.join()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.release()


def drive(prefix, steps, prepare=None, args=()):
    """Starts the built program in a fresh home on a display of its own with openbox, runs
    steps(home, work) on it (prepare(home, work) first, before the program starts), then ends the
    program and the display and exits 1 on any failure or Gtk-CRITICAL the program printed. args
    (str or bytes) follow the program's name on its command line."""
    global program
    os.makedirs(SHOTS, exist_ok=True)
    home = tempfile.mkdtemp(prefix=prefix)
    work = os.path.join(home, "work")
    os.makedirs(work)
    env["HOME"] = home
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"):
        env[name] = os.path.join(home, name)
    env.pop("XDG_RUNTIME_DIR", None)
    env["NO_AT_BRIDGE"] = "1"
    # The text cursor stands instead of blinking, as a person may set it: a form with its field in
    # focus then stays the same once drawn, which is what the waits look for.
    os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "gtk-3.0"))
    with open(os.path.join(env["XDG_CONFIG_HOME"], "gtk-3.0", "settings.ini"), "w") as out:
        out.write("[Settings]\ngtk-cursor-blink = false\n")
    log = None
    if prepare:
        prepare(home, work)
    try:
        start_display()
        step("display %s with openbox" % env["DISPLAY"])
        # What the program prints goes to a file, which never fills up and stops it.
        log = open(os.path.join(home, "zentu.log"), "w+")
        program = subprocess.Popen([PROGRAM, *args], env=env, cwd=work, stdout=log, stderr=subprocess.STDOUT)
        procs.append(program)
        steps(home, work)
    finally:
        output = ""
        if program:
            if program.poll() is None:
                program.terminate()
                try:
                    program.wait(10)
                except subprocess.TimeoutExpired:
                    program.kill()
            log.seek(0)
            output = log.read()
        if "CRITICAL" in output:
            fail("the program printed: " + output[max(0, output.index("CRITICAL") - 20):][:200])
        for p in reversed(procs[:-1] if procs and procs[-1] is program else procs):
            p.terminate()
        if not os.environ.get("ROAD_KEEP"):
            shutil.rmtree(home, ignore_errors=True)
    if failures:
        print("\n%d failure(s):\n  %s" % (len(failures), "\n  ".join(failures)))
        sys.exit(1)


def main():
    # The manual's first job starts from the drawing the program ships in its Samples folder.
    drawing = os.path.join(os.path.dirname(PROGRAM), "Samples", "door_sign.dxf")
    if not os.path.isfile(drawing):
        print("FAILED: the program ships no door sign drawing at " + drawing)
        sys.exit(1)
    drive("zentu-real-road-", lambda home, work: road(work, drawing))
    print("the real-input road passed")


# The job setup form of a new job in the maximised window: the millimetre radio button, the width
# field (height and thickness follow it by Tab) and OK.
JOB_MM = (186, 193)
JOB_WIDTH = (160, 255)
JOB_OK = (69, 859)


# The Options button of the toolbar of the maximised window.
OPTIONS_BUTTON = (326, 60)

# The parts of the maximised window: the left pane (the start-up panel, the job setup form, the
# drawing and text forms), the client area that the 2D and 3D views fill, the toolpath pane.
LEFT_PANE = (0, 60, 250, 960)
VIEW = (40, 110, 935, 995)
PANE = (940, 60, 1280, 1000)
JOB_WIDTH_FIELD = (120, 245, 185, 265)


def highlighted(rows, region, least=20):
    """The theme's selection blue (a field's selected text, a caption) in a region."""
    return len(pixels(rows, region, lambda r, g, b: b > 180 and r < 110 and 100 < g < 170)) >= least


def open_job_form(millimetres=True):
    """File > New job: the job setup form, ready once its first timer has put the focus into the
    width, its text selected; millimetres clicked."""
    menu_item("f", "File", "n")
    wait_for(lambda: windows("^Untitled job - " + TITLE + "$"), "the new job", 30)
    wait_for(lambda: highlighted(grab()[2], JOB_WIDTH_FIELD), "the job setup form's width field, selected", 30)
    if millimetres:
        click(*JOB_MM)


def type_job_sizes(*values):
    """The height and thickness after the width, each by Tab, typed key by key."""
    for value in values:
        key("Tab", "ctrl+a")
        type_slowly(value)


def job_form_ok():
    """OK of the typed job setup form: the screen once the job's material is drawn, and the
    picture of the typed form."""
    typed = wait_still(LEFT_PANE, "the typed job setup form")
    click(*JOB_OK)
    return wait_drawn(VIEW, "the new job's material", before=typed), typed


def new_job(sizes=None, shot=None, millimetres=True):
    """File > New job: millimetres, the width, height and thickness typed key by key (or the
    material as proposed), OK. shot(name, rows) keeps pictures of the typed form and the open job."""
    open_job_form(millimetres)
    if sizes:
        click(*JOB_WIDTH)
        key("ctrl+a")
        type_slowly(sizes[0])
        type_job_sizes(*sizes[1:])
    opened, typed = job_form_ok()
    if shot:
        shot("1_job_typed", typed)
        shot("1_new_job", opened)
    return opened


# A filled triangle of a PostScript drawing, made a PDF by Ghostscript: its flattened path has no
# closepath before the fill.
TRIANGLE_EPS = ("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 300 30 380 100\n"
                "320 40 moveto 370 40 lineto 345 90 lineto closepath fill\nshowpage\n")


def triangle_pdf(work):
    """The filled triangle as a PDF file in the folder work."""
    eps = os.path.join(work, "triangle.eps")
    pdf = os.path.join(work, "triangle.pdf")
    with open(eps, "w") as out:
        out.write(TRIANGLE_EPS)
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dEPSCrop",
                    "-sOutputFile=" + pdf, eps], check=True, timeout=60)
    return pdf


def wait_main_window():
    """The main window, active, filling the screen and drawn: the screen then."""
    window = wait_window("^" + TITLE + "$")
    wait_active(window, "the main window")
    try:
        wait_for(lambda: geometry(window)[2] >= 1200 and geometry(window)[3] >= 900, "the window to fill the screen", 20)
    except TimeoutError:
        fail("the window opened at %d x %d, not filling the screen" % geometry(window)[2:])
    return wait_still(SCREEN, "the main window")


def to_main_window():
    """The main window given the keyboard again, after another window had it."""
    wait_active(wait_window(TITLE + "$"), "the main window")


def road(work, drawing):
    started = time.time()
    rows = wait_main_window()
    step("main window after %.1f s" % (time.time() - started))
    file_menu = (19, 31)  # the first title of the menu bar of the maximised window
    screenshot("1_started", rows)

    # Every top menu opens, by a click or by Alt and its letter; without a job an item of each of
    # Help, Edit and Toolpaths runs.
    menu = open_menu("f", "File", by_click=file_menu)
    if menu:
        screenshot("2_file_menu", wait_still(SCREEN, "the File menu"))
        close_menu(menu, "File")
    menu_item("h", "Help", "a")
    expect_window("About", "the about box")
    # The program options are on the toolbar (the menus leave them out, job or not).
    click(*OPTIONS_BUTTON)
    expect_window("Program Options", "the options dialog", "alt+F4")
    menu_item("t", "Toolpaths", "t")
    expect_window("Tool Database", "the tool database", "alt+F4")

    # File > New job: millimetres, then the sizes typed key by key.
    open_job_form()
    click(*JOB_WIDTH)
    key("ctrl+a")
    type_slowly("6")
    screenshot("3_width_typed", wait_still(LEFT_PANE, "the width typed"))
    type_slowly("00")
    type_job_sizes("400", "18")
    opened, typed = job_form_ok()
    screenshot("3_job_typed", typed)
    screenshot("4_job_open", opened)
    check_new_job_material()

    # View and Window with a job.
    menu_item("v", "View", "t")
    screenshot("5_toolpath_pane", wait_drawn(PANE, "the toolpath pane", before=opened))
    # View > Toolpath manager shows the toolpath management window; the same item hides it.
    menu_item("v", "View", "m")
    if expect_window("Toolpath Management", "the toolpath manager", None):
        to_main_window()
        menu_item("v", "View", "m")
        try:
            wait_for(lambda: not windows("Toolpath Management"), "the toolpath manager to hide", 20)
        except TimeoutError:
            fail("View > Toolpath manager did not hide the toolpath management window")
    to_main_window()
    menu_item("w", "Window", "c")

    # File > Import vectors: the drawing typed into the chooser, shown selected once imported.
    menu_item("f", "File", "i")
    choose_file("Import vectors", drawing, select_name=False)
    wait_for(lambda: selection_marks(grab()[2]) > 500, "the imported drawing, selected", 60)
    screenshot("6_imported", wait_still(SCREEN, "the imported drawing"))

    machining()
    save_as_close_and_reopen(work, file_menu)
    reopen_from_recent(file_menu)
    save_toolpaths(work)
    close_during_animation()


SELECTED = re.compile(rb"(?=[\xc9-\xff][\x00-\x59][\xc9-\xff])")  # red > 200, green < 90, blue > 200


def selection_marks(rows, region=VIEW):
    """The view's pixels in the colour of selected vectors."""
    left, top, right, bottom = region
    return sum(1 for y in range(top, bottom)
               for m in SELECTED.finditer(rows[y], left * 3, right * 3) if (m.start() - left * 3) % 3 == 0)


# --- machining --------------------------------------------------------------------------------
# Places in the maximised 1280 x 1024 window with the toolpath pane open: the machining forms lie
# centred in the pane, the tool database opens at its own size.
EMPTY_SPOT = (600, 960)          # grey below the board in the 2D view
PANE_SCROLL_X = 1272             # the toolpath pane's scroll bar
TOOLPATH_ROWS = {"Profile 1": (1020, 156), "Pocket 1": (1020, 177), "Drilling 1": (1023, 198)}
# The machining forms lie in the toolpath pane below the operations group, whose icons wrap onto a
# third row when the pane shows its scroll bar; the pane is then narrower and the form moves left.
# Their fields are found from the form itself: the cut depth field and Select... from the top left
# corner of its caption bar, Calculate (after scrolling to the bottom) from its bottom left corner.
FORMS = {  # menu letter, cut depth field, Select..., Calculate
    "profile": ("r", (143, 130), (68, 240), (66, -29)),
    "pocket": ("o", (155, 130), (71, 206), (66, -31)),
    "drilling": ("d", (144, 134), (70, 219), (67, -35)),
}
PANE_BLUE = (149, 166, 230)
CAPTION_BLUE = (66, 98, 186)
PROBE_X = 1045  # a column through the pane's captions and forms
# Rows of the tool database's tree from its top left corner, and OK from its bottom right one. The
# drilling form's chooser opens on the drill, its group unfolded below the folded ones.
TOOL_ROWS = {"End Mill (6 mm)": [(121, 102)], "Drill (6 mm)": [(109, 208)]}
TOOL_DB_OK = (-144, -30)


def click_in(window, x, y):
    """Clicks a point of a window given from its left or top edge, or (negative) its right or bottom."""
    left, top, width, height = window_box(window)
    click(left + x if x >= 0 else left + width + x, top + y if y >= 0 else top + height + y)


def drawing_to_screen():
    """Where the drawing's millimetres are on the screen, learnt from the four holes' circles
    (blue, radius 3 about (80, 80) and (520, 320)) with nothing selected."""
    click(*EMPTY_SPOT)

    def holes():
        rows = wait_still(VIEW, "the drawing")
        if selection_marks(rows):
            return None
        return find_colour_box(rows, (0, 0, 255), (70, 130, 990, 980), 40)
    try:
        box = wait_for(holes, "the drawing with nothing selected, its holes in view", 30)
    except TimeoutError:
        raise RuntimeError("the holes of the drawing are not in the view")
    sx, sy = (box[2] - box[0]) / 446.0, (box[3] - box[1]) / 246.0
    return lambda x, y: (round(box[0] + (x - 77) * sx), round(box[3] - (y - 77) * sy))


def pick(at, points):
    """Clicks the first point and Shift-clicks the others, as a person selects several vectors."""
    for i, (x, y) in enumerate(points):
        if i:
            xdo("keydown", "shift")
        click(*at(x, y))
        if i:
            xdo("keyup", "shift")


def choose_tool(name):
    """The tool picked in the tool database by its rows (the groups opened on the way), OK."""
    database = wait_window("^Tool Database")
    region = window_region(database)
    rows = wait_still(region, "the tool database")
    path = TOOL_ROWS[name]
    for i, (x, y) in enumerate(path):
        click_in(database, x, y)
        # A group opened moves the rows below it: the next click waits for that. The tool's own
        # row may have been the current one already.
        rows = wait_drawn(region, "the tool database's row %d of %s" % (i + 1, name),
                          before=rows if i + 1 < len(path) else None)
    screenshot("tool_" + name.split(" (")[0].replace(" ", "_").lower(), rows)
    click_in(database, *TOOL_DB_OK)
    try:
        wait_for(lambda: database not in windows("^Tool Database"), "the tool database to close", 20)
    except TimeoutError:
        fail("the tool database did not close on OK")


def scroll_pane(to_bottom):
    """The toolpath pane scrolled to its top or bottom by its scroll bar: the screen then."""
    drag(PANE_SCROLL_X, 500, PANE_SCROLL_X, 1010 if to_bottom else 300)
    xdo("mousemove", 1100, 700)  # away from the status bar's tooltip
    return wait_still(PANE, "the scrolled toolpath pane")


def colour_at(rows, x, y, colour, tolerance=6):
    return all(abs(rows[y][x * 3 + i] - colour[i]) <= tolerance for i in range(3))


def form_caption_corner(rows=None):
    """The top left corner of the open form's caption bar: the second caption down the
    pane (the operations group's is the first); the white title splits a caption into pieces.
    A pane that showed a change and stood still before the form came (a slow build puts it
    together for longer than the stillness a drawing needs) is watched until the form shows."""
    def corner(rows):
        captions = []
        for y in range(280, 1000):
            if colour_at(rows, PROBE_X, y, CAPTION_BLUE):
                if captions and y - captions[-1][1] < 16:
                    captions[-1][1] = y
                else:
                    captions.append([y, y])
        if len(captions) < 2:
            return None
        top = captions[1][0]
        left = PROBE_X
        while colour_at(rows, left - 1, top + 2, CAPTION_BLUE):
            left -= 1
        return left, top
    found = corner(rows or grab()[2])
    if found:
        return found
    try:
        return corner(wait_still(PANE, "a machining form's caption in the toolpath pane",
                                 done=lambda rows: corner(rows) is not None))
    except TimeoutError:
        raise RuntimeError("no machining form's caption in the toolpath pane") from None


def form_bottom_corner(rows=None):
    """The bottom left corner of the machining form, scrolled to its bottom: the first row above
    the pane's own blue below the form."""
    rows = rows or grab()[2]
    y = 998
    while y > 300 and not colour_at(rows, PROBE_X, y, PANE_BLUE, 2):
        y -= 1
    while y > 300 and colour_at(rows, PROBE_X, y, PANE_BLUE, 2):
        y -= 1
    if y <= 300:
        raise RuntimeError("no machining form's bottom in the toolpath pane")
    left = PROBE_X
    while left > 900 and not colour_at(rows, left - 1, y - 5, PANE_BLUE, 2):
        left -= 1
    return left, y


def open_form(letter, what):
    """A form of the Toolpaths menu opened into the toolpath pane: the screen once it is drawn."""
    before = grab()[2]
    menu_item("t", "Toolpaths", letter)
    return wait_drawn(PANE, what, before=before)


def machine(form, points, depth, tool):
    """Selects vectors, opens a machining form from the Toolpaths menu, types the cut depth key by
    key, picks the tool in the tool database and presses Calculate."""
    pick(drawing_to_screen(), points)
    calculated = calculate_form(form, depth, tool)
    # The simulation form and the 3D view came forward; F2 brings the drawing back.
    screenshot("7_%s_simulation" % form, calculated or grab()[2])
    if calculated is None:
        raise RuntimeError("Calculate of the %s showed a message in place of a toolpath" % form)
    if form == "profile":
        preview_by_click()
        animate_by_clicks()
        colour_dialog_by_click()
    scroll_pane(False)
    before = grab()[2]
    key("F2")
    wait_drawn(VIEW, "the drawing brought back by F2", before=before)


def calculate_form(form, depth, tool):
    """For the vectors selected: the machining form opened from the Toolpaths menu, the cut depth
    typed key by key, the tool picked in the tool database, Calculate pressed: the screen once the
    toolpath is calculated and shown in the 3D view, or None when a message box came up."""
    letter, depth_field, select, calculate = FORMS[form]
    left, top = form_caption_corner(open_form(letter, "the %s form" % form))
    click(left + depth_field[0], top + depth_field[1])
    key("ctrl+a")
    type_slowly(depth)
    click(left + select[0], top + select[1])
    choose_tool(tool)
    screenshot("7_%s_form" % form, wait_still(PANE, "the %s form with its tool" % form))
    rows = scroll_pane(True)
    screenshot("7_%s_form_scrolled" % form, rows)
    left, bottom = form_bottom_corner(rows)
    before = popups()
    click(left + calculate[0], bottom + calculate[1])
    # The 3D view comes forward over the drawing with the toolpath and the simulation form, unless
    # a message box comes up instead.
    wait_for(lambda: named_windows(before) or rows_differ(rows, grab()[2], VIEW) >= 300,
             "the 3D view to come forward after Calculate of the %s" % form, 120)
    if named_windows(before):
        return None
    return wait_view_still("the %s toolpath" % form)


def wait_view_still(what, quiet=QUIET, limit=None):
    """The screen once the 3D view has stopped changing and the status bar's progress bar has gone:
    a calculation, a preview or an animation has ended."""
    return wait_still(VIEW, what, limit, quiet, lambda rows: progress(rows) is None)


# The simulation form's buttons, where the form lies in the toolpath pane after a Calculate, and
# the 3D view's part of the screen and of the status bar's progress bar.
SIM_PREVIEW_CURRENT = (1114, 414)
SIM_RESET = (1060, 574)
SIM_ANIMATE = (1034, 484)
SIM_STOP = (1072, 484)
SIM_NEXT_MOVE = (1111, 484)
SIM_FILL_MATERIAL = (1030, 635)
SIM_FILL_INLAY = (1030, 657)
SIM_INLAY_PICKER = (1141, 785)
USER_COLOURS = ((150, 0, 0), (0, 150, 0), (0, 0, 150))
VIEW_3D = VIEW
PAUSE_WATCH = 1.5  # how long a paused animation is watched for a cut going on
PROGRESS_BAR = (0, 1004, 712, 1020)


def pixels(rows, region, test):
    """The points of a region whose colour passes the test."""
    left, top, right, bottom = region
    return {(x, y) for y in range(top, bottom) for x in range(left, right)
            if test(rows[y][x * 3], rows[y][x * 3 + 1], rows[y][x * 3 + 2])}


def bounds(points, trim=0.005):
    """The box (left, top, right, bottom) of a set of points, a stray line's few points left out."""
    xs, ys = sorted(x for x, _ in points), sorted(y for _, y in points)
    k = int(len(xs) * trim)
    return xs[k], ys[k], xs[-1 - k], ys[-1 - k]


def material(r, g, b):
    return r > b + 30  # the wood, cut or not


def see_through(r, g, b):
    return b > 200 and b > r + 20 and r > 120  # the view's lavender behind the board


def changed(a, b, region):
    left, top, right, bottom = region
    return sum(1 for y in range(top, bottom) for x in range(left, right)
               if sum(abs(a[y][x * 3 + k] - b[y][x * 3 + k]) for k in range(3)) > 60)


def progress(rows):
    """How far the status bar's progress bar is filled (the right end of its filled part), or
    None. A bar that counts steps fills blue; a bar of work that shows no percentage (a
    calculation, a save, an open) runs green. It starts right of the pane's text."""
    filled = pixels(rows, PROGRESS_BAR, lambda r, g, b: (b > 150 and r < 120) or (g > r + 40 and g > b + 40))
    return max(x for x, _ in filled) if len(filled) > 20 else None


def preview_by_click():
    """Preview Current Toolpath clicked: the profile's slot goes through the board all round
    the outline, seen in the 3D view as the view's background where the wood was."""
    _, _, before = screenshot("7_preview_before")
    board = pixels(before, VIEW_3D, material)
    if len(board) < 100000:
        fail("the 3D view does not show the board before the preview (%d pixels of wood)" % len(board))
        return
    left, top, right, bottom = bounds(board)
    inside = (left, top, right + 1, bottom + 1)
    through_before = pixels(before, inside, see_through)
    click(*SIM_PREVIEW_CURRENT)
    try:
        wait_change(before, VIEW_3D, "the preview to change the 3D view", 2000, 60, changed)
    except TimeoutError:
        fail("a click on Preview Current Toolpath changed nothing in the 3D view")
        return
    _, _, after = screenshot("7_preview_after", wait_view_still("the preview"))
    slot = pixels(after, inside, see_through) - through_before
    # The slot's middle line lies 3 mm outside the 500 x 300 outline on the 600 x 400 board:
    # the see-through part of it spans 506 x 306 mm of the board's 600 x 400, round the middle.
    width, height = right - left, bottom - top
    if len(slot) < 1500:
        fail("after the preview the board is seen through at only %d more pixels" % len(slot))
        return
    box = bounds(slot)
    span = ((box[2] - box[0]) / width, (box[3] - box[1]) / height)
    middle = ((box[0] + box[2]) / 2 - left) / width, ((box[1] + box[3]) / 2 - top) / height
    step("preview: %d pixels cut through, spanning %.3f x %.3f of the board about (%.3f, %.3f)"
         % (len(slot), span[0], span[1], middle[0], middle[1]))
    if abs(span[0] - 506 / 600) > 0.03 or abs(span[1] - 306 / 400) > 0.03 or max(abs(m - 0.5) for m in middle) > 0.02:
        fail("the slot seen through the board spans %.3f x %.3f of it about (%.3f, %.3f), not the outline's"
             % (span[0], span[1], middle[0], middle[1]))
    # The board's middle is not cut.
    cx, cy = (left + right) // 2, (top + bottom) // 2
    centre = (cx - width // 4, cy - height // 4, cx + width // 4, cy + height // 4)
    if changed(before, after, centre) > 50:
        fail("the preview changed the board's middle, inside the outline")


def animate_by_clicks():
    """Animate and at once Stop, clicked: the run halts part-way and waits, the picture still;
    paused, it leaves the program free (no progress bar, the menus open); Next move clicked goes
    on move by move; Animate clicked again finishes the slot through the board."""
    before = grab()[2]
    click(*SIM_RESET)
    wait_change(before, VIEW_3D, "Reset Preview to take the cut away", 50)
    _, _, reset = screenshot("7_animate_reset", wait_view_still("the reset preview"))
    through_reset = len(pixels(reset, VIEW_3D, see_through))
    # One xdotool command: the Stop click is queued before the animation's first move is done.
    xdo("mousemove", "--sync", *SIM_ANIMATE, "click", 1, "mousemove", "--sync", *SIM_STOP, "click", 1)
    try:
        wait_for(lambda: (lambda rows: progress(rows) is not None or rows_differ(reset, rows, VIEW_3D))(grab()[2]),
                 "the animation to start", 30)
    except TimeoutError:
        fail("a click on Animate started no animation")
        return
    # Paused, the run holds its picture: watched for PAUSE_WATCH seconds. Whether it stopped
    # part-way shows at the end, where Animate cuts the rest.
    stopped = wait_still(VIEW_3D, "the stopped animation", 120, PAUSE_WATCH)
    screenshot("7_animate_stopped", stopped)
    through_stopped = len(pixels(stopped, VIEW_3D, see_through)) - through_reset
    if progress(stopped) is not None:
        fail("the paused run still shows a progress bar")
    # The menus work during the pause.
    menu = open_menu("v", "View")
    if menu:
        close_menu(menu, "View")
    moves, moved = 0, stopped
    while moves < 12 and changed(stopped, moved, VIEW_3D) <= 10:
        click(*SIM_NEXT_MOVE)
        moves += 1
        moved = wait_still(VIEW_3D, "the next move")
    screenshot("7_animate_next_move", moved)
    step("the picture changed after %d click(s) on Next move" % moves)
    if changed(stopped, moved, VIEW_3D) <= 10:
        fail("clicks on Next move changed nothing in the 3D view")
    click(*SIM_ANIMATE)
    try:
        wait_for(lambda: progress(grab()[2]) is not None, "the animation to go on", 10)
    except TimeoutError:
        pass  # the rest may be cut before a picture of the screen is taken
    try:
        wait_for(lambda: progress(grab()[2]) is None, "the animation to end", 120)
    except TimeoutError:
        fail("the continued animation did not end")
    _, _, done = screenshot("7_animate_done", wait_view_still("the ended animation"))
    through = len(pixels(done, VIEW_3D, see_through)) - through_reset
    step("stopped at %d pixels cut through the board; the animation ended at %d" % (through_stopped, through))
    if through < 1500:
        fail("the continued animation did not cut the slot through the board (%d pixels)" % through)
    if through_stopped > through * 0.9:
        fail("Stop did not leave the run paused part-way (%d of %d pixels cut through)" % (through_stopped, through))


def colour_dialog_by_click():
    """The inlay colour's picker clicked (the inlay fill mode on): the colour dialog offers the
    form's three user colours in its palette; Escape leaves the colour as it was."""
    before = wait_still(PANE, "the simulation form")
    click(*SIM_FILL_INLAY)
    wait_drawn(PANE, "the inlay fill mode", before=before)
    click(*SIM_INLAY_PICKER)
    try:
        dialog = wait_window("^Choose colou?r$", 20)
    except TimeoutError:
        fail("a click on the inlay colour's picker opened no colour dialog")
        return
    region = window_region(dialog)
    _, _, rows = screenshot("7_colour_dialog", wait_still(region, "the colour dialog"))
    for colour in USER_COLOURS:
        swatch = pixels(rows, region, lambda r, g, b, c=colour: max(abs(r - c[0]), abs(g - c[1]), abs(b - c[2])) <= 3)
        if len(swatch) < 40:
            fail("the colour dialog's palette does not offer the user colour %s" % (colour,))
    wait_active(dialog, "the colour dialog")
    key("Escape")
    try:
        wait_for(lambda: dialog not in windows("^Choose colou?r$"), "the colour dialog to close", 20)
    except TimeoutError:
        fail("the colour dialog did not close on Escape")
    before = wait_still(PANE, "the simulation form")
    click(*SIM_FILL_MATERIAL)
    wait_drawn(PANE, "the material fill mode", before=before)


def machining():
    # The outline from outside, the letter and its hole pocketed, the four holes drilled.
    machine("profile", [(300, 50)], "18", "End Mill (6 mm)")
    machine("pocket", [(120, 200), (156.67, 200)], "3", "End Mill (6 mm)")
    machine("drilling", [(83, 80), (523, 80), (523, 320), (83, 320)], "18", "Drill (6 mm)")
    screenshot("7_toolpaths")


def save_as_close_and_reopen(work, file_menu):
    # File > Save As: the name typed with its extension gets no second one.
    job = os.path.join(work, "door_sign.tsk")
    menu_item("f", "File", "a")
    choose_file("Save the job as", job)
    if wait_file(job, "Save As"):
        if os.path.exists(job + ".tsk"):
            fail("Save As added the extension to a name that had it: door_sign.tsk.tsk")
    try:
        wait_window("^door_sign - " + TITLE + "$", 10)
    except TimeoutError:
        fail("the window's title does not follow Save As: " + repr(xdo("getwindowname", wait_window(TITLE), check=False)))
    saved = wait_still(SCREEN, "the saved job")
    screenshot("8_saved_as", saved)

    # File > Close: back to the start-up panel, whose recent jobs list the saved job.
    file_item_titled("c", "^" + TITLE + "$", "File > Close left the job's title", SCREEN, saved, "9_closed")
    return job


def file_item_titled(letter, title, failure, region, before, name):
    """A File menu item that changes the window's title: the title waited for (a failure said when
    it does not come), then the changed region, kept as a screenshot."""
    menu_item("f", "File", letter)
    try:
        wait_window(title, 30)
    except TimeoutError:
        fail(failure)
    screenshot(name, wait_drawn(region, "the window titled " + title, before=before))


def reopen_from_recent(file_menu):
    # The File menu lists the recent jobs, numbered: the first is the job just saved.
    file_item_titled("1", "^door_sign - " + TITLE + "$", "the job did not open from the recent list", VIEW,
                     grab()[2], "10_reopened")


# From the top left corner of the save form's caption bar (placed as the machining forms are):
SAVE_FORM_ALL_VISIBLE = (27, 104)    # the save form's "Output all visible toolpaths"
SAVE_FORM_SAVE = (161, 380)          # its Save Toolpath(s)


def save_toolpaths(work):
    # Toolpaths > Save toolpaths: the post-processor left as proposed. A file holds one tool's
    # toolpaths: with only the current toolpath written, each is clicked in the list and saved
    # into a file whose name is typed with its extension.
    rows = open_form("s", "the save form")
    screenshot("11_save_form", rows)
    left, top = form_caption_corner(rows)
    click(left + SAVE_FORM_ALL_VISIBLE[0], top + SAVE_FORM_ALL_VISIBLE[1])
    wait_drawn(PANE, "\"Output all visible toolpaths\" unticked", before=rows)
    for name, file in (("Profile 1", "door_sign_profile.ngc"), ("Pocket 1", "door_sign_pocket.ngc"),
                       ("Drilling 1", "door_sign_drilling.ngc")):
        click(*TOOLPATH_ROWS[name])
        wait_still(PANE, "the toolpath list with %s current" % name)
        click(left + SAVE_FORM_SAVE[0], top + SAVE_FORM_SAVE[1])
        path = os.path.join(work, file)
        try:
            choose_file("^Save toolpaths$", path)
        except TimeoutError:
            fail("no file chooser titled \"Save toolpaths\" for " + name)
            continue
        if wait_file(path, "Save toolpaths of " + name):
            if os.path.exists(path + ".ngc"):
                fail("the toolpath file got a second extension: " + file + ".ngc")
            check_gcode(path, name)
    screenshot("12_gcode_saved")


def close_during_animation():
    """The program closed while the profile animates (the window manager's close, Alt+F4): the run
    stops, the close comes again once the animation has returned, and the program ends."""
    to_main_window()
    open_form("v", "the simulation form")
    click(*TOOLPATH_ROWS["Profile 1"])
    screenshot("13_preview_before_close", wait_still(SCREEN, "the profile, current"))
    xdo("mousemove", "--sync", *SIM_ANIMATE)
    xdo("click", 1)
    xdo("key", "alt+F4")
    try:
        code = program.wait(60)
    except subprocess.TimeoutExpired:
        screenshot("13_not_closed")
        fail("the program did not close when asked to during an animation")
        return
    if code != 0:
        fail("the program closed during an animation ended with %d" % code)


if __name__ == "__main__":
    main()
