#!/usr/bin/python3
# A customer's logo traced into vectors as a person does it, through real input only: the built
# program on a display of its own with openbox, driven by xdotool's clicks and keys (the first-job
# road's helpers), checked by its screenshots and by the G-code it writes, read back by rs274.
# The logo (a black ring round its hole and a bar, on white) is placed from the toolbar, the trace
# form is opened from the picture's right-click menu and cancelled, opened again from the Draw
# menu and applied (Delete at once takes the outlines away, Ctrl+Z brings them back); Edit > Undo
# takes the traced vectors away in one step and Redo brings them back; a pocket on them clears the
# ring round its island and the bar; the toolpath list's right-click menu duplicates the pocket,
# which then writes the same G-code under a new name.
# Menus, menu items, the form's buttons and the list's rows are found on the screen, not at fixed
# places; only the toolbar's icon is found by counting the toolbar's icons.
#   real_input_trace.py PROGRAM SCREENSHOT_DIR
import math
import os
import re
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.argv[1:] = [sys.argv[1], "", sys.argv[2]] if len(sys.argv) > 2 else sys.argv[1:]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_input_road as road  # noqa: E402  (it reads the program and screenshot folder from argv)
from real_input_road import (click, fail, grab, key, step, wait_for, wait_still, windows)  # noqa: E402

# The logo: 300 x 200 pixels at 50 dots an inch (0.508 mm a pixel), rows counted from the top.
LOGO_WIDTH, LOGO_HEIGHT, LOGO_DPI = 300, 200, 50
RING_X, RING_Y, RING_OUTER, RING_INNER = 100, 100, 70, 30
BAR = (200, 40, 260, 160)  # columns and rows: left, top, right, bottom (exclusive)
PIXEL = 25.4 / LOGO_DPI
# The job is 300 x 200 mm from the origin; a picture comes in centred on the material.
JOB = ("300", "200", "18")
FRAME_LEFT, FRAME_TOP = 150 - LOGO_WIDTH * PIXEL / 2, 100 + LOGO_HEIGHT * PIXEL / 2
TOOL_RADIUS = 3.0  # End Mill (6 mm)
DEPTH = 3.0

VIEW_2D = (70, 130, 920, 980)
PANE_PROBE = (1100, 940)        # a point of the toolpath pane's own blue
MENU_BAR = (0, 21, 700, 42)     # the main window's menu bar, below the caption
TOOLBAR = (0, 44, 700, 72)      # the file toolbar, below the menu bar
SELECTION_STATUS = (960, 1004, 1280, 1022)  # the status bar's field of the selection's size
TOOLPATH_LIST = (950, 144, 1270, 250)  # the toolpath list's rows, below its header
TOOLBAR_IMPORT_PICTURE = 7      # New, Open, Save | Print, Preview, Page setup | Import vectors, Import picture


def shot(name, rows=None):
    return road.screenshot("trace_" + name, rows)


def shot_name(name):
    return "real_trace_%s.png" % name


def ink(column, row):
    d = math.hypot(column + 0.5 - RING_X, row + 0.5 - RING_Y)
    return RING_INNER <= d <= RING_OUTER or (BAR[0] <= column < BAR[2] and BAR[1] <= row < BAR[3])


def write_logo(path):
    """The logo as a grey PNG whose pHYs chunk gives its resolution: the dark pixels' box (left,
    top, right, bottom, exclusive) in pixels."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(0 if ink(c, r) else 255 for c in range(LOGO_WIDTH)) for r in range(LOGO_HEIGHT))
    per_metre = round(LOGO_DPI / 0.0254)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", LOGO_WIDTH, LOGO_HEIGHT, 8, 0, 0, 0, 0)) +
                  chunk(b"pHYs", struct.pack(">IIB", per_metre, per_metre, 1)) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    dark = [(c, r) for r in range(LOGO_HEIGHT) for c in range(LOGO_WIDTH) if ink(c, r)]
    return (min(c for c, _ in dark), min(r for _, r in dark), max(c for c, _ in dark) + 1, max(r for _, r in dark) + 1)


def to_job(column, row):
    """A pixel corner of the logo in the job's millimetres."""
    return FRAME_LEFT + column * PIXEL, FRAME_TOP - row * PIXEL


# --- what the screen shows, found on it ---------------------------------------------------------

def runs(values, gap):
    """Runs of the given sorted numbers, split where they are more than `gap` apart: (first, last)."""
    found = []
    for v in values:
        if found and v - found[-1][1] <= gap:
            found[-1][1] = v
        else:
            found.append([v, v])
    return [tuple(r) for r in found]


