#!/usr/bin/python3
# The resident memory of the real program through real input (by hand, not in the suite): a new job
# of COUNT objects of rings (100,000 unless given), all selected, pocketed with the form's tool;
# then WALKS times (twice unless given) a person's walk of both views, each further in: three wheel steps over the 3D view, a pan (middle
# button) and a turn (left button), F2, three wheel steps over the 2D view and a pan; after the
# pocket and after each walk the screen settles and the program rests three seconds, and the
# program's resident memory (VmRSS) is printed with the load. The aim: under 1.5 GB at 100,000.
#   memory_walk_real_input.py PROGRAM SCREENSHOT_DIR [COUNT [WALKS]]
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "tests"))
COUNT = int(sys.argv[3]) if len(sys.argv) > 3 else 100000
WALKS = int(sys.argv[4]) if len(sys.argv) > 4 else 2
del sys.argv[3:]
import real_input_speed as speed  # noqa: E402

road = speed.road


def resident_mb():
    with open("/proc/%d/status" % road.program.pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def settled(what):
    road.wait_still(road.SCREEN, what, 900)
    time.sleep(3)
    road.step("%s: %.0f MB resident (load %.1f)" % (what, resident_mb(), os.getloadavg()[0]))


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


def steps(home, work):
    road.wait_main_window()
    rings = os.path.join(work, "rings.dxf")
    speed.write_rings(rings, COUNT)
    side = str(speed.ring_columns(COUNT) * 53)
    road.new_job((side, side, "18"))
    speed.import_drawing(rings, 5000, 900)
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
