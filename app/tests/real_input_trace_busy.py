#!/usr/bin/python3
# The trace form on a picture that takes it a while, as a person meets it, through real input only
# (the first-job road's helpers): a picture of 2000 x 2000 pixels holding a thousand dark stripes
# one pixel wide is placed from the toolbar and the trace form opened from the Draw menu. While the
# preview traces (its red outlines gone from the picture until the trace is done, its bar moving
# under the summary line once the outlines are being fitted), a right click on the "Smallest area
# kept" field opens the field's menu within a second: the form answers (the program is held
# while the picture of the open menu is taken). Apply then traces the stripes into the drawing,
# and the program has held less than a gigabyte all the while.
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
ATTEMPTS = 10  # tries to catch the preview under way with the menu open
ANSWER = 1.0   # seconds the form may take to open the field's menu
OUTLINED = 1000  # red pixels a finished preview of the stripes shows at the least (its whole picture)


def shot(name, rows=None):
    return road.screenshot("trace_busy_" + name, rows)


def write_stripes(path):
    """A grey PNG: dark rows one pixel high every other row, STRIPES of them from the top."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    dark, light = b"\x00" + bytes(SIZE), b"\x00" + b"\xff" * SIZE
    raw = b"".join(dark if row % 2 == 0 and row // 2 < STRIPES else light for row in range(SIZE))
    per_metre = round(DPI / 0.0254)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 0, 0, 0, 0)) +
                  chunk(b"pHYs", struct.pack(">IIB", per_metre, per_metre, 1)) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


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
        except (TimeoutError, RuntimeError) as error:
            shot("stopped")
            fail("%s (see real_trace_busy_stopped.png)" % error)

    road.drive("zentu-real-trace-busy-", steps)
    print("the real-input busy trace passed")


if __name__ == "__main__":
    main()