def dark(r, g, b):
    return r + g + b < 450


def text_columns(rows, region, gap):
    """The horizontal runs of dark pixels (words, icons) in a region."""
    left, top, right, bottom = region
    xs = sorted({x for x, _ in road.pixels(rows, region, dark)})
    return runs(xs, gap)


def window_picture(window):
    """A window's own picture and its place: (left, top, rows)."""
    left, top, _, _ = road.window_box(window)
    _, _, rows = road.grab_xwd(["-id", window])
    return left, top, rows


def menu_lines(window):
    """The text lines of an open menu, top to bottom, as the screen's y of their middles; the
    separators are pale lines, not text."""
    left, top, rows = window_picture(window)
    ys = sorted({y for x, y in road.pixels(rows, (0, 0, len(rows[0]) // 3, len(rows)), lambda r, g, b: r + g + b < 520)})
    return [top + (a + b) // 2 for a, b in runs(ys, 1)], left + len(rows[0]) // 6


def open_popup(open_it, what):
    """Runs open_it() (a click that opens a menu) and waits for the menu's window."""
    before = road.popups()
    open_it()
    try:
        menu = wait_for(lambda: [w for w in road.popups() - before if road.window_box(w)[3] > 40], what + " to open", 20)
    except TimeoutError:
        fail(what + " did not open")
        return None
    menu = menu[-1]
    wait_still(road.window_region(menu), what)
    return menu


def click_menu_line(menu, index, what, lines_expected=None):
    """A click on a text line of an open menu (counted from the top, or from the bottom when
    negative): False (a failure said, the menu closed) when the menu has not the lines expected."""
    lines, middle = menu_lines(menu)
    if lines_expected is not None and len(lines) != lines_expected:
        shot("menu_" + what.replace(" ", "_"))
        fail("%s shows %d lines of text, not %d (see %s)" % (what, len(lines), lines_expected,
                                                           shot_name("menu_" + what.replace(" ", "_"))))
        key("Escape")
        return False
    click(middle, lines[index])
    return True


def menu_bar_title(index):
    """The middle of a title of the menu bar, counted from the left."""
    titles = text_columns(grab()[2], MENU_BAR, 6)
    if len(titles) <= index:
        raise RuntimeError("the menu bar shows %d titles" % len(titles))
    left, right = titles[index]
    return (left + right) // 2, (MENU_BAR[1] + MENU_BAR[3]) // 2


def toolbar_icon(index):
    """The middle of an icon of the file toolbar, counted from the left: icons are runs of drawn
    columns at least 10 pixels wide; the separators between the groups are thinner."""
    icons = [r for r in text_columns(grab()[2], TOOLBAR, 3) if r[1] - r[0] >= 10]
    if len(icons) <= index:
        raise RuntimeError("the toolbar shows %d icons" % len(icons))
    left, right = icons[index]
    return (left + right) // 2, (TOOLBAR[1] + TOOLBAR[3]) // 2


def bottom_buttons(window):
    """The middles of the buttons along a dialog's bottom edge, right to left: runs of the row
    through their middle that differ from the dialog's own grey."""
    left, top, rows = window_picture(window)
    width, height = len(rows[0]) // 3, len(rows)
    background = rows[height - 3][(width - 3) * 3:(width - 2) * 3]
    x = width - 30
    y = height - 3
    while y > height // 2 and rows[y][x * 3:x * 3 + 3] == background:
        y -= 1
    bottom = y
    while y > height // 2 and rows[y][x * 3:x * 3 + 3] != background:
        y -= 1
    middle = (y + bottom) // 2
    xs = [x for x in range(width // 2, width) if rows[middle][x * 3:x * 3 + 3] != background]
    return [(left + (a + b) // 2, top + middle) for a, b in reversed(runs(xs, 2)) if b - a > 30]


def form_caption_corner(rows):
    """The top left corner of the caption bar of the form open in the toolpath pane: the lowest
    caption down the pane (the operations group's lies above it while it is shown)."""
    ys = sorted(y for y in range(280, 1000) if road.colour_at(rows, road.PROBE_X, y, road.CAPTION_BLUE))
    if not ys:
        raise RuntimeError("no form's caption in the toolpath pane")
    top = runs(ys, 15)[-1][0]
    left = road.PROBE_X
    while road.colour_at(rows, left - 1, top + 2, road.CAPTION_BLUE):
        left -= 1
    return left, top


ROW_HIGHLIGHT = (53, 132, 228)  # the selected row's background


def highlighted(rows, y):
    """Whether the toolpath list's row whose text's middle is at y shows the selection's colour."""
    band = (TOOLPATH_LIST[0], y - 4, TOOLPATH_LIST[2], y + 5)
    near = lambda r, g, b: all(abs(c - h) <= 12 for c, h in zip((r, g, b), ROW_HIGHLIGHT))
    return len(road.pixels(rows, band, near)) >= 100


def list_rows(rows):
    """The toolpath list's rows, as the screen's y of their text's middles."""
    ys = sorted({y for _, y in road.pixels(rows, TOOLPATH_LIST, dark)})
    return [(a + b) // 2 for a, b in runs(ys, 2) if b - a >= 5]


# --- the road -------------------------------------------------------------------------------------

def new_job():
    """File > New job, millimetres, 300 x 200 x 18 typed key by key, OK; the toolpath pane shown."""
    road.wait_main_window()
    # The menu bar takes its keys once a menu was opened by a click, as on the road.
    menu = road.open_menu("f", "File", by_click=(19, 31))
    if menu:
        road.close_menu(menu, "File")
    opened = road.new_job(JOB)
    road.menu_item("v", "View", "t")
    wait_for(lambda: road.colour_at(grab()[2], *PANE_PROBE, road.PANE_BLUE, 4), "the toolpath pane", 30)
    shot("1_job", road.wait_drawn(road.PANE, "the toolpath pane", opened))


def black(r, g, b):
    return r + g + b < 60


def place_picture(path):
    """The toolbar's Import picture, the logo typed into the chooser: the picture in the view,
    selected; the box of its dark pixels on the screen."""
    before = grab()[2]
    click(*toolbar_icon(TOOLBAR_IMPORT_PICTURE))
    try:
        road.choose_file("^Import a picture$", path, select_name=False)
    except TimeoutError:
        shot("2_no_chooser")
        raise RuntimeError("the toolbar's Import picture opened no chooser titled \"Import a picture\"")
    rows = wait_for(lambda: (lambda r: r if len(road.pixels(r, VIEW_2D, black)) > 5000 and road.selection_marks(r, VIEW_2D) > 200
                             else None)(grab()[2]), "the logo placed and selected", 60)
    rows = road.wait_drawn(VIEW_2D, "the placed logo", before=before)
    shot("2_placed", rows)
    frame = road.bounds(road.pixels(rows, VIEW_2D, magenta), 0)
    inside = (frame[0] + 2, frame[1] + 2, frame[2] - 1, frame[3] - 1)  # the board's black edges lie outside
    return road.bounds(road.pixels(rows, inside, black), 0)


def magenta(r, g, b):
    return r > 200 and g < 90 and b > 200  # the selection's colour


def nothing_selected(what):
    """A click beside the board: the view once it shows nothing selected."""
    click(*road.EMPTY_SPOT)
    wait_for(lambda: road.selection_marks(grab()[2], VIEW_2D) < 20, what, 30)
    return wait_still(VIEW_2D, what)


def select_all(what):
    """Ctrl+A in the drawing after a click beside the board: the view then."""
    nothing_selected("the drawing with nothing selected")
    before = grab()[2]
    key("ctrl+a")
    return road.outcome(VIEW_2D, what, before, limit=10)


def trace_form(open_it, what):
    """The trace form opened by open_it(): its window, or None (a failure said)."""
    open_it()
    try:
        form = road.wait_window("^Trace Picture$", 30)
    except TimeoutError:
        shot("no_form")
        fail("%s opened no \"Trace Picture\" form (see %s)" % (what, shot_name("no_form")))
        return None
    return form


def press_form_button(form, index, what):
    """Apply (1) or Cancel (0) of the trace form clicked: whether the form closed."""
    buttons = bottom_buttons(form)
    if len(buttons) < 2:
        fail("the trace form shows %d buttons along its bottom" % len(buttons))
        return False
    click(*buttons[index])
    try:
        wait_for(lambda: form not in windows("^Trace Picture$"), "the trace form to close on " + what, 60)
        return True
    except TimeoutError:
        fail("the trace form did not close on " + what)
        return False


def trace(dark_box):
    """The trace form from the picture's menu, cancelled: nothing traced. Again from the Draw
    menu, applied: the traced outlines, selected by Ctrl+A. Returns the view with them selected."""
    # A click on the picture's black, at the ring's left, picks the picture.
    ring = (dark_box[0] + 8, (dark_box[1] + dark_box[3]) // 2)
    click(*ring)
    wait_for(lambda: road.selection_marks(grab()[2], VIEW_2D) > 200, "the picture selected by a click", 30)
    menu = open_popup(lambda: click(*ring, button=3), "the picture's menu")
    if not menu:
        return None
    shot("3_picture_menu", grab()[2])
    form = trace_form(lambda: click_menu_line(menu, -1, "the picture's menu"), "the picture's menu's last item")
    if not form:
        return None
    shot("4_form", wait_still(road.window_region(form), "the trace form"))
    if not press_form_button(form, 0, "Cancel"):
        return None
    # Cancel traced nothing: Ctrl+A finds nothing to select (the picture is not a vector).
    if road.selection_marks(select_all("Ctrl+A after the cancelled trace"), VIEW_2D) > 20:
        fail("Cancel of the trace form left vectors on the drawing")

    click(*ring)
    wait_for(lambda: road.selection_marks(grab()[2], VIEW_2D) > 200, "the picture selected again", 30)
    draw = open_popup(lambda: click(*menu_bar_title(2)), "the Draw menu")
    if not draw:
        return None
    shot("5_draw_menu", grab()[2])
    # Circle, Ellipse, Rectangle, Arc, Polyline, Smooth curve, then Trace picture below a separator.
    form = trace_form(lambda: click_menu_line(draw, -1, "the Draw menu", 7), "Draw > Trace picture")
    if not form:
        return None
    # The status bar's selection field names the picture until Apply selects the outlines: then
    # their size and count, as after any selection.
    picked = grab()[2]
    if not press_form_button(form, 1, "Apply"):
        return None
    try:
        shot("6_traced_status", road.wait_drawn(SELECTION_STATUS, "the outlines' size and count in the status bar",
                                                 before=picked))
    except TimeoutError:
        fail("after Apply the status bar still gives the picture's size, not the traced outlines'")
    # The drawing has the keys once the form is gone: Delete takes the new outlines away without a
    # click into the view first, and Ctrl+Z brings them back.
    key("Delete")
    try:
        wait_for(lambda: road.selection_marks(grab()[2], VIEW_2D) < 20, "Delete right after Apply", 20)
    except TimeoutError:
        shot("6_delete_after_apply")
        fail("right after Apply the Delete key took nothing away (see %s)" % shot_name("6_delete_after_apply"))
    else:
        deleted = wait_still(VIEW_2D, "the outlines deleted")
        key("ctrl+z")
        road.outcome(VIEW_2D, "Ctrl+Z to bring the outlines back", deleted, limit=20)
    traced = select_all("the traced outlines, selected by Ctrl+A")
    shot("6_traced", traced)
    marks = road.selection_marks(traced, VIEW_2D)
    step("traced: %d selection marks" % marks)
    if marks < 300:
        fail("after Apply Ctrl+A selects no traced outlines (%d selection marks)" % marks)
        return None
    # The outlines follow the dark pixels' edges: every mark lies within a few screen pixels of
    # the dark box, and they reach its four sides.
    box = road.bounds(road.pixels(traced, VIEW_2D, magenta), 0)
    if max(abs(a - b) for a, b in zip(box, dark_box)) > 3:
        fail("the traced outlines span %s on the screen, the dark pixels %s" % (box, dark_box))
    return traced


def undo_redo(plain, traced):
    """Edit > Undo clicked once takes every traced vector away (the drawing as before the trace);
    Edit > Redo brings them back."""
    for item, name, expect_marks in ((0, "Undo", False), (1, "Redo", True)):
        nothing_selected("the drawing before " + name)
        edit = open_popup(lambda: click(*menu_bar_title(1)), "the Edit menu")
        if not edit:
            return False
        before = grab()[2]
        click_menu_line(edit, item, "the Edit menu")
        road.outcome(VIEW_2D, "Edit > " + name, before, limit=10)
        rows = select_all("Ctrl+A after " + name)
        shot("7_" + name.lower(), rows)
        marks = road.selection_marks(rows, VIEW_2D)
        step("after %s: %d selection marks" % (name, marks))
        if expect_marks and abs(marks - road.selection_marks(traced, VIEW_2D)) > 50:
            fail("Edit > Redo brought back %d selection marks of the traced outlines' %d"
                 % (marks, road.selection_marks(traced, VIEW_2D)))
            return False
        if not expect_marks:
            if marks > 20:
                fail("one Edit > Undo left traced vectors on the drawing (%d selection marks)" % marks)
                return False
            if road.changed(plain, nothing_selected("the drawing after Undo"), VIEW_2D) > 20:
                fail("after Edit > Undo the drawing is not as it was before the trace")
    return True


def pocket():
    """Toolpaths > Pocket of the traced outlines (selected), 3 mm deep with the 6 mm end mill."""
    before = road.popups()
    if road.calculate_form("pocket", "%g" % DEPTH, "End Mill (6 mm)") is None:
        shot("8_message")
        fail("Calculate of the pocket on the traced outlines showed a message (see %s)" % shot_name("8_message"))
        road.wait_active(road.named_windows(before)[-1], "the message")
        key("Return")
        return False
    shot("8_pocket", road.scroll_pane(False))
    return True


def duplicate():
    """A right click on the pocket's row of the toolpath list and a click on the menu's last item,
    Duplicate: a second row. The rows' middles, or None."""
    road.to_main_window()
    rows = wait_still(road.PANE, "the toolpath list")
    listed = list_rows(rows)
    if len(listed) != 1:
        fail("the toolpath list shows %d rows after the pocket, not 1" % len(listed))
        return None
    at = (TOOLPATH_LIST[0] + 80, listed[0])
    menu = open_popup(lambda: click(*at, button=3), "the toolpath list's menu")
    if not menu:
        return None
    shot("9_list_menu", grab()[2])
    click_menu_line(menu, -1, "the toolpath list's menu")
    try:
        rows = wait_for(lambda: (lambda r: r if len(list_rows(r)) == 2 else None)(grab()[2]),
                        "a second row in the toolpath list", 60)
    except TimeoutError:
        shot("9_not_duplicated")
        fail("the toolpath list's menu did not duplicate the pocket (see %s)" % shot_name("9_not_duplicated"))
        return None
    rows = wait_still(road.PANE, "the toolpath list with the duplicate", last=rows)
    shot("10_duplicated", rows)
    return list_rows(rows)


def save_each(work, rows):
    """Toolpaths > Save toolpaths with only the current toolpath written: each row clicked and
    saved as pocket.ngc into a folder of its own (the file's name is the G-code's first comment)."""
    road.to_main_window()
    form = road.open_form("s", "the save form")
    left, top = form_caption_corner(form)
    click(left + road.SAVE_FORM_ALL_VISIBLE[0], top + road.SAVE_FORM_ALL_VISIBLE[1])
    road.wait_drawn(road.PANE, "\"Output all visible toolpaths\" unticked", before=form)
    paths = []
    for y, folder in zip(rows, ("original", "copy")):
        click(TOOLPATH_LIST[0] + 80, y)
        # The save writes the current toolpath: the walk goes on once the clicked row, and only
        # it, shows the selection's colour (a busy program may take the click late).
        others = [r for r in rows if r != y]
        try:
            wait_for(lambda: (lambda shown: shown if highlighted(shown, y) and
                              not any(highlighted(shown, r) for r in others) else None)(grab()[2]),
                     "the %s's row highlighted in the toolpath list" % folder, 60)
        except TimeoutError:
            shot("11_not_current")
            fail("a click on the %s's row did not make it current (see %s)" % (folder, shot_name("11_not_current")))
            return None
        wait_still(road.PANE, "the toolpath list with the %s current" % folder)
        click(left + road.SAVE_FORM_SAVE[0], top + road.SAVE_FORM_SAVE[1])
        os.makedirs(os.path.join(work, folder), exist_ok=True)
        path = os.path.join(work, folder, "pocket.ngc")
        try:
            road.choose_file("^Save toolpaths$", path)
        except TimeoutError:
            fail("no file chooser titled \"Save toolpaths\" for the %s" % folder)
            return None
        if not road.wait_file(path, "Save toolpaths of the " + folder):
            return None
        paths.append(path)
    shot("11_saved")
    return paths


NAME_LINE = re.compile(r"^\(Toolpath [^)]*\)$", re.M)


def check_duplicate(original, copy):
    """The copy writes the same G-code as the original but for its name."""
    first, second = (open(p, encoding="latin-1").read() for p in (original, copy))
    names = [NAME_LINE.findall(text) for text in (first, second)]
    step("toolpath names: %s and %s" % (names[0], names[1]))
    if not names[0] or not names[1] or names[0] == names[1]:
        fail("the duplicate's G-code does not carry a new name: %s and %s" % (names[0], names[1]))
    if NAME_LINE.sub("", first) != NAME_LINE.sub("", second):
        fail("the duplicate writes other G-code than the original")


def check_pocket(path, dark_box):
    """What the pocket cuts, from the tool centre's feed moves that rs274 reads: the traced ring
    and bar cleared 3 mm deep, the hole left standing, and the floor's extents those of the dark
    pixels less the tool's radius, within a pixel."""
    road.check_millimetres(open(path, encoding="latin-1").read())
    cut = road.pocket_floor(path, DEPTH)
    if cut is None:
        return
    _, floor = cut
    cx, cy = to_job(RING_X, RING_Y)
    bar_left, bar_top = to_job(BAR[0], BAR[1])
    bar_right, bar_bottom = to_job(BAR[2], BAR[3])
    outer, inner = RING_OUTER * PIXEL, RING_INNER * PIXEL

    def in_ring(x, y, margin):
        return inner + margin <= math.hypot(x - cx, y - cy) <= outer - margin

    def in_bar(x, y, margin):
        return bar_left + margin <= x <= bar_right - margin and bar_bottom + margin <= y <= bar_top - margin

    # The tool's edge stays within the dark pixels, a pixel given for the tracing.
    outside = [p for p in floor if not in_ring(p[0], p[1], TOOL_RADIUS - PIXEL) and not in_bar(p[0], p[1], TOOL_RADIUS - PIXEL)]
    if outside:
        fail("the pocket's tool leaves the traced logo at %d floor points, e.g. %s" % (len(outside), outside[0][:2]))
    nearest = min(math.hypot(p[0] - cx, p[1] - cy) for p in floor)
    step("the tool centre comes %.3f mm from the hole's centre (the hole's edge at %.3f)" % (nearest, inner))
    if nearest < inner + TOOL_RADIUS - PIXEL:
        fail("the pocket cuts into the ring's hole: the tool centre comes %.3f mm from its centre" % nearest)
    # The floor is cleared: every point the tool can reach in the ring and the bar is cut.
    cut = road.Near(floor, 2)
    reach = TOOL_RADIUS + PIXEL + 0.2
    places = [(x / 2, y / 2) for x in range(int(cx - outer) * 2, int(bar_right) * 2 + 2)
              for y in range(int(cy - outer) * 2, int(cy + outer) * 2 + 2)
              if in_ring(x / 2, y / 2, reach) or in_bar(x / 2, y / 2, reach)]
    uncut = [p for p in places if not cut.within(p[0], p[1], TOOL_RADIUS)]
    if not places or uncut:
        fail("the pocket leaves %d of %d places of the logo's floor uncut, e.g. %s" % (len(uncut), len(places), uncut[:1]))
    # The traced outlines' extents: the floor's, widened by the tool's radius.
    box = (min(p[0] for p in floor) - TOOL_RADIUS, min(p[1] for p in floor) - TOOL_RADIUS,
           max(p[0] for p in floor) + TOOL_RADIUS, max(p[1] for p in floor) + TOOL_RADIUS)
    left, top = to_job(dark_box[0], dark_box[1])
    right, bottom = to_job(dark_box[2], dark_box[3])
    expected = (left, bottom, right, top)
    step("the traced extents (from the floor): %s; the dark pixels': %s"
         % (tuple(round(v, 3) for v in box), tuple(round(v, 3) for v in expected)))
    if max(abs(a - b) for a, b in zip(box, expected)) > PIXEL:
        fail("the traced outlines' extents %s are not the dark pixels' %s within a pixel (%.3f mm)"
             % (tuple(round(v, 3) for v in box), tuple(round(v, 3) for v in expected), PIXEL))


def main():
    def steps(home, work):
        picture = os.path.join(work, "logo.png")
        dark_pixels = write_logo(picture)
        try:
            new_job()
            dark_box = place_picture(picture)
            plain = nothing_selected("the placed logo, not selected")
            traced = trace(dark_box)
            if traced is None or not undo_redo(plain, traced):
                return
            # Redo left the traced outlines selected by Ctrl+A: the pocket takes them.
            if not pocket():
                return
            listed = duplicate()
            if not listed:
                return
            paths = save_each(work, listed)
            if paths:
                check_duplicate(*paths)
                check_pocket(paths[0], dark_pixels)
        except (TimeoutError, RuntimeError) as error:
            shot("stopped")
            fail("%s (see %s)" % (error, shot_name("stopped")))

    road.drive("zentu-real-trace-", steps)
    print("the real-input trace road passed")


if __name__ == "__main__":
    main()
