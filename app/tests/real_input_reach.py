#!/usr/bin/python3
# Where a person reaches the commands, through real input only (the road's driver: the built
# program on a display of its own with openbox, xdotool's clicks and keys, screenshots): Help >
# What's new, the post-processor guide and the user manual hand a PDF that exists to the desktop's
# opener (a stand-in xdg-open on PATH records what it is given); Draw > Arc shows the arc form,
# whose tool then draws an arc from three clicks in the 2D view; View > 3D view display > Surfaces
# takes the 3D view's surfaces away and brings them back.
#   real_input_reach.py PROGRAM SCREENSHOT_DIR
import os
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_input_road as road  # noqa: E402  (the driver's helpers)

road.PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
road.SHOTS = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else "/tmp"

DRAWING_PANE = (0, 60, 250, 960)  # left, top, right, bottom of the drawing pane, maximised
ARC_POINTS = [(400, 700), (800, 700), (600, 500)]  # start, end and a point on the arc, in the 2D view


def prepare(home, work):
    """A stand-in for the desktop's opener: it writes each file it is asked to open on a line."""
    folder = os.path.join(home, "bin")
    os.makedirs(folder)
    opener = os.path.join(folder, "xdg-open")
    with open(opener, "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$*\" >> '%s'\n" % launched_file(home))
    os.chmod(opener, stat.S_IRWXU)
    road.env["PATH"] = folder + os.pathsep + road.env.get("PATH", "/usr/bin:/bin")


def launched_file(home):
    return os.path.join(home, "launched.txt")


def launched(home):
    try:
        with open(launched_file(home)) as f:
            return [line.strip() for line in f if line.strip()]
    except OSError:
        return []


def help_document(home, item, name):
    """Help > item: the opener is handed the document, which exists and is a PDF."""
    before = len(launched(home))
    road.activate(road.wait_window(road.TITLE + "$"))
    if not road.menu_item("h", "Help", item):
        return
    try:
        path = road.wait_for(lambda: launched(home)[before:], "Help > %s to open a document" % name, 20)[0]
    except TimeoutError:
        road.screenshot("reach_help_" + item + "_not_opened")
        road.fail("Help > %s handed nothing to the desktop's opener" % name)
        return
    road.screenshot("reach_help_" + item)
    road.step("Help > %s opens %s" % (name, path))
    if os.path.basename(path) != name:
        road.fail("Help > %s opened %s" % (name, path))
    try:
        with open(path, "rb") as f:
            head = f.read(5)
    except OSError as error:
        road.fail("Help > %s opened %s, which cannot be read: %s" % (name, path, error))
        return
    if head != b"%PDF-":
        road.fail("%s is no PDF (it starts with %r)" % (path, head))


def changed_pixels(a, b, box, step=2):
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom, step) for x in range(left, right, step)
               if a[y][x * 3:x * 3 + 3] != b[y][x * 3:x * 3 + 3])


def arc_form():
    """Draw > Arc: the arc form takes the drawing pane; three clicks draw an arc in the view."""
    road.activate(road.wait_window(road.TITLE + "$"))
    road.settle(0.5)
    _, _, before = road.grab()
    if not road.open_menu("d", "Draw"):
        return
    road.settle(0.4)
    road.screenshot("reach_draw_menu")
    road.key("a")
    road.settle(1.0)
    _, _, shown = road.grab()
    road.screenshot("reach_arc_form")
    if changed_pixels(before, shown, DRAWING_PANE) < 2000:
        road.fail("Draw > Arc left the drawing pane as it was: no arc form")
        return
    view_box = (330, 420, 870, 760)
    for x, y in ARC_POINTS:
        road.click(x, y)
        road.settle(0.4)
    road.xdo("mousemove", 1000, 900)
    road.settle(0.8)
    _, _, drawn = road.grab()
    road.screenshot("reach_arc_drawn")
    # The arc runs from the start through the top point to the end: its dotted line (it is
    # selected) changed the view along it.
    if changed_pixels(shown, drawn, view_box, 1) < 150:
        road.fail("three clicks with the arc form open drew nothing in the 2D view")


def display_switch():
    """View > 3D view display > Surfaces with the 3D view in front: the material's surfaces go and
    the view turns white; the same item brings them back."""
    road.activate(road.wait_window(road.TITLE + "$"))
    road.key("Escape")  # the arc form's tool lets go
    road.key("F3")
    road.settle(1.5)
    _, _, shaded = road.grab()
    road.screenshot("reach_3d_view")
    client = (300, 140, 1180, 940)

    def white(rows):
        left, top, right, bottom = client
        return sum(1 for y in range(top, bottom, 4) for x in range(left, right, 4)
                   if rows[y][x * 3:x * 3 + 3] == b"\xff\xff\xff")

    for turn in ("off", "on"):
        if not road.open_menu("v", "View"):
            return
        road.settle(0.3)
        road.key("y")  # the 3D view display submenu
        road.settle(0.5)
        if turn == "off":
            road.screenshot("reach_3d_display_menu")
        road.key("s")
        road.settle(1.5)
        _, _, rows = road.grab()
        road.screenshot("reach_3d_surfaces_" + turn)
        if turn == "off" and white(rows) < white(shaded) + 5000:
            road.fail("View > 3D view display > Surfaces left the 3D view's shaded background")
        if turn == "on" and white(rows) > white(shaded) + 1000:
            road.fail("the second View > 3D view display > Surfaces did not bring the surfaces back")


def reach(home, work):
    main_window = road.wait_window(road.TITLE + "$")
    road.activate(main_window)
    road.settle(1.5)
    road.screenshot("reach_started")
    help_document(home, "w", "WhatsNew.pdf")
    help_document(home, "p", "Post_Processor_Guide.pdf")
    help_document(home, "u", "Help.pdf")

    # A new job of the default size, in millimetres.
    road.activate(road.wait_window(road.TITLE + "$"))
    road.menu_item("f", "File", "n")
    road.settle(1.5)
    road.click(*road.JOB_MM)
    road.click(*road.JOB_OK)
    road.settle(2.0)
    road.screenshot("reach_job_open")
    arc_form()
    display_switch()


if __name__ == "__main__":
    road.drive("zentu-real-reach-", reach, prepare)
    print("the real-input reach passed")
