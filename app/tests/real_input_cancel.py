#!/usr/bin/python3
# Cancel on the bar of a cut and of a paste of 20,000 circles through real input, walked with the
# first-job road's display, keys and pictures (real_input_road.py). The click is a short one, as
# xdotool makes it, sent while the program holds clicks back under its bar: the cut leaves the
# drawing where it was, the paste pastes nothing, and Ctrl+X and Ctrl+V then do their work. The
# steps take well under a second here, less than a click on their bar needs: the program is slowed
# as on a loaded machine and held while the click is made (Slowed).
#   real_input_cancel.py PROGRAM SCREENSHOT_DIR
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The road reads PROGRAM DRAWING SCREENSHOT_DIR: this test has no drawing of its own.
sys.argv[2:2] = [""] if len(sys.argv) > 2 else []
import real_input_road as road  # noqa: E402

from real_input_road import SCREEN, click, fail, grab, step, wait_for, wait_still, xdo  # noqa: E402

VIEW_REGION = (70, 130, 990, 980)
STATUS = road.STATUS_BAR
COUNT = 20000


def shot(name, rows=None):
    return road.screenshot("cancel_" + name, rows)


def selected(rows=None):
    return road.selection_marks(rows or grab()[2], VIEW_REGION)


def any_bar(rows):
    """A progress bar in the status bar, with or without its Cancel: the bar's blue."""
    return len(road.pixels(rows, STATUS, lambda r, g, b: b > r + 60 and b > 150)) >= 20 or road.bar_cancel(rows)


def drawn(rows):
    """Marks of the drawing in the view, selected (magenta) or not (black)."""
    return len(road.pixels(rows, VIEW_REGION, lambda r, g, b: r + g + b < 150 or (r > 200 and g < 90 and b > 200)))


def settled(what):
    wait_for(lambda: (lambda r: None if any_bar(r) else r)(grab()[2]), what, 300)
    return wait_still(VIEW_REGION, what, 300)


def write_circles(path):
    """Circles of radius 0.4 in rows of 200 at 2 mm."""
    with open(path, "w") as out:
        out.write("0\nSECTION\n2\nENTITIES\n")
        for i in range(COUNT):
            out.write("0\nCIRCLE\n8\nHoles\n10\n%d\n20\n%d\n30\n0\n40\n0.4\n" % (50 + i % 200 * 2, 20 + i // 200 * 2))
        out.write("0\nENDSEC\n0\nEOF\n")


def select_all():
    xdo("key", "--clearmodifiers", "ctrl+a")
    wait_for(lambda: selected() > 5000, "Ctrl+A to select the drawing", 120)
    wait_still(VIEW_REGION, "the selected drawing")


def cancelled(keys, what):
    """keys with the program slowed; once the bar shows Cancel the program is held, Cancel gets a
    short click and the program goes on: whether the click fell while Cancel was on the bar (the
    screen grabbed while held still shows it). Each try waits for the step's end."""
    for attempt in range(3):
        with road.Slowed() as slowed:
            slowed.start()
            xdo("key", "--clearmodifiers", keys)
            try:
                rows = wait_for(lambda: (lambda r: r if road.bar_cancel(r) else None)(grab()[2]),
                                "the bar of %s with its Cancel" % what, 120)
            except TimeoutError:
                shot(keys.replace("+", "_") + "_no_cancel")
                fail("%s showed no bar with a Cancel" % what)
                return False
            slowed.hold()
            held = grab()[2]
            button = road.bar_cancel(held)
            if button:
                shot(keys.replace("+", "_") + "_bar", held)
                xdo("mousemove", "--sync", *button)
                xdo("click", "1")
        if button:
            return True
        # Past its Cancel before it was held: over whole, taken back, tried again.
        settled("%s, past its Cancel" % what)
        xdo("key", "--clearmodifiers", "ctrl+z")
        settled("the undo of %s" % what)
        select_all()
    fail("%s went past its Cancel before the program was held, three times" % what)
    return False


def steps(home, work):
    road.wait_main_window()
    road.new_job(("600", "400", "18"), shot)
    road.to_main_window()
    road.menu_item("f", "File", "i")
    road.choose_file("Import vectors", os.path.join(work, "circles.dxf"), select_name=False)
    settled("the imported circles")
    click(*road.EMPTY_SPOT)
    wait_for(lambda: selected() < 50, "a click beside the board to deselect", 60)
    select_all()
    whole = drawn(grab()[2])
    # Ctrl+X, Cancel: the drawing stays, still selected.
    if not cancelled("ctrl+x", "Ctrl+X"):
        return
    rows = settled("the cancelled cut")
    shot("cut_cancelled", rows)
    if drawn(rows) < whole * 0.9 or selected(rows) < 5000:
        fail("Cancel on the cut's bar took the drawing out (see real_cancel_cut_cancelled.png)")
        return
    step("Ctrl+X cancelled by a short click on its bar: the drawing stays")
    xdo("key", "--clearmodifiers", "ctrl+x")
    time.sleep(0.5)
    rows = settled("the cut")
    if drawn(rows) > whole * 0.05:
        fail("Ctrl+X after a cancelled one left the drawing")
        return
    # Ctrl+V, Cancel: nothing comes back.
    if not cancelled("ctrl+v", "Ctrl+V"):
        return
    rows = settled("the cancelled paste")
    shot("paste_cancelled", rows)
    if drawn(rows) > whole * 0.05:
        fail("Cancel on the paste's bar pasted the drawing (see real_cancel_paste_cancelled.png)")
        return
    step("Ctrl+V cancelled by a short click on its bar: nothing pasted")
    xdo("key", "--clearmodifiers", "ctrl+v")
    time.sleep(0.5)
    rows = settled("the paste")
    shot("pasted", rows)
    if drawn(rows) < whole * 0.9:
        fail("Ctrl+V after a cancelled one did not paste the drawing back")


def main():
    road.drive("zentu-real-cancel-", steps, lambda home, work: write_circles(os.path.join(work, "circles.dxf")))
    print("the real-input cancel road passed")


if __name__ == "__main__":
    main()
