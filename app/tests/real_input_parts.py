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

from real_input_road import click, fail, key, settle, step, type_slowly, wait_for, xdo  # noqa: E402

# Places in the maximised 1280 x 1024 window of a new 600 x 400 mm job.
VIEW = (40, 110, 935, 995)                  # the client area both views fill
COMPONENT_FROM_SIMULATION = (102, 629)      # the drawing toolbox's icon in its component group
WRAPPED_X = (1248, 377)                     # "X wrapped round Y": the toolpath pane's icon in its view group
FLAT_VIEW = (1219, 377)                     # "Flat view", the icon before it
BOARD_CENTRE = (487, 550)                   # the board's middle, in either view
OFF_THE_BOARD = (700, 180)                  # the 3D view's background above the board
PASTE_ICON = (411, 50, 431, 70)             # the Paste icon of the file toolbar
SELECTION_STATUS = (900, 1006, 1275, 1022)  # the status bar's part that names the selection's size


def rows():
    return road.grab()[2]


def shot(name):
    return road.screenshot("parts_" + name)[2]


def wait_change(before, region, least, what, limit=30):
    """The screen once at least `least` pixels of the region differ from before, or None (a
    failure) when that does not happen in time."""
    try:
        return wait_for(lambda: (lambda r: r if road.changed(before, r, region) >= least else None)(rows()),
                        what, limit)
    except TimeoutError:
        fail(what + " did not happen")
        return None


def wait_still(region, what, limit=30):
    """The screen once the region has stopped changing (two grabs half a second apart agree)."""
    last = rows()

    def still():
        nonlocal last
        time.sleep(0.5)
        now = rows()
        same = road.changed(last, now, region) == 0
        last = now
        return now if same else None
    try:
        return wait_for(still, what + " to settle", limit)
    except TimeoutError:
        fail(what + " kept changing")
        return last


def board_white(screen):
    """The 2D view's board is white at its middle: no component picture lies there."""
    return len(road.pixels(screen, (BOARD_CENTRE[0], BOARD_CENTRE[1], BOARD_CENTRE[0] + 1, BOARD_CENTRE[1] + 1),
                           lambda r, g, b: min(r, g, b) > 245)) > 0


def paste_enabled(screen):
    """The toolbar's Paste icon in its enabled colours (disabled, it is drawn pale)."""
    return len(road.pixels(screen, PASTE_ICON, lambda r, g, b: r + g + b < 450)) > 20


def double_click(x, y):
    xdo("mousemove", "--sync", x, y)
    settle(0.2)
    xdo("click", "--repeat", 2, "--delay", 80, 1)


def new_job():
    """File > New job: millimetres, 600 x 400 x 18 typed key by key, OK."""
    # File > New job from the keyboard, Alt+F being the first key of the run. (A menu opened by
    # a click takes arrows and Return but not the underlined letters.)
    road.menu_item("f", "File", "n")
    wait_for(lambda: road.windows("^Untitled job - " + road.TITLE + "$"), "the new job", 30)
    settle(2.5)
    click(*road.JOB_MM)
    click(*road.JOB_WIDTH)
    key("ctrl+a")
    type_slowly("600")
    key("Tab", "ctrl+a")
    type_slowly("400")
    key("Tab", "ctrl+a")
    type_slowly("18")
    settle(0.8)
    shot("1_job_typed")
    click(*road.JOB_OK)
    settle(2.5)
    shot("1_new_job")
    road.check_new_job_material()


def selection_marks(screen):
    """The drawing's pixels in the selection's colour (the dotted outline of what is selected)."""
    return len(road.pixels(screen, VIEW, lambda r, g, b: r > 200 and g < 90 and b > 200))


def status_size_text(screen):
    """The dark pixels of the status bar's right part, where the selection's size is shown."""
    return len(road.pixels(screen, SELECTION_STATUS, lambda r, g, b: r + g + b < 250))


