#!/usr/bin/python3
# The trace form on a picture that takes it a while, as a person meets it, through real input only
# (the first-job road's helpers): a picture of 2000 x 2000 pixels holding a thousand dark stripes
# one pixel wide is placed from the toolbar and the trace form opened from the Draw menu. While the
# preview traces (its red outlines gone from the picture until the trace is done, its bar moving
# under the summary line once the outlines are being fitted), a right click on the "Smallest area
# kept" field opens the field's menu within a second: the form answers (the program is held
# while the picture of the open menu is taken). Apply then traces the stripes into the drawing,
# and the program has held less than a gigabyte all the while; a click beside the board clears
# their selection within a second. Then a picture of 180,000 specks is traced the same way, and
# Cancel on Apply's bar (the program slowed, so that the click lands while the outlines are
# fitted) leaves the drawing as it was.
#   real_input_trace_busy.py PROGRAM SCREENSHOT_DIR
import os
import signal
import struct
import sys
import time
import zlib

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The trace road reads the program and the screenshot folder from the command line, as this one.
import real_input_trace as trace  # noqa: E402
import real_input_road as road  # noqa: E402
from real_input_road import click, fail, grab, key, step, wait_for, windows  # noqa: E402

SIZE, DPI = 2000, 254  # 200 mm a side: it fits the job's board as it is
STRIPES = 1000
SPECKS = 425  # a side: 180,625 isolated specks of 2 x 2 pixels, 4 pixels apart
ATTEMPTS = 10  # tries to catch the preview under way with the menu open
ANSWER = 1.0   # seconds the form may take to open the field's menu
OUTLINED = 1000  # red pixels a finished preview of the stripes shows at the least (its whole picture)


def shot(name, rows=None):
    return road.screenshot("trace_busy_" + name, rows)


def write_grey(path, rows):
    """A grey PNG of SIZE x SIZE pixels, its rows' bytes (0 dark, 255 light) given."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    per_metre = round(DPI / 0.0254)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 0, 0, 0, 0)) +
                  chunk(b"pHYs", struct.pack(">IIB", per_metre, per_metre, 1)) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_stripes(path):
    """Dark rows one pixel high every other row, STRIPES of them from the top."""
    dark, light = bytes(SIZE), b"\xff" * SIZE
    write_grey(path, (dark if row % 2 == 0 and row // 2 < STRIPES else light for row in range(SIZE)))


def write_specks(path):
    """SPECKS x SPECKS dark squares of 2 x 2 pixels on a grid of 4 from the top left."""
    specks = (b"\x00\x00\xff\xff" * SPECKS).ljust(SIZE, b"\xff")
    light = b"\xff" * SIZE
    write_grey(path, (specks if row % 4 < 2 and row // 4 < SPECKS else light for row in range(SIZE)))


def peak_megabytes():
    """The program's high-water mark of memory in RAM, from the system's view of its process."""
    with open("/proc/%d/status" % road.program.pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0


def place(path):
    """The toolbar's Import picture, the picture typed into the chooser: placed and selected."""
    click(*trace.toolbar_icon(trace.TOOLBAR_IMPORT_PICTURE))
    road.choose_file("^Import a picture$", path, select_name=False)
    wait_for(lambda: road.selection_marks(grab()[2], trace.VIEW_2D) > 200, "the stripes placed and selected", 60)
    shot("1_placed", road.wait_still(trace.VIEW_2D, "the placed stripes"))


