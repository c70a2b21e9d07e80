#!/usr/bin/python3
# PostScript and PDF imports as a person makes them, through real input on a display of its own
# (the helpers of real_input_road.py): a drawing whose program never ends is imported through
# File > Import vectors and the Cancel button of the progress bar is pressed; then a filled
# triangle that Ghostscript turned into a PDF is imported and must come in closed.
#   real_input_ps.py PROGRAM SCREENSHOT_DIR
import os
import sys
import time

sys.argv[1:] = [sys.argv[1], "", sys.argv[2]] if len(sys.argv) > 2 else sys.argv[1:]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_input_road as road  # noqa: E402  (it reads the program and screenshot folder from argv)
from real_input_road import choose_file, click, fail, screenshot, step, wait_for, wait_still  # noqa: E402

LOOPING_EPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 200\n{ } loop\nshowpage\n"
FILE_MENU = (19, 31)  # the first title of the menu bar of the maximised window
VIEW = (340, 145, 1165, 962)  # inside the material of a new job in the 2D view of the maximised window


def converters():
    """The converter processes (pstoedit, Ghostscript) under the program, zombies left out."""
    parents, names = {}, {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                text = f.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text[text.rindex(")") + 2:].split()
        if fields[0] != "Z":
            parents[int(pid)], names[int(pid)] = int(fields[1]), name
    found = []
    for pid, name in names.items():
        p = pid
        while p in parents and p != road.program.pid:
            p = parents[p]
        if p == road.program.pid and pid != road.program.pid and name in ("pstoedit", "gs"):
            found.append("%d %s" % (pid, name))
    # Ghostscript that lost its parent (pstoedit killed alone) hangs under init instead.
    for pid, name in names.items():
        if name == "gs" and parents.get(pid) == 1:
            try:
                with open("/proc/%d/environ" % pid, "rb") as f:
                    if road.env["TMPDIR"].encode() in f.read():
                        found.append("%d gs (orphaned)" % pid)
            except OSError:
                pass
    return found


def temporary_files():
    """Files and folders in the program's temporary folder, less its own empty private folder."""
    left = []
    for top, folders, files in os.walk(road.env["TMPDIR"]):
        for name in files + folders:
            path = os.path.join(top, name)
            if top == road.env["TMPDIR"] and name.startswith("zentu-") and os.path.isdir(path):
                continue
            left.append(os.path.relpath(path, road.env["TMPDIR"]))
    return left


def view_difference(before, after):
    left, top, right, bottom = VIEW
    return [(x, y) for y in range(top, bottom) for x in range(left, right)
            if sum(abs(before[y][x * 3 + k] - after[y][x * 3 + k]) for k in range(3)) > 60]


def import_file(path):
    road.to_main_window()
    road.menu_item("f", "File", "i")
    choose_file("Import vectors", path, select_name=False)


def nothing_selected():
    """A click on an empty spot of the view: the screen once nothing is selected and it is drawn."""
    click(600, 960)
    return wait_still(VIEW, "the view with nothing selected", done=lambda rows: not road.selection_marks(rows, VIEW))


def cancel_looping_import(work):
    path = os.path.join(work, "loop.eps")
    with open(path, "w") as out:
        out.write(LOOPING_EPS)
    before = nothing_selected()
    shown = road.popups()
    import_file(path)
    try:
        wait_for(converters, "the converter to start", 30)
    except TimeoutError:
        fail("importing the looping drawing started no converter")
        return
    # The Cancel button is the right end of the status bar's first pane, where the bar runs.
    try:
        rows = wait_for(lambda: (lambda rows: rows if cancel_button(rows) else None)(road.grab()[2]),
                        "the Cancel button beside the progress bar", 30)
    except TimeoutError:
        screenshot("ps_2_converting")
        fail("no Cancel button beside the progress bar")
        return
    screenshot("ps_2_converting", rows)
    button = cancel_button(rows)
    click(*button)
    pressed = time.time()
    try:
        wait_for(lambda: not converters(), "the converter to end", 10)
    except TimeoutError:
        fail("Cancel left the converter running: " + ", ".join(converters()))
    gone = time.time() - pressed
    # The program answers: its File menu opens.
    road.to_main_window()
    answered = road.open_menu("f", "File", by_click=FILE_MENU)
    took = time.time() - pressed
    if answered:
        road.close_menu(answered, "File")
    step("Cancel: converter gone after %.1f s, the window answered after %.1f s" % (gone, took))
    if gone > 2.0 or not answered or took > 4.0:
        fail("Cancel took %.1f s to end the converter and %.1f s to answer" % (gone, took))
    after = nothing_selected()
    screenshot("ps_3_cancelled", after)
    if road.popups() - shown:
        fail("a window came up after Cancel")
    drawn = view_difference(before, after)
    if len(drawn) > 40:
        fail("the cancelled import changed the view at %d points" % len(drawn))
    left = temporary_files()
    if left:
        fail("the cancelled import left temporary files: " + ", ".join(left))


def cancel_button(rows):
    """The Cancel button beside the progress bar in the status bar: its red cross."""
    height, width = len(rows), len(rows[0]) // 3
    reds = [(x, y) for y in range(height - 40, height) for x in range(width)
            if rows[y][x * 3] > 180 and rows[y][x * 3 + 1] < 90 and rows[y][x * 3 + 2] < 90]
    if len(reds) < 4:
        return None
    return (sum(x for x, _ in reds) // len(reds), sum(y for _, y in reds) // len(reds))


def import_filled_pdf(work):
    pdf = road.triangle_pdf(work)
    before = nothing_selected()
    import_file(pdf)
    try:
        wait_for(lambda: not converters(), "the conversion to end", 60)
        # The import selects what it brought.
        wait_for(lambda: road.selection_marks(road.grab()[2], VIEW) > 20, "the triangle, selected", 60)
    except TimeoutError as error:
        fail("the PDF's triangle did not come in: %s" % error)
        return
    after = nothing_selected()  # the triangle in its layer's colour
    screenshot("ps_4_triangle", after)
    drawn = view_difference(before, after)
    if len(drawn) < 20:
        fail("the filled PDF triangle did not come into the view")
        return
    xs, ys = [x for x, _ in drawn], [y for _, y in drawn]
    left, top, right, bottom = min(xs), min(ys), max(xs), max(ys)
    step("triangle drawn in %d x %d pixels" % (right - left, bottom - top))
    points = set(drawn)

    def side_drawn(x0, y0, x1, y1):
        hits = 0
        for i in range(1, 10):
            x, y = x0 + (x1 - x0) * i / 10.0, y0 + (y1 - y0) * i / 10.0
            hits += any((round(x) + dx, round(y) + dy) in points for dx in range(-2, 3) for dy in range(-2, 3))
        return hits >= 8

    apex = ((left + right) / 2.0, top)
    if not side_drawn(left, bottom, right, bottom) or not side_drawn(right, bottom, *apex):
        fail("the triangle's first two sides are not where they should be")
    if not side_drawn(*apex, left, bottom):
        fail("the filled triangle came in open: its closing side is not drawn")


def main():
    def prepare(home, work):
        # The converters' temporary files go here, so the test sees what they leave behind.
        road.env["TMPDIR"] = os.path.join(home, "tmp")
        os.makedirs(road.env["TMPDIR"])

    def steps(home, work):
        try:
            road.wait_main_window()
            # The menu bar takes its keys once a menu was opened by a click, as on the road.
            menu = road.open_menu("f", "File", by_click=FILE_MENU)
            if menu:
                road.close_menu(menu, "File")
            screenshot("ps_1_job", road.new_job(millimetres=False))
            cancel_looping_import(work)
            import_filled_pdf(work)
        except TimeoutError as e:
            fail(str(e))

    road.drive("zentu-real-ps-", steps, prepare)
    print("the real-input PostScript road passed")


if __name__ == "__main__":
    main()