def component_selected_from_3d():
    """The simulated material made a component; double-clicked in the 3D view it shows selected
    on the drawing, and a double-click off the model clears the selection."""
    road.activate(road.wait_window(road.TITLE + "$"))
    before = rows()
    click(*COMPONENT_FROM_SIMULATION)
    if wait_change(before, VIEW, 2000, "the component from the simulation to show on the drawing") is None:
        shot("2_no_component")
        return
    click(*road.EMPTY_SPOT)
    try:
        unselected = wait_for(lambda: (lambda r: r if selection_marks(r) < 20 else None)(rows()),
                              "the drawing without a selection", 20)
    except TimeoutError:
        fail("a click beside the board left the new component selected")
        return
    shot("2_component_unselected")

    key("F3")
    if wait_change(unselected, VIEW, 20000, "the 3D view to come forward") is None:
        return
    wait_still(VIEW, "the 3D view")
    shot("3_3d_view")
    double_click(*BOARD_CENTRE)
    settle(0.5)
    shot("3_3d_double_clicked")
    key("F2")
    try:
        picked = wait_for(lambda: (lambda r: r if selection_marks(r) > 400 else None)(rows()),
                          "the component double-clicked in the 3D view to show selected", 20)
    except TimeoutError:
        shot("4_not_selected_from_3d")
        fail("a double-click on the component in the 3D view did not select it on the drawing")
        return
    picked = wait_still(VIEW, "the selected component")
    shot("4_selected_from_3d")
    marks, size_text = selection_marks(picked), status_size_text(picked)
    if size_text < status_size_text(unselected) + 30:
        fail("the status bar does not show the size of the component selected from the 3D view")

    key("F3")
    wait_change(picked, VIEW, 20000, "the 3D view to come forward again")
    wait_still(VIEW, "the 3D view")
    double_click(*OFF_THE_BOARD)
    settle(0.5)
    key("F2")
    try:
        cleared = wait_for(lambda: (lambda r: r if selection_marks(r) < 20 else None)(rows()),
                           "a double-click off the model to clear the selection", 20)
    except TimeoutError:
        shot("5_not_cleared_from_3d")
        fail("a double-click off the model in the 3D view left the component selected")
        return
    cleared = wait_still(VIEW, "the drawing")
    shot("5_cleared_from_3d")
    step("selection marks: %d selected, %d cleared; status bar's size text %d pixels, then %d"
         % (marks, selection_marks(cleared), size_text, status_size_text(cleared)))
    if status_size_text(cleared) > status_size_text(unselected) + 30:
        fail("the status bar still shows a selection's size after the double-click off the model")
    # Only deselected: the component stays on the drawing, and nothing was copied to paste.
    if board_white(cleared):
        fail("the double-click off the model took the component off the drawing")
    if paste_enabled(cleared):
        fail("the toolbar's Paste icon is enabled with nothing copied")


def grey_cylinder(screen):
    """The 3D view's pixels of the wrapped material's grey cylinder."""
    return len(road.pixels(screen, VIEW, lambda r, g, b: abs(r - g) < 8 and abs(g - b) < 8 and 150 < r < 235))


def wrapped_with_the_material_hidden():
    """A new job hides its material and shows the simulated block, which is never wrapped: "X
    wrapped round Y" shows the cylinder all the same, along Y, and Toolpaths > Profile asks to
    leave the wrapped display; No keeps it, "Flat view" takes the cylinder away again and leaves
    the material hidden."""
    road.activate(road.wait_window(road.TITLE + "$"))
    road.menu_item("v", "View", "t")  # the toolpath pane with its view icons
    key("F3")
    hidden = wait_still(VIEW, "the 3D view")
    shot("6_hidden_flat")
    click(*WRAPPED_X)
    xdo("mousemove", 1100, 700)  # away from the icon and its tooltip
    try:
        wrapped = wait_for(lambda: (lambda r: r if grey_cylinder(r) > grey_cylinder(hidden) + 3000 else None)(rows()),
                           "the cylinder of the wrapped display", 30)
    except TimeoutError:
        shot("6_hidden_not_wrapped")
        fail("with the material hidden, X wrapped round Y showed no cylinder")
        return
    wrapped = wait_still(VIEW, "the wrapped display")
    shot("6_hidden_wrapped")
    grey = road.pixels(wrapped, VIEW, lambda r, g, b: abs(r - g) < 8 and abs(g - b) < 8 and 150 < r < 235)
    cylinder = road.bounds(grey) if grey else None
    if cylinder and cylinder[2] - cylinder[0] > cylinder[3] - cylinder[1]:
        fail("the cylinder of X wrapped round Y lies across the view (%s), not along Y" % (cylinder,))

    before = road.popups()
    road.menu_item("t", "Toolpaths", "r")
    try:
        question = wait_for(lambda: [w for w in road.popups() - before if xdo("getwindowname", w, check=False)],
                            "the question to leave the wrapped display", 20)
    except TimeoutError:
        shot("6_hidden_no_question")
        fail("Toolpaths > Profile asked nothing while the job was shown wrapped")
        return
    road.activate(question[-1])
    key("alt+n")
    try:
        wait_for(lambda: question[-1] not in road.windows(".*"), "the question to close", 20)
    except TimeoutError:
        fail("Alt+N did not answer the question to leave the wrapped display")
        return
    if grey_cylinder(wait_still(VIEW, "the wrapped display")) < grey_cylinder(hidden) + 3000:
        fail("No to leaving the wrapped display took the cylinder away")
    click(*FLAT_VIEW)
    xdo("mousemove", 1100, 700)
    try:
        wait_for(lambda: grey_cylinder(rows()) < grey_cylinder(hidden) + 500, "the cylinder to go", 30)
    except TimeoutError:
        shot("6_hidden_still_wrapped")
        fail("Flat view left the cylinder of the wrapped display")
        return
    flat = wait_still(VIEW, "the flat display")
    shot("6_hidden_flat_again")
    if road.changed(hidden, flat, VIEW) > road.changed(hidden, wrapped, VIEW) // 5:
        fail("after Flat view the 3D view differs from before the wrap: the hidden material came back")


