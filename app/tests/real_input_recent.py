#!/usr/bin/python3
# A job named on the command line by a name that is not UTF-8, and a job kept under a folder and
# name with accented letters opened again from the recent lists, as a person does it: the built program on a display of its own with openbox, driven only by
# xdotool's clicks and keys, checked by its window title, the files it writes, that it still runs,
# and its screenshots. The display, the windows, the keys and the pictures are the first-job
# road's (real_input_road.py).
#   real_input_recent.py PROGRAM SCREENSHOT_DIR
import os
import shutil
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The road reads PROGRAM DRAWING SCREENSHOT_DIR; this test has no drawing of its own.
sys.argv[2:2] = [""]
import real_input_road as road  # noqa: E402

from real_input_road import (LEFT_PANE, SCREEN, VIEW, click, fail, grab, key, menu_item, step,  # noqa: E402
                             wait_active, wait_for, wait_still, wait_window, windows, xdo)

TITLE = road.TITLE
FOLDER = "Auftr\u00e4ge M\u00fcller"
JOB = "schild_\u00fc"
OTHER = "anderes_\u00f6"


def shot(name, rows=None):
    # Named apart from the road's pictures.
    return road.screenshot("recent_" + name, rows)


def still_running(after):
    """The program still runs after a step; a failure said when it has ended."""
    if road.program.poll() is not None:
        fail("the program ended (exit status %s) after %s" % (road.program.returncode, after))
        return False
    return True


def titled(name, what):
    """The main window's title names the job name within the time; a failure said otherwise."""
    try:
        wait_window("^%s - %s$" % (name, TITLE), 30)
        return True
    except TimeoutError:
        main = wait_window(TITLE)
        fail("%s: the window is titled %r, not the job %s" % (what, xdo("getwindowname", main, check=False), name))
        return False


def type_text(text):
    """Types text key by key; a letter beyond ASCII as a person without it on the keyboard does,
    by its code (Ctrl+Shift+U, the hex digits, space): xdotool's own typing of such a letter maps
    it onto a spare key for a moment, which the program now and then reads after the mapping is
    gone, losing the letter."""
    for ch in text:
        if ord(ch) < 128:
            road.type_slowly(ch)
        else:
            key("ctrl+shift+u")
            road.type_slowly("%x " % ord(ch))


def choose_file(dialog_name, path, before_enter=None):
    """The whole path typed over the file chooser's proposed name (as real_input_road's
    choose_file, with type_text), then Enter."""
    chooser = wait_window(dialog_name)
    wait_active(chooser, "the file chooser")
    key("ctrl+a")
    type_text(path)
    wait_still(road.window_region(chooser), "the typed path and its completion")
    if before_enter:
        before_enter()
    key("Return")
    wait_for(lambda: chooser not in windows(dialog_name), "the file chooser to close")


def save_new_job_as(path, name):
    """File > New job with the material as proposed, then File > Save As with the whole path typed
    over the proposed name: the file on disk, and the title naming it."""
    road.new_job(shot=lambda n, rows: None)
    road.to_main_window()
    menu_item("f", "File", "a")
    choose_file("Save the job as", path, before_enter=lambda: shot("0_save_as_typed"))
    if not road.wait_file(path, "Save As under " + path):
        return False
    return titled(name, "Save As under an accented name")


def recent_link(rows):
    """The start-up panel's first recent job: the link under the panel's second caption (the
    captions are bars of the caption blue down the panel's left edge), where its dark blue letters
    are. Its middle, or None."""
    bars, inside = [], False
    for y in range(LEFT_PANE[1], LEFT_PANE[3]):
        blue = road.colour_at(rows, 25, y, road.CAPTION_BLUE, 12)
        if blue and not inside:
            bars.append([y, y])
        if blue:
            bars[-1][1] = y
        inside = blue
    if len(bars) < 2:
        return None
    below = bars[1][1]
    letters = road.pixels(rows, (36, below + 2, 240, below + 26), lambda r, g, b: r < 60 and g < 80 and b > 90)
    if not letters:
        return None
    xs = [x for x, _ in letters]
    ys = [y for _, y in letters]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def open_from_start_pane(path, name):
    """File > Close leaves the start-up panel, whose recent jobs begin with the job; a click on
    it opens it: the title names it and the program still runs."""
    road.to_main_window()
    before = grab()[2]
    menu_item("f", "File", "c")
    try:
        wait_window("^" + TITLE + "$", 30)
    except TimeoutError:
        fail("File > Close left the job open")
        return False
    rows = shot("1_start_pane", road.wait_drawn(LEFT_PANE, "the start-up panel", before=before))[2]
    link = recent_link(rows)
    if not link:
        fail("the start-up panel shows no recent job")
        return False
    step("the start-up panel's first recent job at %s" % (link,))
    click(*link)
    if still_running("the recent job was clicked in the start-up panel") and \
            titled(name, "the recent job clicked in the start-up panel"):
        shot("2_opened_from_start_pane", road.wait_drawn(VIEW, "the reopened job", before=rows))
    return still_running("the job opened from the start-up panel")


