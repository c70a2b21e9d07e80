#!/usr/bin/python3
# A shop-sized job through real input, walked with the first-job road's display, keys and pictures
# (real_input_road.py): the drawing's shortcut keys, the profile's progress bar on 20,000 circles,
# and Cancel during Save and during Open of a job of 100,000 circles, which leaves the old file and
# the open job as they were. Times are measured and printed; the only bounds are lenient ones, as
# the machine may be loaded.
#   real_input_speed.py PROGRAM SCREENSHOT_DIR
import hashlib
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The road reads PROGRAM DRAWING SCREENSHOT_DIR: this test has no drawing of its own.
sys.argv[2:2] = [""] if len(sys.argv) > 2 else []
import real_input_road as road  # noqa: E402

from real_input_road import (PANE, SCREEN, VIEW, click, fail, grab, key, menu_item, step,  # noqa: E402
                             wait_for, wait_still, xdo)

VIEW_REGION = (70, 130, 990, 980)
STATUS = (0, 1002, 900, 1022)   # the status bar's first pane, where long work shows its bar
BAR_BOUND = 5.0                 # seconds: lenient, a loaded machine takes long to grab a picture
EMPTY = road.EMPTY_SPOT         # below the board: a click there deselects


def selected(rows=None):
    return road.selection_marks(rows or grab()[2], VIEW_REGION)


def shot(name, rows=None):
    return road.screenshot("speed_" + name, rows)