def leaving_the_wrapped_display():
    """With the material shown, X wrapped round Y shows it as a cylinder; Toolpaths > Profile
    asks to leave the wrapped display, and Yes shows the material flat again."""
    road.activate(road.wait_window(road.TITLE + "$"))
    wait_still(VIEW, "the 3D view")
    # View > 3D view display > Material: the material block itself in the scene.
    if not road.open_menu("v", "View"):
        return
    settle(0.3)
    key("y")
    settle(0.5)
    key("m")
    flat = wait_still(VIEW, "the 3D view with the material")
    shot("6_flat")
    click(*WRAPPED_X)
    xdo("mousemove", 1100, 700)  # away from the icon and its tooltip
    try:
        wrapped = wait_for(lambda: (lambda r: r if grey_cylinder(r) > grey_cylinder(flat) + 3000 else None)(rows()),
                           "the material to show wrapped as a cylinder", 30)
    except TimeoutError:
        shot("7_not_wrapped")
        fail("X wrapped round Y did not show the material as a cylinder")
        return
    wrapped = wait_still(VIEW, "the wrapped material")
    shot("7_wrapped")

    before = road.popups()
    road.menu_item("t", "Toolpaths", "r")
    try:
        question = wait_for(lambda: [w for w in road.popups() - before if xdo("getwindowname", w, check=False)],
                            "the question to leave the wrapped display", 20)
    except TimeoutError:
        shot("8_no_question")
        fail("Toolpaths > Profile asked nothing while the material was shown wrapped")
        return
    settle(0.5)
    shot("8_question")
    road.activate(question[-1])
    key("alt+y")
    try:
        wait_for(lambda: question[-1] not in road.windows(".*"), "the question to close", 20)
    except TimeoutError:
        fail("Alt+Y did not answer the question to leave the wrapped display")
        return
    try:
        again = wait_for(lambda: (lambda r: r if grey_cylinder(r) < grey_cylinder(flat) + 500 else None)(rows()),
                         "the cylinder to go after Yes", 30)
    except TimeoutError:
        shot("9_still_wrapped")
        fail("after Yes to leave the wrapped display the 3D view still shows the cylinder")
        return
    again = wait_still(VIEW, "the flat material")
    shot("9_flat_again")
    apart, off = road.changed(flat, wrapped, VIEW), road.changed(flat, again, VIEW)
    step("cylinder pixels: flat %d, wrapped %d, after Yes %d; flat and wrapped differ at %d pixels, "
         "flat before and after at %d" % (grey_cylinder(flat), grey_cylinder(wrapped), grey_cylinder(again), apart, off))
    if off > apart // 5:
        fail("after Yes the 3D view differs from the flat material at %d pixels (wrapped: %d)" % (off, apart))


def parts(home, work):
    main_window = road.wait_window("^" + road.TITLE + "$")
    road.activate(main_window)
    settle(1.5)
    new_job()
    component_selected_from_3d()
    wrapped_with_the_material_hidden()
    leaving_the_wrapped_display()


if __name__ == "__main__":
    road.drive("zentu-real-parts-", parts)
    print("the real-input parts passed")