def change_the_job_by_a_new_one(drawing):
    """File > New job (the open job unchanged: no question), then File > Import vectors of the
    drawing: a new, changed job."""
    road.new_job(shot=lambda n, rows: None)
    road.to_main_window()
    menu_item("f", "File", "i")
    road.choose_file("Import vectors", drawing, select_name=False)
    try:
        wait_for(lambda: road.selection_marks(grab()[2]) > 500, "the imported drawing, selected", 60)
    except TimeoutError:
        fail("the imported drawing is not shown")
    shot("3_changed_new_job", wait_still(SCREEN, "the changed new job"))


def open_from_file_menu_asking(path, name, other):
    """The File menu's first recent job (key 1) with a changed new job open: the question to save
    it comes; Yes, and the whole path typed into the save chooser, saves it there; then the
    recent job opens and the program still runs."""
    road.to_main_window()
    before = road.popups()
    menu = road.open_menu("f", "File")
    if not menu:
        return
    shot("4_file_menu", wait_still(SCREEN, "the File menu with the recent jobs"))
    key("1")
    try:
        question = wait_for(lambda: road.named_windows(before), "the question to save the changed job", 30)[-1]
    except TimeoutError:
        if still_running("the File menu's recent job with a changed job open"):
            fail("the File menu's recent job with a changed job open asked nothing")
        return
    shot("5_save_question", wait_still(road.window_region(question), "the question"))
    wait_active(question, "the question")
    key("alt+y")
    choose_file("Save the job as", other, before_enter=lambda: shot("5_save_as_typed"))
    road.wait_file(other, "the changed job saved on the question's Yes")
    if still_running("the File menu's recent job, the changed job saved") and \
            titled(name, "the recent job chosen in the File menu"):
        shot("6_opened_from_file_menu", wait_still(SCREEN, "the reopened job"))
    if os.path.isfile(other):
        layers = road_layers(other)
        step("the changed job as saved: objects per layer %s" % layers)
        if sum(layers.values()) == 0:
            fail("the changed job was saved without the imported drawing")


def road_layers(path):
    """The objects of each layer of a saved job (real_input_faults' reading of its drawing stream)."""
    import real_input_faults
    return real_input_faults.layer_objects(path)


def opened_from_the_command_line():
    """The job named on the command line by a name holding a byte that is not UTF-8 (as another
    system writes it) is open in the window; File > Close closes it."""
    def titled_alt():
        # The title holds the name's stray byte, which xdotool's name patterns never match: the
        # program's windows' names are read as bytes.
        for w in road.popups():
            name = road.run_bytes("xdotool", "getwindowname", w)
            if name.startswith(b"alt_") and name.rstrip().endswith(b" - " + TITLE.encode()):
                return w
        return None

    try:
        window = wait_for(titled_alt, "the window titled with the job named on the command line", 60)
    except TimeoutError:
        fail("the job named on the command line by a name that is not UTF-8 did not open")
        return still_running("the start with a job named on the command line")
    wait_active(window, "the main window")
    shot("0_opened_from_command_line", wait_still(SCREEN, "the job named on the command line"))
    menu_item("f", "File", "c")
    try:
        wait_window("^" + TITLE + "$", 30)
    except TimeoutError:
        fail("File > Close left the job named on the command line open")
    return still_running("the job named on the command line")


def main():
    drawing = os.path.join(os.path.dirname(road.PROGRAM), "Samples", "door_sign.dxf")
    sample = os.path.join(os.path.dirname(road.PROGRAM), "Samples", "door_sign.tsk")
    # A Latin-1 name, as an older system or another desktop's archive leaves it.
    latin = b"alt_\xfc.tsk"
    started = []

    def prepare(home, work):
        os.makedirs(os.path.join(work, FOLDER))
        named = os.path.join(os.fsencode(work), latin)
        shutil.copy(sample, named)
        started.append(named)

    def steps(home, work):
        job = os.path.join(work, FOLDER, JOB + ".tsk")
        other = os.path.join(work, FOLDER, OTHER + ".tsk")
        if not opened_from_the_command_line():
            return
        if not save_new_job_as(job, JOB):
            return
        # A program that ended takes no more keys: the steps after would only time out.
        if not open_from_start_pane(job, JOB):
            return
        change_the_job_by_a_new_one(drawing)
        open_from_file_menu_asking(job, JOB, other)
        still_running("every step")

    road.drive("zentu-real-recent-", steps, prepare, args=started)
    print("the real-input recent jobs road passed")


if __name__ == "__main__":
    main()
