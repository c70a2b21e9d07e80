#!/usr/bin/python3
# The resident memory of the real program through real input (by hand, not in the suite): a new job
# of COUNT objects of rings (100,000 unless given) or of COUNT letters (KIND letters: a rounded
# square ring around a round hole, the scaling bench's letters five times their size), all
# selected, pocketed with the form's tool;
# then WALKS times (twice unless given) a person's walk of both views, each further in: three wheel steps over the 3D view, a pan (middle
# button) and a turn (left button), F2, three wheel steps over the 2D view and a pan; after the
# pocket and after each walk the screen settles and the program rests three seconds, and the
# program's resident memory (VmRSS) is printed with the load, and where it lies: the heap the
# allocator grows at the end of the program's data, the heaps of other threads (64 MB mappings),
# other memory of its own (large blocks, the graphics library's) and pages of files. The aim: under
# 1.5 GB at 100,000.
#   memory_walk_real_input.py PROGRAM SCREENSHOT_DIR [COUNT [WALKS [KIND]]]   KIND rings or letters
import math
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "tests"))
COUNT = int(sys.argv[3]) if len(sys.argv) > 3 else 100000
WALKS = int(sys.argv[4]) if len(sys.argv) > 4 else 2
KIND = sys.argv[5] if len(sys.argv) > 5 else "rings"
if KIND not in ("rings", "letters"):
    sys.exit("KIND is rings or letters, not %s" % KIND)
del sys.argv[3:]
import real_input_speed as speed  # noqa: E402

road = speed.road


def resident_mb():
    with open("/proc/%d/status" % road.program.pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def resident_parts():
    """The resident megabytes of the main heap, of other threads' heaps, of other anonymous memory
    and of files' pages, from the process's memory map."""
    parts = {"heap": 0, "thread heaps": 0, "other": 0, "files": 0}
    name, size = None, 0
    with open("/proc/%d/smaps" % road.program.pid) as smaps:
        for line in smaps:
            fields = line.split()
            if "-" in fields[0] and not fields[0].endswith(":"):
                start, stop = (int(x, 16) for x in fields[0].split("-"))
                size = stop - start
                name = fields[5] if len(fields) > 5 else ""
            elif fields[0] == "Rss:":
                kb = int(fields[1])
                if name == "[heap]":
                    parts["heap"] += kb
                elif name.startswith("/"):
                    parts["files"] += kb
                elif name == "" and size <= 64 << 20 and start % (64 << 20) == 0:
                    parts["thread heaps"] += kb
                else:
                    parts["other"] += kb
    return ", ".join("%s %.0f" % (k, v / 1024.0) for k, v in parts.items())


def settled(what):
    road.wait_still(road.SCREEN, what, 900)
    time.sleep(3)
    road.step("%s: %.0f MB resident (load %.1f; %s)" % (what, resident_mb(), os.getloadavg()[0], resident_parts()))


def drag(button, x0, y0, dx, dy):
    road.xdo("mousemove", "--sync", x0, y0)
    road.xdo("mousedown", button)
    for i in range(1, 6):
        road.xdo("mousemove", "--sync", x0 + dx * i // 5, y0 + dy * i // 5)
        time.sleep(road.DRAG_STEP)
    road.xdo("mouseup", button)


def walk(n):
    v3 = road.VIEW_3D
    middle = ((v3[0] + v3[2]) // 2, (v3[1] + v3[3]) // 2)
    road.xdo("mousemove", "--sync", *middle)
    for _ in range(3):
        road.xdo("click", 4)
    road.wait_still(road.SCREEN, "the 3D view zoomed", 600)
    drag(2, middle[0], middle[1], 150, 60)
    road.wait_still(road.SCREEN, "the 3D view panned", 600)
    drag(1, middle[0], middle[1], 120, -40)
    road.wait_still(road.SCREEN, "the 3D view turned", 600)
    road.key("F2")
    road.wait_still(road.SCREEN, "the 2D view", 600)
    v2 = speed.VIEW_REGION
    middle = ((v2[0] + v2[2]) // 2, (v2[1] + v2[3]) // 2)
    road.xdo("mousemove", "--sync", *middle)
    for _ in range(3):
        road.xdo("click", 4)
    road.wait_still(road.SCREEN, "the 2D view zoomed", 600)
    drag(2, middle[0], middle[1], 150, 60)
    settled("after walk %d of both views" % n)
    road.key("F3")


LETTER_PITCH = 40


def letter_columns(count):
    return math.ceil(math.sqrt(count))


def write_letters(path, count):
    """count letters 40 mm apart in a square, from (20, 20): each a square of side 24 whose sides
    bulge out (bulge 0.15) around a hole of radius 5."""
    columns = letter_columns(count)
    h = 12
    with open(path, "w") as out:
        out.write("0\nSECTION\n2\nENTITIES\n")
        for i in range(count):
            x, y = 20 + i % columns * LETTER_PITCH, 20 + i // columns * LETTER_PITCH
            out.write("0\nLWPOLYLINE\n8\nLetters\n90\n4\n70\n1\n")
            for cx, cy in ((x - h, y - h), (x + h, y - h), (x + h, y + h), (x - h, y + h)):
                out.write("10\n%g\n20\n%g\n42\n0.15\n" % (cx, cy))
            out.write("0\nCIRCLE\n8\nLetters\n10\n%g\n20\n%g\n30\n0\n40\n5\n" % (x, y))
        out.write("0\nENDSEC\n0\nEOF\n")


def steps(home, work):
    road.wait_main_window()
    drawing = os.path.join(work, KIND + ".dxf")
    if KIND == "rings":
        speed.write_rings(drawing, COUNT)
        side = str(speed.ring_columns(COUNT) * 53)
    else:
        write_letters(drawing, COUNT)
        side = str(letter_columns(COUNT) * LETTER_PITCH)
    road.new_job((side, side, "18"))
    speed.import_drawing(drawing, 5000, 900)
    settled("after the import")
    x, y = speed.fill_form("pocket")
    speed.press(x, y)
    time.sleep(2)
    road.wait_still(road.SCREEN, "the pocket", 900, done=lambda rows: not speed.working(rows))
    settled("after the pocket")
    for n in range(1, WALKS + 1):
        walk(n)
    road.screenshot("memory_walk_end")


road.drive("zentu-memory-walk-", steps)
