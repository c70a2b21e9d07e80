#!/usr/bin/python3
# A filled shape from a PDF drawing pocketed and saved, as a person does it: the built program on
# a display of its own with openbox, driven only by xdotool's clicks and keys (the first-job
# road's helpers), checked by its screenshots and by the G-code it writes, read back by rs274.
#   real_input_toolpaths.py PROGRAM SCREENSHOT_DIR
import math
import os
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.argv[1:] = [sys.argv[1], "", sys.argv[2]] if len(sys.argv) > 2 else sys.argv[1:]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_input_road as road  # noqa: E402  (it reads the program and screenshot folder from argv)
from real_input_road import (click, fail, grab, key, step, wait_for, wait_still, windows)  # noqa: E402

# Where the filled triangle of road.TRIANGLE_EPS lies in the job, in millimetres: Ghostscript's
# cropped page starts at the bounding box, 72 points to the inch.
TRIANGLE = [((x - 300) * 25.4 / 72, (y - 30) * 25.4 / 72) for x, y in ((320, 40), (370, 40), (345, 90))]
TOOL_RADIUS = 3.0  # End Mill (6 mm)
DEPTH = 2.0


def shot(name, rows=None):
    return road.screenshot("toolpaths_" + name, rows)


def shot_name(name):
    return "real_toolpaths_%s.png" % name


def new_job():
    """File > New job, millimetres, 100 x 80 x 10 typed key by key, OK; the toolpath pane shown."""
    road.wait_main_window()
    # The menu bar takes its keys once a menu was opened by a click, as on the road.
    menu = road.open_menu("f", "File", by_click=(19, 31))
    if menu:
        road.close_menu(menu, "File")
    opened = road.new_job(("100", "80", "10"))
    road.menu_item("v", "View", "t")
    wait_for(lambda: road.colour_at(grab()[2], *PANE_PROBE, road.PANE_BLUE, 4), "the toolpath pane", 30)
    shot("1_job", road.wait_drawn(road.PANE, "the toolpath pane", opened))


def import_pdf(pdf):
    road.menu_item("f", "File", "i")
    road.choose_file("Import vectors", pdf, select_name=False)
    # The import selects what it brought: the triangle, in the selection's colour.
    try:
        wait_for(lambda: len(road.pixels(grab()[2], VIEW_2D, selected)) > 100, "the triangle, selected", 60)
    except TimeoutError:
        fail("the PDF's triangle did not come into the view selected")
    shot("2_imported", wait_still(VIEW_2D, "the imported triangle"))


# The maximised window's 2D view, the toolpath list's first row and its tick box, and the
# simulation form's buttons as it lies in the toolpath pane after a Calculate.
VIEW_2D = (70, 130, 920, 980)
FIRST_ROW_TICK = (958, 145, 978, 165)
SIM_PREVIEW_ALL = (1113, 446)
SIM_CLOSE = (1166, 858)


# A point of the toolpath pane's own blue.
PANE_PROBE = (1100, 940)


def selected(r, g, b):
    return r > 200 and g < 90 and b > 200


def ticked():
    """The first toolpath's tick box in the list is checked: filled with the theme's blue."""
    return len(road.pixels(grab()[2], FIRST_ROW_TICK, lambda r, g, b: b > 200 and r < 110)) > 100


def pocket_the_triangle():
    """The pocket form calculates a toolpath for the imported triangle: no message, a toolpath in
    the list, ticked."""
    before = road.popups()
    if road.calculate_form("pocket", "%g" % DEPTH, "End Mill (6 mm)") is None:
        shot("3_message")
        fail("Calculate on the imported triangle showed a message in place of a toolpath (see %s)"
             % shot_name("3_message"))
        road.wait_active(road.named_windows(before)[-1], "the message")
        key("Return")
        return False
    shot("3_calculated", road.scroll_pane(False))
    if not ticked():
        fail("Calculate on the imported triangle put no ticked toolpath into the list")
        return False
    return True


def preview_keeps_the_tick(name, button):
    """A preview button clicked: the 3D view shows the cut, and the toolpath stays ticked."""
    _, _, before = grab()
    click(*button)
    try:
        wait_for(lambda: road.changed(before, grab()[2], road.VIEW_3D) > 100, "the preview (%s) to draw" % name, 60)
        rows = road.wait_view_still("the preview (%s) to end" % name, limit=60)
    except TimeoutError as error:
        fail("%s: %s" % (name, error))
        rows = None
    shot("4_" + name.replace(" ", "_").lower(), rows)
    if not ticked():
        fail("%s unticked the toolpath in the list" % name)


def previews_then_close():
    preview_keeps_the_tick("Preview Current Toolpath", road.SIM_PREVIEW_CURRENT)
    # Reset takes the cut away, so that the next preview is seen drawing it again.
    _, _, cut = grab()
    click(*road.SIM_RESET)
    try:
        wait_for(lambda: road.changed(cut, grab()[2], road.VIEW_3D) > 100, "Reset Preview to take the cut away", 30)
        road.wait_view_still("the reset picture", limit=60)
    except TimeoutError as error:
        fail(str(error))
    preview_keeps_the_tick("Preview All Toolpaths", SIM_PREVIEW_ALL)
    click(*SIM_CLOSE)
    key("F2")
    try:
        wait_for(lambda: not road.colour_at(grab()[2], SIM_CLOSE[0], 326, road.CAPTION_BLUE), "the simulation form to close", 20)
    except TimeoutError:
        fail("Close left the simulation form open")
    _, _, rows = shot("5_closed", wait_still(road.SCREEN, "the drawing"))
    if not ticked():
        fail("after the previews and Close the toolpath is unticked")
    # The 2D view draws the toolpath still: its reddish lines inside the selected triangle.
    box = road.bounds(road.pixels(rows, VIEW_2D, selected), 0)
    drawn = road.pixels(rows, box, lambda r, g, b: r > g + 30 and abs(g - b) < 20)
    if len(drawn) < 50:
        fail("after the previews and Close the 2D view draws no toolpath in the triangle (%d red pixels)" % len(drawn))


