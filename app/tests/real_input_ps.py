#!/usr/bin/python3
# PostScript and PDF imports as a person makes them, through real input on a display of its own
# (the helpers of real_input_road.py): a drawing whose program never ends is imported through
# File > Import vectors and the Cancel button of the progress bar is pressed; then a filled
# triangle that Ghostscript turned into a PDF is imported and must come in closed.
#   real_input_ps.py PROGRAM SCREENSHOT_DIR
import os
import subprocess
import sys
import time

sys.argv[1:] = [sys.argv[1], "", sys.argv[2]] if len(sys.argv) > 2 else sys.argv[1:]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_input_road as road  # noqa: E402  (it reads the program and screenshot folder from argv)
from real_input_road import (activate, choose_file, click, fail, grab, key, screenshot, settle,  # noqa: E402
                             step, wait_for, wait_window)

LOOPING_EPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 200\n{ } loop\nshowpage\n"
TRIANGLE_EPS = ("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 300 30 380 100\n"
                "320 40 moveto 370 40 lineto 345 90 lineto closepath fill\nshowpage\n")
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


def file_item(letter):
    """An item of the File menu by its underlined letters, as the road runs menu items."""
    activate(wait_window(road.TITLE + "$"))
    road.menu_item("f", "File", letter)


def new_job():
    file_item("n")
    settle(1.5)
    click(69, 837)  # OK of the job setup form with its proposed material
    settle(2.0)
    screenshot("ps_1_job")


def import_file(path):
    file_item("i")
    choose_file("Import vectors", path, select_name=False)


def cancel_looping_import(work):
    path = os.path.join(work, "loop.eps")
    with open(path, "w") as out:
        out.write(LOOPING_EPS)
    click(600, 960)  # an empty spot of the view: nothing selected
    settle(0.5)
    _, _, before = grab()
    shown = road.popups()
    import_file(path)
    try:
        wait_for(converters, "the converter to start", 30)
    except TimeoutError:
        fail("importing the looping drawing started no converter")
        return
    settle(1.0)
    _, _, rows = screenshot("ps_2_converting")
    # The Cancel button is the right end of the status bar's first pane, where the bar runs.
    button = cancel_button(rows)
    if not button:
        fail("no Cancel button beside the progress bar")
        return
    click(*button)
    pressed = time.time()
    try:
        wait_for(lambda: not converters(), "the converter to end", 10)
    except TimeoutError:
        fail("Cancel left the converter running: " + ", ".join(converters()))
    gone = time.time() - pressed
    # The program answers: its File menu opens.
    activate(wait_window(road.TITLE + "$"))
    answered = road.open_menu("f", "File", by_click=FILE_MENU)
    key("Escape")
    took = time.time() - pressed
    step("Cancel: converter gone after %.1f s, the window answered after %.1f s" % (gone, took))
    if gone > 2.0 or not answered or took > 4.0:
        fail("Cancel took %.1f s to end the converter and %.1f s to answer" % (gone, took))
    settle(1.0)
    click(600, 960)
    settle(0.5)
    _, _, after = screenshot("ps_3_cancelled")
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
    eps = os.path.join(work, "triangle.eps")
    pdf = os.path.join(work, "triangle.pdf")
    with open(eps, "w") as out:
        out.write(TRIANGLE_EPS)
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dEPSCrop",
                    "-sOutputFile=" + pdf, eps], check=True, timeout=60)
    click(600, 960)
    settle(0.5)
    _, _, before = grab()
    import_file(pdf)
    try:
        wait_for(lambda: not converters(), "the conversion to end", 60)
    except TimeoutError:
        fail("the PDF's conversion did not end")
        return
    settle(2.0)
    click(600, 960)  # nothing selected: the triangle in its layer's colour
    settle(0.8)
    _, _, after = screenshot("ps_4_triangle")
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
            main_window = wait_window("^" + road.TITLE + "$")
            activate(main_window)
            settle(1.5)
            # The menu bar takes its keys once a menu was opened by a click, as on the road.
            if road.open_menu("f", "File", by_click=FILE_MENU):
                key("Escape")
            new_job()
            cancel_looping_import(work)
            import_filled_pdf(work)
        except TimeoutError as e:
            fail(str(e))

    road.drive("zentu-real-ps-", steps, prepare)
    print("the real-input PostScript road passed")


if __name__ == "__main__":
    main()
