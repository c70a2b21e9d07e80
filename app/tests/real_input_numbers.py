#!/usr/bin/python3
# Numbers the forms cannot take, typed as a person types them: the built program on a display of
# its own with openbox, driven only by xdotool's clicks and keys (the first-job road's driver). In
# the tool database, the quick engrave form and the job position form a refused number turns its
# field pale red and puts its reason in the status bar; OK, Calculate and Save toolpaths then make
# nothing and change nothing (the tool database file stays as it was, no toolpath is listed, the
# form stays open). The pocket form takes the end of its allowance's range, and Calculate then
# tells the pocket's limit at once and lists nothing.
#   real_input_numbers.py PROGRAM SCREENSHOT_DIR
import os
import struct
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_input_road as road  # noqa: E402  (the driver's helpers)

road.PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
road.SHOTS = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else "/tmp"

from real_input_road import (PANE, SCREEN, click, click_in, fail, find_colour_box, grab, key,  # noqa: E402
                             popups, rows_differ, step, type_slowly, wait_for, wait_still, xdo)

# Places in the maximised 1280 x 1024 window of a new 600 x 400 mm job.
CIRCLE_RADIUS = (102, 386)        # the circle form's radius
BOARD_POINT = (407, 554)          # a point of the board right of the drawing pane
STATUS_BAR = (0, 996, 700, 1020)  # the status bar's message field
REFUSED = (255, 214, 214)         # the ground of a field that refuses its text
# The tool database, from its window's top left corner (its OK and Cancel from the bottom right).
DB_FEED = (554, 376)
DB_CANCEL = (-56, -30)
# The quick engrave form from its caption's corner: Select... and the cut depth; scrolled to its
# bottom, from the form's bottom corner: Calculate and Save toolpaths.
QE_SELECT, QE_DEPTH = (69, 161), (144, 198)
QE_CALCULATE, QE_SAVE = (66, -237), (155, -33)
# The job position form from its caption's corner: the thickness and OK.
POS_THICKNESS, POS_OK = (128, 264), (66, 442)
TOOLPATH_LIST = (955, 140, 1270, 250)


def shot(name, rows=None):
    return road.screenshot("numbers_" + name, rows)


def field_box(x, y):
    return (x - 30, y - 10, x + 30, y + 10)


def type_into(x, y, text):
    click(x, y)
    key("ctrl+a")
    type_slowly(text)


def expect_refused(x, y, typed, what, before):
    """The field at (x, y) pale red and the status bar changed after text was typed into it: the
    screen then (the pointer moved off the field, so its tooltip covers nothing)."""
    try:
        rows = road.wait_drawn(STATUS_BAR, "the reason for %r in the status bar" % typed, before=before)
    except TimeoutError:
        fail("%s: %r typed, the status bar says nothing" % (what, typed))
        rows = grab()[2]
    if not find_colour_box(rows, REFUSED, field_box(x, y)):
        fail("%s does not show that it refuses %r" % (what, typed))
    xdo("mousemove", 700, 600)
    return wait_still(SCREEN, "%s refusing %r" % (what, typed))


def draw_and_select_circle():
    """Draw > Circle, radius 80 typed, a click on the board: the circle tool draws a circle there,
    selected; then the toolpath pane."""
    road.menu_item("d", "Draw", "c")
    wait_still(SCREEN, "the circle form")
    type_into(*CIRCLE_RADIUS, "80")
    click(*BOARD_POINT)
    try:
        wait_for(lambda: road.selection_marks(grab()[2]) > 100, "the circle drawn and selected", 30)
    except TimeoutError:
        fail("a click on the board with the circle form open drew no selected circle")
    key("Escape")
    board = wait_still(SCREEN, "the circle form closed")
    road.menu_item("v", "View", "t")
    shot("1_circle", road.wait_drawn(PANE, "the toolpath pane", before=board))


