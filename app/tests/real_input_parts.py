#!/usr/bin/python3
# A job's 3D view as a person uses it, through real input only (the road's driver: the built
# program on a display of its own with openbox, xdotool's clicks and keys, screenshots): the
# simulated material made a component, a double-click on it in the 3D view selects it on the
# drawing and one off the model clears the selection, leaving the component and nothing to paste;
# the wrapped display shows its cylinder with the material hidden or shown, and the question to
# leave it, answered Yes, shows the material flat again.
#   real_input_parts.py PROGRAM SCREENSHOT_DIR
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_input_road as road  # noqa: E402  (the driver's helpers)

road.PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
road.SHOTS = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else "/tmp"

from real_input_road import click, fail, key, step, wait_for, wait_still, xdo  # noqa: E402

# Places in the maximised 1280 x 1024 window of a new 600 x 400 mm job.
VIEW = road.VIEW                            # the client area both views fill
COMPONENT_FROM_SIMULATION = (102, 657)      # the drawing toolbox's icon in its component group
WRAPPED_X = (1248, 377)                     # "X wrapped round Y": the toolpath pane's icon in its view group
FLAT_VIEW = (1219, 377)                     # "Flat view", the icon before it
BOARD_CENTRE = (487, 550)                   # the board's middle, in either view
OFF_THE_BOARD = (700, 180)                  # the 3D view's background above the board
PASTE_ICON = (411, 50, 431, 70)             # the Paste icon of the file toolbar
SELECTION_STATUS = (900, 1006, 1275, 1022)  # the status bar's part that names the selection's size
DOUBLE_CLICK = 80                           # ms between the two clicks of a double-click


def rows():
    return road.grab()[2]


def shot(name, picture=None):
    return road.screenshot("parts_" + name, picture)[2]


def view_still(what):
    return wait_still(VIEW, what)


def swap_view(key_name, before, what):
    """F2 or F3: the screen once the other view has come forward over the client area."""
    key(key_name)
    return road.wait_drawn(VIEW, what, before, 100)


def board_white(screen):
    """The 2D view's board is white at its middle: no component picture lies there."""
    return len(road.pixels(screen, (BOARD_CENTRE[0], BOARD_CENTRE[1], BOARD_CENTRE[0] + 1, BOARD_CENTRE[1] + 1),
                           lambda r, g, b: min(r, g, b) > 245)) > 0


def paste_enabled(screen):
    """The toolbar's Paste icon in its enabled colours (disabled, it is drawn pale)."""
    return len(road.pixels(screen, PASTE_ICON, lambda r, g, b: r + g + b < 450)) > 20


def double_click(x, y):
    xdo("mousemove", "--sync", x, y)
    time.sleep(road.POINTER_REST)
    xdo("click", "--repeat", 2, "--delay", DOUBLE_CLICK, 1)


def new_job():
    """File > New job: millimetres, 600 x 400 x 18 typed key by key, OK. File > New job from the
    keyboard, Alt+F being the first key of the run: a menu opened by a click takes arrows and
    Return but not the underlined letters."""
    road.new_job(("600", "400", "18"), shot)
    road.check_new_job_material()


def selection_marks(screen):
    """The drawing's pixels in the selection's colour (the dotted outline of what is selected)."""
    return road.selection_marks(screen, VIEW)


def status_size_text(screen):
    """The dark pixels of the status bar's right part, where the selection's size is shown."""
    return len(road.pixels(screen, SELECTION_STATUS, lambda r, g, b: r + g + b < 250))


def selection(test, what, failure, shot_name):
    """The drawing once its selection marks pass the test, drawn; None (a failure said, a picture
    taken) when that does not happen in time."""
    try:
        wait_for(lambda: test(selection_marks(rows())), what, 20)
    except TimeoutError:
        shot(shot_name)
        fail(failure)
        return None
    return view_still(what)