def write_circles(path, count, bottom, pitch):
    """Circles of radius 0.4 in rows of 500 at 1 mm (x 50 to 549), the rows from y = bottom."""
    with open(path, "w") as out:
        out.write("0\nSECTION\n2\nENTITIES\n")
        for i in range(count):
            out.write("0\nCIRCLE\n8\nHoles\n10\n%d\n20\n%g\n30\n0\n40\n0.4\n"
                      % (50 + i % 500, bottom + i // 500 * pitch))
        out.write("0\nENDSEC\n0\nEOF\n")


def import_drawing(path, least, limit=300):
    road.to_main_window()
    menu_item("f", "File", "i")
    road.choose_file("Import vectors", path, select_name=False)
    started = time.time()
    wait_for(lambda: (lambda rows: selected(rows) > least and road.progress(rows) is None)(grab()[2]),
             "the imported drawing, selected", limit)
    step("import of %s: %.1f s" % (os.path.basename(path), time.time() - started))


def press(x, y):
    """A click whose moment is returned: right after the button went down and up."""
    xdo("mousemove", "--sync", x, y)
    time.sleep(road.POINTER_REST)
    xdo("click", 1)
    return time.time()


def status_changed(before):
    return lambda: (lambda rows: rows if road.rows_differ(before, rows, STATUS) else None)(grab()[2])


def cancel_spot(idle, rows):
    """Where the Cancel button is: the right end of what changed in the status bar's first pane."""
    left, top, right, bottom = STATUS
    xs = [x for y in range(top, bottom) for x in range(left, right)
          if idle[y][x * 3:x * 3 + 3] != rows[y][x * 3:x * 3 + 3]]
    return (max(xs) - 8, (top + bottom) // 2) if xs else None


def shortcut_keys():
    """In the drawing: Ctrl+A selects all, Ctrl+C and Delete then Ctrl+V bring the drawing back
    selected, and so do Ctrl+X and Ctrl+V."""
    click(*EMPTY)  # the drawing takes the focus; a click on nothing deselects
    try:
        wait_for(lambda: selected() < 50, "a click on the empty board to deselect", 60)
    except TimeoutError:
        fail("a click on the empty board left the drawing selected")
        return
    all_marks = None

    def keyed(keys, what, test, limit=120):
        xdo("key", "--clearmodifiers", keys)
        started = time.time()
        try:
            rows = wait_for(lambda: (lambda r: r if test(selected(r)) and road.progress(r) is None else None)(grab()[2]),
                            what, limit)
        except TimeoutError:
            fail(what + ": not seen")
            return None
        step("%s: %.1f s" % (keys, time.time() - started))
        shot(keys.replace("+", "_"), rows)
        return selected(rows)

    all_marks = keyed("ctrl+a", "Ctrl+A to select the whole drawing", lambda n: n > 5000)
    if not all_marks:
        return
    xdo("key", "--clearmodifiers", "ctrl+c")
    keyed("Delete", "Delete after Ctrl+C to take the drawing out", lambda n: n < 50)
    keyed("ctrl+v", "Ctrl+V to paste the copied drawing back, selected", lambda n: n > all_marks * 0.9)
    keyed("ctrl+x", "Ctrl+X to cut the drawing", lambda n: n < 50)
    keyed("ctrl+v", "Ctrl+V to paste the cut drawing back, selected", lambda n: n > all_marks * 0.9)


def profile_shows_its_bar():
    """Profile of all 20,000 circles: the bar is seen soon after Calculate, and the toolpath is
    made."""
    letter, depth_field, select, calculate = road.FORMS["profile"]
    left, top = road.form_caption_corner(road.open_form(letter, "the profile form"))
    click(left + depth_field[0], top + depth_field[1])
    key("ctrl+a")
    road.type_slowly("3")
    click(left + select[0], top + select[1])
    road.choose_tool("End Mill (6 mm)")
    rows = road.scroll_pane(True)
    left, bottom = road.form_bottom_corner(rows)
    before = road.popups()
    x, y = left + calculate[0], bottom + calculate[1]
    xdo("mousemove", "--sync", x, y)
    idle = wait_still(STATUS, "the status bar before Calculate")
    pressed = press(x, y)
    try:
        wait_for(lambda: status_changed(idle)() or road.named_windows(before), "the profile's progress bar", 60)
    except TimeoutError:
        fail("Calculate of the profile of 20,000 circles showed no progress bar")
        return
    if road.named_windows(before):
        fail("Calculate of the profile showed a message")
        return
    bar = time.time() - pressed
    shot("profile_bar")
    try:
        road.wait_view_still("the profile of 20,000 circles", limit=900)
    except TimeoutError:
        fail("the profile of 20,000 circles did not finish")
        return
    step("profile of 20,000 circles: bar seen %.2f s after Calculate (a picture takes %.2f s), done after %.1f s"
         % (bar, grab_time(), time.time() - pressed))
    if bar > BAR_BOUND:
        fail("the profile's bar came %.1f s after Calculate" % bar)
    shot("profile_done")
    # F2 brings the drawing back in front of the 3D view, once the program has finished showing
    # the toolpath (the simulation of 20,000 circles takes a while after the bar goes).
    road.to_main_window()
    before = grab()[2]

    def back():
        key("F2")
        time.sleep(1)
        return road.rows_differ(before, grab()[2], VIEW) > 100
    try:
        wait_for(back, "F2 to bring the drawing back", 300)
    except TimeoutError:
        fail("F2 did not bring the drawing back after the profile")
    wait_still(VIEW, "the drawing")


def grab_time():
    started = time.time()
    grab()
    return time.time() - started


def fingerprint(path):
    stat = os.stat(path)
    with open(path, "rb") as f:
        return stat.st_ino, stat.st_mtime_ns, hashlib.sha1(f.read()).hexdigest()


def cancel_when_the_bar_shows(what, start):
    """Runs start() (a key or a menu item that begins long work), waits for the status bar to
    show a bar, clicks its Cancel and waits for the bar to go: whether Cancel was clicked."""
    road.to_main_window()
    idle = wait_still(STATUS, "the status bar before " + what)
    start()
    started = time.time()
    try:
        rows = wait_for(status_changed(idle), "the bar of " + what, 60)
    except TimeoutError:
        fail(what + " showed no bar")
        return False
    spot = cancel_spot(idle, rows)
    shot(what.replace(" ", "_") + "_bar", rows)
    step("%s: status bar changed %.2f s after the key" % (what, time.time() - started))
    if time.time() - started > BAR_BOUND:
        fail("%s showed its bar %.1f s after it began" % (what, time.time() - started))
    if not spot:
        fail(what + ": no bar to cancel")
        return False
    click(*spot)
    try:
        wait_for(lambda: not road.rows_differ(idle, grab()[2], STATUS), "the bar of " + what + " to go", 300)
    except TimeoutError:
        fail("the bar of %s stayed after Cancel" % what)
    step("%s: over %.1f s after the key" % (what, time.time() - started))
    return True


def cancel_save(job):
    """Ctrl+S, then Cancel on the bar: the old file is the same file, byte for byte, with nothing
    left beside it."""
    before = fingerprint(job)
    folder = sorted(os.listdir(os.path.dirname(job)))
    if not cancel_when_the_bar_shows("Save job", lambda: key("ctrl+s")):
        return
    time.sleep(0)  # nothing to wait for: the bar has gone
    if fingerprint(job) != before:
        fail("Cancel during Save job replaced the old file")
    left = sorted(os.listdir(os.path.dirname(job)))
    if left != folder:
        fail("Cancel during Save job left files beside the job: %s" % sorted(set(left) - set(folder)))
    shot("save_cancelled", wait_still(SCREEN, "the job after the cancelled save"))


def cancel_open(job, title):
    """File > Open of the saved job, then Cancel while it is read: the open job stays, with its
    title and its drawing."""
    road.to_main_window()
    xdo("mousemove", 600, 600)
    shown = wait_still(SCREEN, "the job before Open")

    def open_job():
        menu_item("f", "File", "o")
        road.choose_file("Open a job or drawing", job, select_name=False)
    if not cancel_when_the_bar_shows("Open", open_job):
        return
    rows = wait_still(SCREEN, "the job after the cancelled open")
    shot("open_cancelled", rows)
    name = xdo("getwindowname", road.wait_window(road.TITLE), check=False)
    if title not in name:
        fail("after Cancel during Open the window is titled %r, not %r" % (name, title))
    if road.rows_differ(shown, rows, VIEW) > 20:
        fail("Cancel during Open changed the drawing")
    # The job still answers: Ctrl+A selects its drawing.
    click(*EMPTY)
    wait_for(lambda: selected() < 50, "the drawing deselected", 60)
    xdo("key", "--clearmodifiers", "ctrl+a")
    try:
        wait_for(lambda: selected() > 5000, "Ctrl+A after the cancelled open", 120)
    except TimeoutError:
        fail("the job kept after Cancel during Open does not answer Ctrl+A")


def save_as(work, name):
    job = os.path.join(work, name + ".tsk")
    road.to_main_window()
    menu_item("f", "File", "a")
    started = time.time()
    road.choose_file("Save the job as", job)
    if road.wait_file(job, "Save As"):
        wait_for(lambda: road.windows("^" + name + " - " + road.TITLE + "$"), "the saved job's title", 600)
        step("Save As of %s: %.1f s" % (name, time.time() - started))
    return job


def main():
    def prepare(home, work):
        write_circles(os.path.join(work, "circles.dxf"), 20000, 10, 2)     # y 10 to 88
        write_circles(os.path.join(work, "more.dxf"), 80000, 100, 1.5)   # y 100 to 338.5

    def steps(home, work):
        road.wait_main_window()
        road.new_job(("600", "400", "18"), shot)
        import_drawing(os.path.join(work, "circles.dxf"), 5000)
        shortcut_keys()
        profile_shows_its_bar()
        import_drawing(os.path.join(work, "more.dxf"), 5000, 600)
        job = save_as(work, "circles")
        if os.path.isfile(job):
            cancel_save(job)
            cancel_open(job, "circles")

    road.drive("zentu-real-speed-", steps, prepare)
    print("the real-input speed road passed")


if __name__ == "__main__":
    main()