def tool_database(home):
    """Toolpaths > Tool database, End Mill (6 mm), letters as its feed rate: the field red, the
    reason in the status bar; OK says why in a message and keeps the dialog and the file; Cancel."""
    database_file = os.path.join(home, "XDG_DATA_HOME", "Bramlex", "Zentu", "V1.5", "ToolDatabase", "tools.tool_db")
    road.to_main_window()
    road.menu_item("t", "Toolpaths", "t")
    database = road.wait_window("^Tool Database")
    region = road.window_region(database)
    rows = wait_still(region, "the tool database")
    click_in(database, *road.TOOL_ROWS["End Mill (6 mm)"][0])
    rows = road.wait_drawn(region, "End Mill (6 mm) shown", before=rows)
    stored = open(database_file, "rb").read() if os.path.isfile(database_file) else None
    left, top = road.window_box(database)[:2]
    feed = (left + DB_FEED[0], top + DB_FEED[1])
    type_into(*feed, "abc")
    shot("2_tool_database_letters", expect_refused(*feed, "abc", "the tool database's feed rate", rows))
    before = popups()
    click_in(database, *road.TOOL_DB_OK)
    try:
        wait_for(lambda: road.named_windows(before), "the message that says why", 20)
        shot("3_tool_database_ok_refused", wait_still(SCREEN, "the message"))
        key("Return")
    except TimeoutError:
        fail("OK with letters as the feed rate said nothing")
    wait_still(SCREEN, "the message gone")
    if database not in road.windows("^Tool Database"):
        fail("OK with letters as the feed rate closed the tool database")
        return
    after = open(database_file, "rb").read() if os.path.isfile(database_file) else None
    if after != stored:
        fail("OK with letters as the feed rate wrote the tool database")
    click_in(database, *DB_CANCEL)
    try:
        road.wait_gone(database, 20)
    except TimeoutError:
        fail("Cancel did not close the tool database")


# The tool database's buttons and fields, from its window's top left corner, as an end mill shows
# them: the rows of the 12 mm end mill and of the End Mills group, New, Copy and Delete below the
# tree, the kind box (after New, where it stands alone), the diameter, the tool number, the pass
# depth and Apply.
DB_MILL_12, DB_END_MILLS = (125, 124), (88, 60)
DB_NEW, DB_COPY, DB_DELETE = (49, 677), (137, 677), (224, 677)
DB_KIND_ALONE = (507, 46)
DB_DIAMETER, DB_NUMBER, DB_PASS_DEPTH, DB_APPLY = (554, 140), (544, 184), (554, 284), (401, 447)


def tool_entries(path):
    """The entries of a tool database file as (name, tool number, diameter, pass depth, stepover,
    millimetres), in file order: each tool's cutting data is a version, the unit byte, five
    doubles, three 32-bit numbers and the name with its length and ending zero."""
    data = open(path, "rb").read() if os.path.isfile(path) else b""
    found, i = [], 0
    while i + 61 < len(data):
        version, metric = struct.unpack_from("<iB", data, i)
        length = struct.unpack_from("<i", data, i + 57)[0]
        end = i + 61 + length
        if 1 <= version <= 9 and metric in (0, 1) and 1 < length < 256 and end <= len(data) and data[end - 1] == 0:
            name = data[i + 61:end - 1]
            if all(32 <= b < 127 or b >= 160 for b in name):
                dia, depth, over = struct.unpack_from("<3d", data, i + 5)
                number = struct.unpack_from("<i", data, i + 53)[0]
                found.append((name.decode("cp1252"), number, round(dia, 6), round(depth, 6), round(over, 6),
                              bool(metric)))
                i = end
                continue
        i += 1
    return found