class Form:
    """The trace form's places, found on its picture: the side column's spin fields (their "+"
    and their text), and the bar under the summary line, above the buttons."""

    def __init__(self, window):
        self.window = window
        self.left, self.top, rows = trace.window_picture(window)
        width, height = len(rows[0]) // 3, len(rows)
        self.width, self.height = width, height
        background = rows[height - 3][(width - 3) * 3:(width - 2) * 3]
        # The "+" of each spin field: dark glyphs in a column near the right edge, below the
        # slider's "Automatic" button: runs down the column, the last three are the fields'.
        plus_x = self.find_plus_column(rows, width, height)
        ys = [y for y in range(height // 3, height - 40) if trace.dark(*rows[y][plus_x * 3:plus_x * 3 + 3])]
        glyphs = [r for r in trace.runs(ys, 1) if 5 <= r[1] - r[0] <= 14]
        if len(glyphs) < 3:
            raise RuntimeError("the trace form shows %d spin fields' \"+\", not 3" % len(glyphs))
        area = glyphs[-3]
        self.area_plus = (self.left + plus_x, self.top + (area[0] + area[1]) // 2)
        self.area_text = (self.area_plus[0] - 110, self.area_plus[1])
        # The bar: the first row below the last field that is not the form's grey along most of
        # the column's width, and the rows down to the buttons' top.
        self.bar = None
        for y in range(glyphs[-1][1] + 30, height - 30):
            row = rows[y]
            differs = sum(1 for x in range(width // 2 + 20, width - 20) if row[x * 3:x * 3 + 3] != background)
            if differs > (width // 2 - 40) * 0.8:
                self.bar = (self.left + width // 2 + 20, self.top + y, self.left + width - 20, self.top + y + 6)
                break
        if not self.bar:
            raise RuntimeError("the trace form shows no bar under its summary line")

    @staticmethod
    def find_plus_column(rows, width, height):
        """The x of the "+" glyphs' upright stroke: the darkest column among the right-most 40."""
        best, at = -1, width - 26
        for x in range(width - 40, width - 8):
            count = sum(1 for y in range(height // 2, height - 60) if trace.dark(*rows[y][x * 3:x * 3 + 3]))
            if count > best:
                best, at = count, x
        return at

    def bar_filled(self, rows):
        """How much of the bar the preview's progress has filled: pixels of the bar's blue."""
        left, top, right, bottom = self.bar
        return len(road.pixels(rows, (left, top, right, bottom), lambda r, g, b: b > r + 60 and b > 150))

    def outlined(self, rows):
        """How many pixels of the preview (the form's left half) show the traced outlines' red:
        none from the moment a trace starts until it is done. The bar alone cannot tell: it stays
        empty while the trace first counts the outlines, which takes seconds in a slow build."""
        left, top = self.left, self.top
        region = (left + 8, top + 8, left + self.width // 2, top + self.height - 8)
        return len(road.pixels(rows, region, lambda r, g, b: r > 180 and g < 80 and b < 80))


def picture_held():
    """A picture of the screen taken with the program stopped: a picture can take longer than the
    rest of the preview's trace on a busy machine, and what it must show is the moment the menu
    opened, not the moment the picture was done."""
    pid = road.program.pid
    os.kill(pid, signal.SIGSTOP)
    try:
        wait_for(lambda: process_state(pid) in "Tt", "the program to stop", 10)
        return grab()[2]
    finally:
        os.kill(pid, signal.SIGCONT)


def process_state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def preview_done(rows, form):
    """The preview is done: its outlines are drawn over the picture."""
    return form.outlined(rows) >= OUTLINED


def answers_while_tracing(form):
    """A click on "+" of the smallest area (a newer setting: the preview traces again, its old
    outlines taken away), then at once a right click on that field: its menu opens within ANSWER
    seconds, and a picture taken while it is open shows the preview still under way (no outlines).
    The trace takes a fraction of a second on a fast machine: tried a few times."""
    for attempt in range(1, ATTEMPTS + 1):
        # The last trace done first, so that no outlines can only mean a new trace.
        wait_for(lambda: preview_done(grab()[2], form), "the preview's outlines before the click", 120)
        road.xdo("mousemove", "--sync", *form.area_plus)
        before = road.popups()
        road.xdo("click", 1)
        road.xdo("mousemove", "--sync", *form.area_text)
        asked = time.time()
        road.xdo("click", 3)
        try:
            menu = wait_for(lambda: [w for w in road.popups() - before if road.window_box(w)[3] > 40],
                            "the field's menu to open", 30)
        except TimeoutError:
            fail("a right click on the smallest area's field opened no menu")
            return False
        answered = time.time() - asked
        rows = picture_held()
        filled, outlined = form.bar_filled(rows), form.outlined(rows)
        step("attempt %d: the field's menu opened after %.2f s, the preview's outlines over %d pixels, "
             "its bar filled over %d" % (attempt, answered, outlined, filled))
        shot("2_menu_%d" % attempt, rows)
        key("Escape")
        wait_for(lambda: not (set(menu) & road.popups()), "the field's menu to close", 30)
        if answered > ANSWER:
            fail("the form took %.2f s to open the field's menu while the preview traced (see %s)"
                 % (answered, "real_trace_busy_2_menu_%d.png" % attempt))
            return False
        if outlined == 0:
            return True
        # The preview ended before the menu opened (its outlines are back): try again.
    fail("in %d tries the preview ended before the field's menu opened: nothing showed the form "
         "answering while it traced" % ATTEMPTS)
    return False


def slack():
    """A second is stretched on a machine more than half busy (the suite's other walks beside)."""
    return max(1.0, 2.0 * os.getloadavg()[0] / (os.cpu_count() or 1))


def clears_at_once():
    """A click beside the board with the traced stripes selected: nothing shows selected within a
    second."""
    click(*road.EMPTY_SPOT)
    clicked = time.time()
    limit = ANSWER * slack()
    try:
        rows = wait_for(lambda: (lambda r: r if road.selection_marks(r, trace.VIEW_2D) < 20 else None)(grab()[2]),
                        "the stripes deselected", 60)
    except TimeoutError:
        shot("5_still_selected")
        fail("a click beside the board left the traced stripes selected (see real_trace_busy_5_still_selected.png)")
        return
    took = time.time() - clicked
    step("a click beside the board cleared the stripes' selection after %.2f s" % took)
    shot("5_deselected", rows)
    if took > limit:
        fail("a click beside the board took %.2f s to clear the stripes' selection (limit %.1f s)" % (took, limit))


def cancel_apply(work):
    """The drawing emptied, a picture of 180,000 specks placed and traced in the form; Apply with
    the program slowed, its bar's Cancel clicked while the program is held: the bar goes and the
    drawing shows as it did before the form opened."""
    key("ctrl+a")
    key("Delete")
    wait_for(lambda: road.selection_marks(grab()[2], trace.VIEW_2D) < 20, "the drawing emptied", 60)
    picture = os.path.join(work, "specks.png")
    write_specks(picture)
    place(picture)
    placed = road.wait_still(trace.VIEW_2D, "the placed specks")
    draw = trace.open_popup(lambda: click(*trace.menu_bar_title(2)), "the Draw menu")
    if not draw:
        return
    window = trace.trace_form(lambda: trace.click_menu_line(draw, -1, "the Draw menu", 7), "Draw > Trace picture")
    if not window:
        return
    road.wait_active(window, "the trace form")
    form = Form(window)
    # The form keeps the smallest area the stripes' tries raised: 2 pixels again, typed, keeps the
    # specks.
    click(*form.area_text)
    key("ctrl+a")
    road.type_slowly("2")
    key("Tab")
    shot("6_specks", road.wait_still(road.window_region(window), "the specks' preview", 300,
                                     done=lambda rows: preview_done(rows, form)))
    with road.Slowed() as slowed:
        slowed.start()
        if not trace.press_form_button(window, 1, "Apply"):
            return
        try:
            rows = wait_for(lambda: (lambda r: r if road.bar_cancel(r) else None)(grab()[2]),
                            "Apply's bar with its Cancel", 300)
        except TimeoutError:
            shot("6_no_bar")
            fail("Apply on the specks showed no bar with a Cancel button (see real_trace_busy_6_no_bar.png)")
            return
        slowed.hold()
        shot("6_bar", rows)
        click(*road.bar_cancel(rows))
    try:
        wait_for(lambda: not road.bar_cancel(grab()[2]), "Apply's bar to go after Cancel", 120)
    except TimeoutError:
        shot("6_not_cancelled")
        fail("Apply's bar stayed after Cancel (see real_trace_busy_6_not_cancelled.png)")
        return
    after = road.wait_still(trace.VIEW_2D, "the drawing after the cancelled Apply")
    shot("7_cancelled", after)
    differ = road.rows_differ(placed, after, trace.VIEW_2D)
    step("after Cancel on Apply's bar: %d rows of the view differ from before the form" % differ)
    if differ:
        fail("Cancel on Apply's bar changed the drawing: %d rows of the view differ (see real_trace_busy_7_cancelled.png)"
             % differ)


def main():
    def steps(home, work):
        picture = os.path.join(work, "stripes.png")
        write_stripes(picture)
        try:
            trace.new_job()
            place(picture)
            draw = trace.open_popup(lambda: click(*trace.menu_bar_title(2)), "the Draw menu")
            if not draw:
                return
            window = trace.trace_form(lambda: trace.click_menu_line(draw, -1, "the Draw menu", 7),
                                      "Draw > Trace picture")
            if not window:
                return
            road.wait_active(window, "the trace form")
            form = Form(window)
            step("the form's smallest area \"+\" at %s, its bar at %s" % (form.area_plus, form.bar))
            if not answers_while_tracing(form):
                return
            shot("3_traced", road.wait_still(road.window_region(window), "the traced preview",
                                             done=lambda rows: preview_done(rows, form)))
            if not trace.press_form_button(window, 1, "Apply"):
                return
            # Apply leaves the traced outlines selected, so they show over the picture: a thousand
            # stripes drawn in the selection's colour cover most of it (the picture's own dotted
            # frame, while Apply still traces, is a few thousand pixels).
            wait_for(lambda: road.selection_marks(grab()[2], trace.VIEW_2D) >= 50000,
                     "the traced stripes selected after Apply", 60)
            traced = road.wait_still(trace.VIEW_2D, "the traced stripes, selected after Apply")
            shot("4_applied", traced)
            marks = road.selection_marks(traced, trace.VIEW_2D)
            step("after Apply: %d selection marks, the program's peak %.0f MB" % (marks, peak_megabytes()))
            if marks < 50000:
                fail("after Apply the traced stripes are not selected (%d selection marks)" % marks)
            if peak_megabytes() >= 1024:
                fail("the program held %.0f MB at its peak" % peak_megabytes())
            clears_at_once()
            cancel_apply(work)
        except (TimeoutError, RuntimeError) as error:
            shot("stopped")
            fail("%s (see real_trace_busy_stopped.png)" % error)

    road.drive("zentu-real-trace-busy-", steps)
    print("the real-input busy trace passed")


if __name__ == "__main__":
    main()
