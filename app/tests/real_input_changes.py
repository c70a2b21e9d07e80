#!/usr/bin/python3
# Changes a person makes and takes back, walked as a person does them: the built program on a
# display of its own with openbox, driven only by xdotool's clicks and keys (the first-job road's
# helpers), checked by its windows, its screenshots and the files it writes.
# - The job setup form from mm to inches and back shows the sizes as they were (18.0, not 18.001).
# - The drawing's right-click menu with nothing selected offers no Node editing, and node editing
#   is left from the menu of a right-click beside the vector.
# - A flip saved and then undone: File > Close asks "Save changes?"; Redo back to the saved step
#   and File > Close closes without a question.
#   real_input_changes.py PROGRAM DRAWING SCREENSHOT_DIR
import os
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_input_road as road  # noqa: E402  (the road reads the same arguments)

from real_input_road import (EMPTY_SPOT, LEFT_PANE, SCREEN, VIEW, click, fail, find_colour_box, grab,  # noqa: E402
                             key, menu_item, popups, step, wait_for, wait_still, wait_window, windows, xdo)

TITLE = road.TITLE
VIEW_REGION = (70, 130, 990, 980)
JOB_INCHES = (112, 193)  # the job setup form's Inches radio (JOB_MM beside it)
JOB_SIZES = (120, 280, 183, 332)  # its height and thickness fields
BESIDE_THE_LETTER = (790, 345)  # inside the sign's border, on no vector


def shot(name, rows=None):
    return road.screenshot("changes_" + name, rows)


def selected(rows):
    return road.selection_marks(rows, VIEW_REGION)


def units_there_and_back():
    """File > New job in millimetres, 600 x 400 x 18 typed, Inches clicked, then mm again: the
    height and thickness fields show what they showed before (the thickness read back from the
    inch field's four decimals, 0.7087, came back as 18.001)."""
    road.open_job_form(millimetres=True)
    click(*road.JOB_WIDTH)
    key("ctrl+a")
    road.type_slowly("600")
    road.type_job_sizes("400", "18")
    # The thickness leaves its field, which writes it as the form writes numbers ("18.0").
    click(*road.JOB_MM)
    before = wait_still(LEFT_PANE, "the job setup form in mm")
    click(*JOB_INCHES)
    inches = road.outcome(LEFT_PANE, "the sizes in inches", before)
    shot("1_inches", inches)
    click(*road.JOB_MM)
    back = road.outcome(LEFT_PANE, "the sizes in mm again", inches)
    shot("2_mm_again", back)
    if road.rows_differ(before, back, JOB_SIZES):
        fail("mm to inches and back changed the sizes the job setup form shows (see real_changes_2_mm_again.png)")
    road.job_form_ok()


def import_drawing(drawing):
    road.to_main_window()
    menu_item("f", "File", "i")
    road.choose_file("Import vectors", drawing, select_name=False)
    wait_for(lambda: selected(grab()[2]) > 500, "the imported drawing, selected", 60)
    click(*EMPTY_SPOT)
    wait_for(lambda: selected(grab()[2]) < 50, "a click beside the board to clear the selection", 30)


def right_click_menu(x, y, what):
    """A right-click: the menu's window once it is drawn, or None (a failure said)."""
    before = popups()
    click(x, y, button=3)
    try:
        menu = wait_for(lambda: [w for w in popups() - before if road.window_box(w)[3] > 20], what, 20)[-1]
    except TimeoutError:
        fail(what + " did not open")
        return None
    wait_still(road.window_region(menu), what)
    return menu


def close_menu(menu, what, letter="Escape"):
    key(letter)
    try:
        wait_for(lambda: menu not in popups(), what + " to close", 10)
        return True
    except TimeoutError:
        return False


def menu_height(menu):
    return road.window_box(menu)[3]