def component_selected_from_3d():
    """The simulated material made a component; double-clicked in the 3D view it shows selected
    on the drawing, and a double-click off the model clears the selection."""
    road.to_main_window()
    before = view_still("the new job")
    click(*COMPONENT_FROM_SIMULATION)
    try:
        road.wait_change(before, VIEW, "the component from the simulation to show on the drawing", 2000, 30,
                         road.changed)
    except TimeoutError as error:
        shot("2_no_component")
        fail(str(error))
        return
    click(*road.EMPTY_SPOT)
    unselected = selection(lambda marks: marks < 20, "the drawing without a selection",
                           "a click beside the board left the new component selected", "2_still_selected")
    if unselected is None:
        return
    shot("2_component_unselected", unselected)

    shot("3_3d_view", swap_view("F3", unselected, "the 3D view"))
    double_click(*BOARD_CENTRE)
    shot("3_3d_double_clicked", view_still("the double-clicked 3D view"))
    key("F2")
    picked = selection(lambda marks: marks > 400, "the component double-clicked in the 3D view to show selected",
                       "a double-click on the component in the 3D view did not select it on the drawing",
                       "4_not_selected_from_3d")
    if picked is None:
        return
    shot("4_selected_from_3d", picked)
    marks, size_text = selection_marks(picked), status_size_text(picked)
    if size_text < status_size_text(unselected) + 30:
        fail("the status bar does not show the size of the component selected from the 3D view")

    swap_view("F3", picked, "the 3D view, again")
    double_click(*OFF_THE_BOARD)
    key("F2")
    cleared = selection(lambda marks: marks < 20, "a double-click off the model to clear the selection",
                        "a double-click off the model in the 3D view left the component selected",
                        "5_not_cleared_from_3d")
    if cleared is None:
        return
    shot("5_cleared_from_3d", cleared)
    step("selection marks: %d selected, %d cleared; status bar's size text %d pixels, then %d"
         % (marks, selection_marks(cleared), size_text, status_size_text(cleared)))
    if status_size_text(cleared) > status_size_text(unselected) + 30:
        fail("the status bar still shows a selection's size after the double-click off the model")
    # Only deselected: the component stays on the drawing, and nothing was copied to paste.
    if board_white(cleared):
        fail("the double-click off the model took the component off the drawing")
    if paste_enabled(cleared):
        fail("the toolbar's Paste icon is enabled with nothing copied")


def grey(screen):
    """The 3D view's pixels of the wrapped material's grey cylinder."""
    return road.pixels(screen, VIEW, lambda r, g, b: abs(r - g) < 8 and abs(g - b) < 8 and 150 < r < 235)


def grey_cylinder(screen):
    return len(grey(screen))


def cylinder_shown(flat, test, what, failure, shot_name):
    """The 3D view once its grey cylinder, against the flat picture's, passes the test, drawn; None
    (a failure said, a picture taken) when that does not happen in time."""
    base = grey_cylinder(flat)
    try:
        wait_for(lambda: test(grey_cylinder(rows()) - base), what, 30)
    except TimeoutError:
        shot(shot_name)
        fail(failure)
        return None
    return view_still(what)


def wrap(flat, failure, shot_name):
    """"X wrapped round Y" clicked: the 3D view once it shows the cylinder."""
    click(*WRAPPED_X)
    xdo("mousemove", 1100, 700)  # away from the icon and its tooltip
    return cylinder_shown(flat, lambda more: more > 3000, "the cylinder of the wrapped display", failure, shot_name)


def ask_to_leave(answer, failure, shot_name, question_shot=None):
    """Toolpaths > Profile while the job is shown wrapped asks to leave the wrapped display: the
    question answered by its key (Alt+Y or Alt+N). False (a failure said) when it was not asked
    or not answered."""
    before = road.popups()
    road.menu_item("t", "Toolpaths", "r")
    try:
        question = wait_for(lambda: road.named_windows(before), "the question to leave the wrapped display", 20)[-1]
    except TimeoutError:
        shot(shot_name)
        fail(failure)
        return False
    if question_shot:
        shot(question_shot, wait_still(road.window_region(question), "the question"))
    road.wait_active(question, "the question")
    key(answer)
    try:
        wait_for(lambda: question not in road.windows(".*"), "the question to close", 20)
    except TimeoutError:
        fail("%s did not answer the question to leave the wrapped display" % answer.title())
        return False
    return True