def tool_database_edits(home):
    """The tool database as a person edits it: the 12 mm end mill copied; New, an end mill, 8 typed
    as its diameter (the pass depth follows, the name and number are free ones); Apply; Delete on
    a group answered Cancel; Cancel. The database then holds the copy and the new tool and
    everything else as it was; reopened it shows them; Escape closes it; OK changes nothing."""
    database_file = os.path.join(home, "XDG_DATA_HOME", "Bramlex", "Zentu", "V1.5", "ToolDatabase", "tools.tool_db")
    before = tool_entries(database_file)
    if not before:
        fail("no tool database to edit at " + database_file)
        return
    mill = [e for e in before if e[0] == "End Mill (12 mm)"]
    road.to_main_window()
    road.menu_item("t", "Toolpaths", "t")
    database = road.wait_window("^Tool Database")
    region = road.window_region(database)
    left, top = road.window_box(database)[:2]
    at = lambda point: (left + point[0], top + point[1])
    rows = wait_still(region, "the tool database")
    click(*at(DB_MILL_12))
    rows = road.wait_drawn(region, "End Mill (12 mm) shown", before=rows)
    click(*at(DB_COPY))
    shot("8_tool_database_copy", road.wait_drawn(region, "the copy of End Mill (12 mm)", before=rows))

    rows = wait_still(region, "the copy shown")
    click(*at(DB_NEW))
    rows = road.wait_drawn(region, "a new tool's kind box", before=rows)
    shot("9_tool_database_new", rows)
    shown = popups()
    click(*at(DB_KIND_ALONE))
    try:
        kinds = wait_for(lambda: popups() - shown, "the kind box's list", 20)
    except TimeoutError:
        fail("a click on the new tool's kind box opened no list")
        return
    # The list's second of its eight kinds (ball nose, end mill, ...), clicked in its middle.
    x, y, width, height = road.geometry(sorted(kinds)[-1])
    shot("10_tool_database_kinds", wait_still(SCREEN, "the kind box's list"))
    click(x + width // 2, y + height * 3 // 16)
    rows = road.wait_drawn(region, "the new end mill's values", before=rows)
    shot("10b_tool_database_new_end_mill", rows)
    type_into(*at(DB_DIAMETER), "8")
    rows = wait_still(region, "8 typed as the diameter")
    shot("11_tool_database_diameter_typed", rows)
    click(*at(DB_APPLY))
    applied = road.wait_drawn(region, "the new tool applied", before=rows)
    shot("12_tool_database_applied", applied)

    # A question, answered Cancel: nothing deleted.
    click(*at(DB_END_MILLS))
    rows = road.wait_drawn(region, "the End Mills group", before=applied)
    shown = popups()
    click(*at(DB_DELETE))
    try:
        wait_for(lambda: road.named_windows(shown), "the question before a group is deleted", 20)
        shot("13_tool_database_delete_question", wait_still(SCREEN, "the question"))
        key("Escape")
        wait_for(lambda: not road.named_windows(shown), "the question to close", 20)
    except TimeoutError:
        fail("Delete on a group asked nothing")
    wait_still(region, "the question gone")
    click_in(database, *DB_CANCEL)
    try:
        road.wait_gone(database, 20)
    except TimeoutError:
        fail("Cancel did not close the tool database")
        return

    after = tool_entries(database_file)
    added = [e for e in after if e not in before]
    missing = [e for e in before if e not in after]
    if missing:
        fail("Apply and Cancel changed or lost entries the person did not touch: %r" % missing)
    copies = [e for e in added if e[0].startswith("End Mill (12 mm) ")]
    new = [e for e in added if e[0].startswith("End Mill (8 mm)")]
    if len(copies) != 1 or len(new) != 1 or len(added) != 2:
        fail("after Copy, New, Apply and Cancel the database holds %r more, not the copy and the new tool" % added)
    numbers = [e[1] for e in after if e[1] > 0 and e[2] > 0]
    if len(numbers) != len(set(numbers)):
        fail("two tools of the database carry one tool number: %r" % sorted(numbers))
    names = [e[0] for e in after if e[2] > 0]
    if len(names) != len(set(names)):
        fail("two tools of the database carry one name")
    if copies and mill and copies[0][2:] != mill[0][2:]:
        fail("the copy of End Mill (12 mm) has other values: %r, not %r" % (copies[0], mill[0]))
    if new and (new[0][2] != 8.0 or abs(new[0][3] - 4.0) > 1e-3):
        fail("the new end mill typed 8 mm wide keeps %r as its pass depth, not 4 (its half)" % new[0][3])

    # Reopened: the tree shows the tools applied; Escape closes it as Cancel.
    road.to_main_window()
    road.menu_item("t", "Toolpaths", "t")
    database = road.wait_window("^Tool Database")
    region = road.window_region(database)
    shot("14_tool_database_reopened", wait_still(region, "the tool database reopened"))
    road.wait_active(database, "the tool database")
    key("Escape")
    try:
        road.wait_gone(database, 20)
    except TimeoutError:
        fail("Escape did not close the tool database")
        click_in(database, *DB_CANCEL)
        road.wait_gone(database, 20)
    # OK on what was applied changes nothing.
    road.to_main_window()
    road.menu_item("t", "Toolpaths", "t")
    database = road.wait_window("^Tool Database")
    wait_still(road.window_region(database), "the tool database reopened")
    click_in(database, *road.TOOL_DB_OK)
    try:
        road.wait_gone(database, 20)
    except TimeoutError:
        fail("OK did not close the tool database")
    if tool_entries(database_file) != after:
        fail("OK after reopening changed the tool database")


def quick_engrave():
    """Toolpaths > Quick engraving with the end mill: letters as the cut depth; Calculate and Save
    toolpaths make nothing; a number clears the mark."""
    road.to_main_window()
    left, top = road.form_caption_corner(road.open_form("q", "the quick engrave form"))
    click(left + QE_SELECT[0], top + QE_SELECT[1])
    road.choose_tool("End Mill (6 mm)")
    depth = (left + QE_DEPTH[0], top + QE_DEPTH[1])
    shown = wait_still(SCREEN, "the quick engrave form with its tool")
    type_into(*depth, "abc")
    shot("4_quick_engrave_letters", expect_refused(*depth, "abc", "the quick engrave's cut depth", shown))
    rows = road.scroll_pane(True)
    left, bottom = road.form_bottom_corner(rows)
    listed = grab()[2]
    before = popups()
    for name, place in (("Calculate", QE_CALCULATE), ("Save toolpaths", QE_SAVE)):
        click(left + place[0], bottom + place[1])
        after = wait_still(SCREEN, "the form after " + name)
        if road.named_windows(before):
            fail("%s with letters as the cut depth opened a window" % name)
            key("Escape")
        if rows_differ(listed, after, TOOLPATH_LIST):
            fail("%s with letters as the cut depth changed the toolpath list" % name)
    shot("5_quick_engrave_pressed", after)
    road.scroll_pane(False)
    type_into(*depth, "1")
    rows = wait_still(SCREEN, "the cut depth 1")
    if find_colour_box(rows, REFUSED, field_box(*depth)):
        fail("the quick engrave's cut depth still refuses 1")


def job_position():
    """Toolpaths > Job position: 0 as the thickness; OK keeps the form open."""
    road.to_main_window()
    left, top = road.form_caption_corner(road.open_form("p", "the job position form"))
    thickness = (left + POS_THICKNESS[0], top + POS_THICKNESS[1])
    shown = wait_still(SCREEN, "the job position form")
    type_into(*thickness, "0")
    refused = expect_refused(*thickness, "0", "the job position's thickness", shown)
    shot("6_job_position_zero", refused)
    before = popups()
    click(left + POS_OK[0], top + POS_OK[1])
    after = wait_still(SCREEN, "the form after OK")
    shot("7_job_position_ok", after)
    if road.named_windows(before):
        fail("OK with 0 as the thickness showed a message")
        key("Return")
    try:
        if road.form_caption_corner(after) != (left, top):
            fail("OK with 0 as the thickness closed the job position form")
    except RuntimeError:
        fail("OK with 0 as the thickness closed the job position form")


# The pocket form scrolled to its bottom, from the form's bottom corner: the allowance.
POCKET_ALLOWANCE = (155, -237)


def pocket_allowance():
    """Toolpaths > Pocket with the end mill, 3 deep, the circle selected: an allowance of -100000
    (the end of the field's range, which the field takes) is refused by Calculate at once with the
    limit's message, and nothing is listed; the message closed, the form is still open."""
    road.to_main_window()
    left, top = road.form_caption_corner(road.open_form("o", "the pocket form"))
    letter, depth_field, select, calculate = road.FORMS["pocket"]
    type_into(left + depth_field[0], top + depth_field[1], "3")
    click(left + select[0], top + select[1])
    road.choose_tool("End Mill (6 mm)")
    left, bottom = road.form_bottom_corner(road.scroll_pane(True))
    allowance = (left + POCKET_ALLOWANCE[0], bottom + POCKET_ALLOWANCE[1])
    type_into(*allowance, "-100000")
    xdo("mousemove", 700, 600)
    rows = wait_still(SCREEN, "the pocket form with its allowance")
    shot("8_pocket_allowance", rows)
    if find_colour_box(rows, REFUSED, field_box(*allowance)):
        fail("the pocket's allowance refuses -100000, the end of its range")
    listed = rows
    before = popups()
    started = time.monotonic()
    click(left + calculate[0], bottom + calculate[1])
    try:
        wait_for(lambda: road.named_windows(before), "the limit's message after Calculate", 20)
    except TimeoutError:
        shot("9_pocket_no_message")
        fail("Calculate with the allowance -100000 showed no message within 20 s")
        return
    took = time.monotonic() - started
    step("the allowance's limit told after %.2f s" % took)
    if took > 3.0:
        fail("the allowance's limit took %.1f s to be told" % took)
    box = road.named_windows(before)[-1]
    road.wait_active(box, "the message")
    shot("9_pocket_limit_message", wait_still(SCREEN, "the limit's message"))
    key("Return")
    road.wait_gone(box)
    after = wait_still(SCREEN, "the form after the message")
    shot("10_pocket_after_message", after)
    if rows_differ(listed, after, TOOLPATH_LIST):
        fail("Calculate with the allowance -100000 changed the toolpath list")
    try:
        road.form_bottom_corner(after)
    except RuntimeError:
        fail("the pocket form closed after its limit's message")


def main():
    def steps(home, work):
        road.wait_main_window()
        road.new_job(("600", "400", "18"), shot)
        draw_and_select_circle()
        tool_database(home)
        tool_database_edits(home)
        quick_engrave()
        job_position()
        pocket_allowance()
        step("the numbers road is done")

    road.drive("zentu-real-numbers-", steps)
    print("the real-input numbers road passed")


if __name__ == "__main__":
    main()