def node_editing_menus():
    """With nothing selected the right-click menu's Node editing takes no key (it is greyed): a
    second right-click shows the select tool's long menu again. The letter selected, Node editing;
    a right-click beside it shows the short menu that leaves, and after it the long menu is back."""
    menu = right_click_menu(*BESIDE_THE_LETTER, "the right-click menu with nothing selected")
    if not menu:
        return
    shot("3_menu_nothing_selected", grab()[2])
    full = menu_height(menu)
    # A greyed item takes no key: the menu stays open, and Escape closes it.
    key("n")
    if not close_menu(menu, "the menu after N"):
        fail("the right-click menu stayed open after Escape")
    menu = right_click_menu(*BESIDE_THE_LETTER, "the right-click menu again")
    if not menu:
        return
    if menu_height(menu) != full:
        shot("4_after_n")
        fail("N in the menu with nothing selected started node editing (see real_changes_4_after_n.png)")
    close_menu(menu, "the menu")

    rows = wait_still(SCREEN, "the drawing with nothing selected")
    box = find_colour_box(rows, (255, 0, 0), VIEW_REGION, 40)  # the letter's layer is red
    if not box:
        fail("the letter is not in view")
        return
    stem = (box[0], (box[1] + box[3]) // 2)
    click(*stem)
    wait_for(lambda: selected(grab()[2]) > 50, "a click on the letter's stem to select it", 30)
    menu = right_click_menu(*stem, "the letter's menu")
    if not menu or not close_menu(menu, "the letter's menu on Node editing", "n"):
        fail("Node editing was not taken from the letter's menu")
        return
    wait_still(SCREEN, "node editing")
    menu = right_click_menu(*BESIDE_THE_LETTER, "the menu beside the letter in node editing")
    if not menu:
        fail("node editing shows no menu beside the vector: no way out by a menu")
        return
    shot("5_leave_node_editing", grab()[2])
    if menu_height(menu) >= full / 4:
        fail("beside the vector node editing shows a menu of %d pixels, not its one item" % menu_height(menu))
    if not close_menu(menu, "the node editing menu on Leave node editing", "n"):
        fail("Leave node editing took no key")
        key("Escape")
        return
    menu = right_click_menu(*BESIDE_THE_LETTER, "the right-click menu after node editing")
    if menu and menu_height(menu) != full:
        fail("Leave node editing did not return to the select tool's menu")
    if menu:
        close_menu(menu, "the menu")


def question_on_close():
    """File > Close: the message box that came up, or "closed" once the main window's title says
    the job closed without one."""
    main = wait_window("^sign - " + TITLE + "$")
    before = popups()
    menu_item("f", "File", "c")

    def outcome():
        boxes = road.named_windows(before)
        if boxes:
            return boxes[-1]
        return "closed" if xdo("getwindowname", main, check=False) == TITLE else None
    return wait_for(outcome, "File > Close to ask or to close the job", 30)


def saved_then_undone(work):
    """Ctrl+A, H flips the drawing; Save as; Ctrl+Z takes the flip back: File > Close asks
    "Save changes?" (Cancel keeps the job). Edit > Redo brings the saved flip back: File > Close
    closes without a question."""
    job = os.path.join(work, "sign.tsk")
    click(*EMPTY_SPOT)
    key("ctrl+a")
    wait_for(lambda: selected(grab()[2]) > 500, "Ctrl+A to select the drawing", 30)
    plain = wait_still(SCREEN, "the selected drawing")
    key("h")
    flipped = road.outcome(VIEW, "H to flip the drawing", plain)
    shot("6_flipped", flipped)
    menu_item("f", "File", "a")
    road.choose_file("Save the job as", job)
    road.wait_file(job, "Save as")
    wait_window("^sign - " + TITLE + "$", 20)
    road.to_main_window()
    saved = wait_still(SCREEN, "the saved job")
    key("ctrl+z")
    shot("7_undone", road.outcome(VIEW, "Ctrl+Z to take the flip back", saved))
    answer = question_on_close()
    if answer == "closed":
        fail("File > Close after Save and Ctrl+Z closed the job without asking to save the change")
        return
    shot("8_save_question", wait_still(road.window_region(answer), "the save question"))
    step("File > Close asked: %s" % xdo("getwindowname", answer, check=False))
    road.wait_active(answer, "the save question")
    key("Escape")
    wait_for(lambda: answer not in popups(), "Cancel to close the question", 20)
    if not windows("^sign - " + TITLE + "$"):
        fail("Cancel of the save question did not keep the job open")
        return
    road.to_main_window()
    undone = wait_still(SCREEN, "the job kept open")
    menu_item("e", "Edit", "r")
    road.outcome(VIEW, "Edit > Redo to flip the drawing again", undone)
    answer = question_on_close()
    if answer != "closed":
        shot("9_asked_at_the_saved_step", grab()[2])
        fail("File > Close back at the saved step asked to save (see real_changes_9_asked_at_the_saved_step.png)")
        road.wait_active(answer, "the save question")
        key("n")
        wait_for(lambda: not windows("^sign - " + TITLE + "$"), "No to close the job", 20)


def main():
    def steps(home, work):
        road.wait_main_window()
        # The menu bar takes its keys once a menu was opened by a click, as on the road.
        menu = road.open_menu("f", "File", by_click=(19, 31))
        if menu:
            road.close_menu(menu, "File")
        units_there_and_back()
        import_drawing(road.DRAWING)
        node_editing_menus()
        saved_then_undone(work)

    road.drive("zentu-real-changes-", steps)
    print("the real-input changes walk passed")


if __name__ == "__main__":
    main()