def wrapped_with_the_material_hidden():
    """A new job hides its material and shows the simulated block, which is never wrapped: "X
    wrapped round Y" shows the cylinder all the same, along Y, and Toolpaths > Profile asks to
    leave the wrapped display; No keeps it, "Flat view" takes the cylinder away again and leaves
    the material hidden."""
    road.to_main_window()
    before = view_still("the drawing")
    road.menu_item("v", "View", "t")  # the toolpath pane with its view icons
    road.wait_drawn(road.PANE, "the toolpath pane", before)
    hidden = swap_view("F3", view_still("the drawing beside the toolpath pane"), "the 3D view")
    shot("6_hidden_flat", hidden)
    wrapped = wrap(hidden, "with the material hidden, X wrapped round Y showed no cylinder", "6_hidden_not_wrapped")
    if wrapped is None:
        return
    shot("6_hidden_wrapped", wrapped)
    cylinder = road.bounds(grey(wrapped)) if grey_cylinder(wrapped) else None
    if cylinder and cylinder[2] - cylinder[0] > cylinder[3] - cylinder[1]:
        fail("the cylinder of X wrapped round Y lies across the view (%s), not along Y" % (cylinder,))

    if not ask_to_leave("alt+n", "Toolpaths > Profile asked nothing while the job was shown wrapped",
                        "6_hidden_no_question"):
        return
    if grey_cylinder(view_still("the wrapped display")) < grey_cylinder(hidden) + 3000:
        fail("No to leaving the wrapped display took the cylinder away")
    click(*FLAT_VIEW)
    xdo("mousemove", 1100, 700)
    flat = cylinder_shown(hidden, lambda more: more < 500, "the cylinder to go",
                          "Flat view left the cylinder of the wrapped display", "6_hidden_still_wrapped")
    if flat is None:
        return
    shot("6_hidden_flat_again", flat)
    if road.changed(hidden, flat, VIEW) > road.changed(hidden, wrapped, VIEW) // 5:
        fail("after Flat view the 3D view differs from before the wrap: the hidden material came back")


def leaving_the_wrapped_display():
    """With the material shown, X wrapped round Y shows it as a cylinder; Toolpaths > Profile
    asks to leave the wrapped display, and Yes shows the material flat again."""
    road.to_main_window()
    before = view_still("the 3D view")
    # View > 3D view display > Material: the material block itself in the scene.
    if not road.menu_item("v", "View", "y", "m"):
        return
    flat = road.wait_drawn(VIEW, "the 3D view with the material", before)
    shot("6_flat", flat)
    wrapped = wrap(flat, "X wrapped round Y did not show the material as a cylinder", "7_not_wrapped")
    if wrapped is None:
        return
    shot("7_wrapped", wrapped)

    if not ask_to_leave("alt+y", "Toolpaths > Profile asked nothing while the material was shown wrapped",
                        "8_no_question", "8_question"):
        return
    again = cylinder_shown(flat, lambda more: more < 500, "the cylinder to go after Yes",
                           "after Yes to leave the wrapped display the 3D view still shows the cylinder",
                           "9_still_wrapped")
    if again is None:
        return
    shot("9_flat_again", again)
    apart, off = road.changed(flat, wrapped, VIEW), road.changed(flat, again, VIEW)
    step("cylinder pixels: flat %d, wrapped %d, after Yes %d; flat and wrapped differ at %d pixels, "
         "flat before and after at %d" % (grey_cylinder(flat), grey_cylinder(wrapped), grey_cylinder(again), apart, off))
    if off > apart // 5:
        fail("after Yes the 3D view differs from the flat material at %d pixels (wrapped: %d)" % (off, apart))


def parts(home, work):
    try:
        road.wait_main_window()
        new_job()
        component_selected_from_3d()
        wrapped_with_the_material_hidden()
        leaving_the_wrapped_display()
    except TimeoutError as error:
        shot("timed_out")
        fail(str(error))


if __name__ == "__main__":
    road.drive("zentu-real-parts-", parts)
    print("the real-input parts passed")