def save_all_visible_as_typed(work):
    """Toolpaths > Save toolpaths, "Output all visible toolpaths" as proposed: the chooser opens
    (no "No toolpath is visible"), and x.ngc typed over the proposed name writes x.ngc."""
    road.to_main_window()
    rows = road.open_form("s", "the save form in the toolpath pane")
    left, top = road.form_caption_corner(rows)
    shot("6_save_form", rows)
    before = road.popups()
    click(left + road.SAVE_FORM_SAVE[0], top + road.SAVE_FORM_SAVE[1])

    def chooser_or_message():
        chooser = windows("^Save toolpaths$")
        if chooser:
            return chooser[-1]
        boxes = [w for w in road.named_windows(before) if road.xdo("getwindowname", w, check=False) != "Save toolpaths"]
        return "message" if boxes else None

    try:
        chooser = wait_for(chooser_or_message, "the file chooser", 30)
    except TimeoutError:
        shot("6_no_chooser")
        fail("Save Toolpath(s) opened no file chooser (see %s)" % shot_name("6_no_chooser"))
        return None
    if chooser == "message":
        shot("6_message")
        fail("Save Toolpath(s) showed a message in place of the file chooser (see %s)" % shot_name("6_message"))
        return None
    road.wait_active(chooser, "the file chooser")
    # GTK proposes "<toolpath>.ngc" with the name part selected: the typed name replaces that part.
    region = road.window_region(chooser)
    x, y, right, _ = region
    wait_for(lambda: road.highlighted(grab()[2], (x, y, right, y + 80)), "the chooser's proposed name, selected", 30)
    shot("7_chooser", wait_still(region, "the file chooser"))
    path = os.path.join(work, "x.ngc")
    road.type_slowly(path)
    shot("7_chooser_typed", wait_still(region, "the typed name"))
    key("Return")
    wait_for(lambda: chooser not in windows("^Save toolpaths$"), "the file chooser to close")
    if not road.wait_file(path, "Save toolpaths with x.ngc typed"):
        return None
    if os.path.exists(path + ".ngc"):
        fail("the toolpath save wrote x.ngc.ngc as well")
    shot("8_saved")
    if not ticked():
        fail("after Save toolpaths the toolpath is unticked")
    return path


def edge_distance(x, y):
    """Signed distance from the triangle's nearest side, positive inside (its corners run anticlockwise)."""
    best = None
    for (x0, y0), (x1, y1) in zip(TRIANGLE, TRIANGLE[1:] + TRIANGLE[:1]):
        length = math.hypot(x1 - x0, y1 - y0)
        d = ((x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)) / length
        best = d if best is None else min(best, d)
    return best


def check_pocket_gcode(path):
    """The G-code as rs274 reads it: the pocket's floor 2 mm deep, the tool never outside the
    triangle, and the floor cleared."""
    text = open(path, encoding="utf-8", errors="replace").read()
    road.check_millimetres(text)
    if "Material X100.000 Y80.000 Z10.000" not in text:
        fail("the G-code does not carry the material typed into the job setup form")
    cut = road.pocket_floor(path, DEPTH)
    if cut is None:
        return
    points, floor = cut
    # The tool's edge never crosses the triangle's sides.
    outside = [p for p in points if p[2] < -0.001 and edge_distance(p[0], p[1]) < TOOL_RADIUS - 0.02]
    if outside:
        fail("the pocket's tool cuts outside the triangle at %d points, e.g. %s" % (len(outside), outside[0][:2]))
    # Every place of the floor the tool can reach is cut.
    cut = road.Near(floor, 2)
    xs, ys = [x for x, _ in TRIANGLE], [y for _, y in TRIANGLE]
    reachable = [(x / 4, y / 4) for x in range(int(min(xs) * 4), int(max(xs) * 4) + 1)
                 for y in range(int(min(ys) * 4), int(max(ys) * 4) + 1)
                 if edge_distance(x / 4, y / 4) >= TOOL_RADIUS + 0.05]
    uncut = [p for p in reachable if not cut.within(p[0], p[1], TOOL_RADIUS)]
    if not reachable or uncut:
        fail("the pocket leaves %d of %d places of the triangle's floor uncut, e.g. %s"
             % (len(uncut), len(reachable), uncut[:1]))


def main():
    def steps(home, work):
        pdf = road.triangle_pdf(work)
        try:
            new_job()
            import_pdf(pdf)
            if pocket_the_triangle():
                previews_then_close()
                gcode = save_all_visible_as_typed(work)
                if gcode:
                    check_pocket_gcode(gcode)
        except TimeoutError as error:
            shot("timed_out")
            fail(str(error))

    road.drive("zentu-real-toolpaths-", steps)
    print("the real-input toolpaths road passed")


if __name__ == "__main__":
    main()
