#!/usr/bin/python3
# Faults a new user met, walked again as a person does it: the built program on a display of its
# own with openbox, driven only by xdotool's clicks and keys, checked by the files it writes, its
# window title and its screenshots. The display, the windows, the keys and the pictures are the
# first-job road's (real_input_road.py).
#   real_input_faults.py PROGRAM DRAWING SCREENSHOT_DIR
import os
import shutil
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_input_road as road  # noqa: E402  (the road reads the same arguments)

from real_input_road import (LEFT_PANE, SCREEN, VIEW, click, fail, find_colour_box, grab, key,  # noqa: E402
                             menu_item, popups, step, type_slowly, wait_active, wait_for, wait_file,
                             wait_still, wait_window, windows, xdo)

TITLE = road.TITLE
VIEW_REGION = (70, 130, 990, 980)


def selected(rows):
    """The view's pixels in the colour of selected vectors."""
    return road.selection_marks(rows, VIEW_REGION)


def shot(name, rows=None):
    # Named apart from the road's pictures.
    return road.screenshot("faults_" + name, rows)


def new_job():
    """File > New job, millimetres, 600 x 400 x 18 typed key by key, OK (as the first-job road
    does). File > New job from the keyboard, Alt+F being the first key of the run: a menu opened
    by a click takes arrows and Return but not the underlined letters."""
    road.new_job(("600", "400", "18"), shot)


# Where the text form is opened and used, in the maximised window with the drawing pane shown:
# the drawing toolbox's text icon, the form's text field and its Apply.
TEXT_ICON = (158, 339)
TEXT_FIELD = (101, 224)
TEXT_APPLY = (70, 570)


def first_text():
    """The text form's first Apply in a new job makes text, without a message."""
    job = wait_still(SCREEN, "the new job")
    click(*TEXT_ICON)
    shot("2_text_form", road.wait_drawn(LEFT_PANE, "the text form", before=job))
    click(*TEXT_FIELD)
    type_slowly("Zentu")
    typed = wait_still(SCREEN, "the typed text")
    before = popups()
    click(*TEXT_APPLY)
    # A message box is a new window of ours with a name; the text lies on the board: dark outlines
    # where the board was plain.
    try:
        wait_for(lambda: road.named_windows(before) or road.rows_differ(typed, grab()[2], VIEW),
                 "the text on the board or a message", 30)
    except TimeoutError:
        fail("the text form's first Apply put nothing on the board")
    shot("3_text_applied", wait_still(SCREEN, "the applied text"))
    boxes = road.named_windows(before)
    if boxes:
        fail("the text form's first Apply showed a message: " +
             repr([xdo("getwindowname", w, check=False) for w in boxes]))
        wait_active(boxes[-1], "the message")
        key("Return")
    key("Escape")


# The circle form in the drawing pane (its layout's places moved as the text form's are): the
# radius field, Create, and the status bar's message field.
CIRCLE_X, CIRCLE_Y = (102, 213), (102, 245)
CIRCLE_RADIUS = (102, 386)
CIRCLE_CREATE = (70, 430)
STATUS_BAR = (0, 996, 700, 1020)
BOARD = (300, 140, 1200, 960)  # the view right of the pane, where a circle would show
REFUSED = (255, 214, 214)  # the ground of a field that refuses its text


def circle_says_why_a_number_is_refused():
    """Draw > Circle; letters and then 99999999999 typed as the radius: the field turns pale red,
    the status bar says why, and Create makes nothing. 10/2= works the radius out to 5, the field
    takes it, and Create draws the circle."""
    road.to_main_window()
    before = grab()[2]
    if not road.menu_item("d", "Draw", "c"):
        return
    road.wait_drawn(LEFT_PANE, "the circle form", before=before)
    field = (CIRCLE_RADIUS[0] - 50, CIRCLE_RADIUS[1] - 14, CIRCLE_RADIUS[0] + 50, CIRCLE_RADIUS[1] + 14)
    for typed, name in (("abc", "letters"), ("99999999999", "too_large")):
        shown = grab()[2]
        click(*CIRCLE_RADIUS)
        key("ctrl+a")
        type_slowly(typed)
        rows = road.wait_drawn(STATUS_BAR, "the reason in the status bar", before=shown)
        shot("5_circle_" + name, rows)
        if not find_colour_box(rows, REFUSED, field):
            fail("the circle form's radius field does not show that it refuses %r" % typed)
        # The pointer off the field, so its tooltip (the reason again) leaves Create clear.
        xdo("mousemove", 120, 700)
        board = wait_still(SCREEN, "the form with the refused radius")
        click(*CIRCLE_CREATE)
        after = wait_still(SCREEN, "the board after Create")
        if road.rows_differ(board, after, BOARD):
            fail("Create made something of the radius %r" % typed)
    for place in (CIRCLE_X, CIRCLE_Y):
        click(*place)
        key("ctrl+a")
        type_slowly("100")
    shown = grab()[2]
    click(*CIRCLE_RADIUS)
    key("ctrl+a")
    type_slowly("10/2=")
    rows = road.wait_drawn(field, "the worked-out radius", before=shown)
    if find_colour_box(rows, REFUSED, field):
        fail("the circle form's radius field still refuses 10/2= worked out")
    xdo("mousemove", 120, 700)
    board = wait_still(SCREEN, "the form with radius 5")
    click(*CIRCLE_CREATE)
    try:
        rows = road.wait_drawn(BOARD, "the circle on the board", before=board)
        shot("6_circle_created", rows)
    except TimeoutError:
        fail("Create with radius 5 drew no circle")
    key("Escape")


def edit_menu_shows_its_shortcuts():
    """The Edit menu names the step to undo in full, with Ctrl+Z beside it."""
    road.to_main_window()
    menu = road.open_menu("e", "Edit")
    if not menu:
        return
    _, _, rows = shot("4_edit_menu", wait_still(SCREEN, "the Edit menu"))
    road.close_menu(menu, "Edit")
    # Opened from the keyboard, the menu's first item (Undo) is highlighted.
    highlighted_row_shows_shortcut(rows, (0, 38, 500, 120), "the Edit menu's Undo item")


def highlighted_row_shows_shortcut(rows, region, what):
    """The menu row highlighted in the region (the box of the highlight's colour) shows its label
    whole and, at its right, a shortcut: a wide gap between the label's letters and the key's."""
    highlight = (53, 132, 228)
    box = find_colour_box(rows, highlight, region, 8)
    if not box or box[2] - box[0] < 60:
        fail("%s is not seen highlighted" % what)
        return
    left, width = box[0], box[2] - box[0] + 1
    middle = (box[1] + box[3]) // 2  # the letters' band, clear of the highlight's rounded edges
    row = (box[0] + 3, middle - 6, box[2] - 2, middle + 7)
    back = highlight
    dark = road.pixels(rows, row, lambda r, g, b: abs(r - back[0]) + abs(g - back[1]) + abs(b - back[2]) > 150)
    if not dark:
        fail("%s shows no text" % what)
        return
    columns = sorted({x for x, _ in dark})
    gaps = [(b - a, a, b) for a, b in zip(columns, columns[1:])]
    widest = max(gaps) if gaps else (0, 0, 0)
    step("%s: menu %d px wide; its row's widest gap %d px at x %d..%d" % (what, width, *widest))
    if widest[0] < 20 or widest[2] < left + width // 2:
        fail("%s shows no shortcut at its right" % what)
    if columns[-1] > left + width - 6:
        fail("%s runs to the menu's edge: its label is cut" % what)


def context_menu_shows_its_shortcuts():
    """With the text tool's form still open, Ctrl+A in the drawing selects it; the right-click menu
    shows Ctrl+X beside Cut, its first item, as the Edit menu does."""
    road.to_main_window()
    click(*road.EMPTY_SPOT)  # the view takes the keys; nothing selected
    before = selected(grab()[2])
    key("ctrl+a")
    try:
        wait_for(lambda: selected(grab()[2]) > before, "Ctrl+A to select the drawing", 30)
    except TimeoutError:
        fail("Ctrl+A in the drawing selected nothing")
        return
    menus = popups()
    click(*road.EMPTY_SPOT, button=3)
    try:
        wait_for(lambda: popups() - menus, "the right-click menu", 30)
    except TimeoutError:
        fail("a right-click on the drawing showed no menu")
        return
    menu = popups() - menus
    x, y, w, h = max((road.geometry(m) for m in menu), key=lambda g: g[2] * g[3])
    key("Down")  # the first item, Cut, highlighted as a keyboard user would
    _, _, rows = shot("3_context_menu", wait_still(SCREEN, "the right-click menu"))
    key("Escape")
    road.wait_menu_closed(menu, "right-click")
    click(*road.EMPTY_SPOT)  # the selection cleared again for the steps after
    highlighted_row_shows_shortcut(rows, (x, y, x + w, y + h), "the right-click menu's Cut item")


def save_as_with_typed_extension(work):
    """Save As, "sign1.tsk" typed over the proposed name part: one extension on disk, in the
    title and in the recent list."""
    job = os.path.join(work, "sign1.tsk")
    road.to_main_window()
    menu_item("f", "File", "a")
    chooser = wait_window("Save the job as")
    wait_active(chooser, "the file chooser")
    region = road.window_region(chooser)
    shot("5_save_as_chooser", wait_still(region, "the file chooser"))
    # GTK proposes "Untitled job.tsk" with the name part selected: typing replaces only that.
    type_slowly(job)
    shot("5_save_as_typed", wait_still(region, "the typed name"))
    key("Return")
    wait_for(lambda: chooser not in windows("Save the job as"), "the file chooser to close")
    if wait_file(job, "Save As of a name typed with its extension"):
        if os.path.exists(job + ".tsk"):
            fail("Save As wrote sign1.tsk.tsk as well")
    if os.path.exists(job + ".tsk") and not os.path.exists(job):
        fail("Save As wrote sign1.tsk.tsk for the typed sign1.tsk")
    try:
        wait_window("^sign1 - " + TITLE + "$", 10)
    except TimeoutError:
        fail("the title does not name the saved job: " + repr(xdo("getwindowname", wait_window(TITLE), check=False)))
    recent = recent_jobs()
    if not recent or recent[0] != job:
        fail("the recent list does not start with the saved file: %s" % recent)
    shot("6_saved_as")
    return job


def recent_jobs():
    folder = os.path.join(road.env["XDG_CONFIG_HOME"], "Bramlex")
    found = {}
    for name in os.listdir(folder) if os.path.isdir(folder) else []:
        section = None
        for line in open(os.path.join(folder, name), encoding="utf-8", errors="replace"):
            line = line.strip()
            if line.startswith("["):
                section = line.strip("[]")
            elif section and "recent" in section.lower() and line.startswith("File") and "=" in line:
                k, v = line.split("=", 1)
                found[int(k[4:] or 0)] = v
    return [found[k] for k in sorted(found)]


def job_holds_text(path, text):
    """The saved job's streams hold a text block with the typed text (its UTF-16 letters)."""
    import olefile
    try:
        with olefile.OleFileIO(path) as job:
            data = b"".join(job.openstream(s).read() for s in job.listdir(streams=True))
    except (OSError, IOError) as error:
        fail("the saved job cannot be read as a compound file: %s" % error)
        return
    if b"txtBlock" not in data or text.encode("utf-16-le") not in data:
        fail("the saved job holds no text block with %r" % text)


def undo_right_after_import(drawing):
    """File > Import vectors, then at once Ctrl+Z: the drawing goes again, wherever the focus is."""
    road.to_main_window()
    menu_item("f", "File", "i")
    road.choose_file("Import vectors", drawing, select_name=False)
    try:
        wait_for(lambda: selected(grab()[2]) > 500, "the imported drawing, selected", 60)
    except TimeoutError:
        fail("the imported drawing is not shown")
        return
    shot("7_imported")
    xdo("key", "ctrl+z")
    try:
        wait_for(lambda: selected(grab()[2]) < 50, "Ctrl+Z to take the import back", 20)
    except TimeoutError:
        fail("Ctrl+Z right after the import did not take it back")
    shot("8_import_undone")


def layer_objects(path):
    """The objects of each layer of a saved job: each layer's record in the drawing stream holds
    its version (4), its GUID, its name and, after its colour and switches, its object count."""
    import olefile
    import re
    import struct
    with olefile.OleFileIO(path) as job:
        data = job.openstream(["VectorData", "2dDataV2"]).read()
    counts = {}
    for found in re.finditer(rb"\x04\x00\x00\x00.{16}\xff\xfe\xff(.)", data, re.S):
        start = found.end()
        length = found.group(1)[0]
        try:
            name = data[start:start + 2 * length].decode("utf-16-le")
        except UnicodeDecodeError:
            continue
        if name.isprintable():
            counts[name] = struct.unpack_from("<i", data, start + 2 * length + 10)[0]
    return counts


def saved_objects(job, what):
    """Ctrl+S, then the objects of each layer of the job as written."""
    before = os.path.getmtime(job)
    road.to_main_window()
    key("ctrl+s")
    try:
        wait_for(lambda: os.path.getmtime(job) != before, "Ctrl+S to write " + what, 60)
    except TimeoutError:
        fail("Ctrl+S did not save the job " + what)
    return layer_objects(job)


def select_all_by_keys():
    """A click on an empty spot (the view takes the keys), Ctrl+A: whether the drawing shows
    selected."""
    click(*road.EMPTY_SPOT)
    key("ctrl+a")
    try:
        wait_for(lambda: selected(grab()[2]) > 500, "Ctrl+A to select the drawing", 30)
    except TimeoutError:
        fail("Ctrl+A in the drawing selected nothing")
        return False
    return True


def paste_makes_one_copy(drawing, job):
    """File > Import vectors, a click on an empty spot of the drawing, Ctrl+A, Ctrl+C, Ctrl+V: the
    saved job holds exactly twice the objects (no flipped copy beside the pasted one); Edit > Undo
    once leaves exactly the originals, each on its layer."""
    road.to_main_window()
    menu_item("f", "File", "i")
    road.choose_file("Import vectors", drawing, select_name=False)
    try:
        wait_for(lambda: selected(grab()[2]) > 500, "the imported drawing, selected", 60)
    except TimeoutError:
        fail("the imported drawing is not shown")
        return
    click(*road.EMPTY_SPOT)
    wait_for(lambda: selected(grab()[2]) < 50, "a click on an empty spot to clear the selection", 30)
    originals = saved_objects(job, "with the drawing")
    if not select_all_by_keys():
        return
    key("ctrl+c")
    key("ctrl+v")
    shot("10_pasted", wait_still(SCREEN, "the pasted copy"))
    pasted = saved_objects(job, "with the pasted copy")
    step("objects per layer: %s before the paste, %s after it" % (originals, pasted))
    if sum(originals.values()) == 0:
        fail("the saved job holds none of the imported objects")
    # The copies go onto the current layer (Shift+Ctrl+V would put them back onto their own).
    if sum(pasted.values()) != 2 * sum(originals.values()):
        fail("Ctrl+V did not add exactly one copy of each object: %s before, %s after" % (originals, pasted))
    menu_item("e", "Edit", "u")
    shot("11_paste_undone", wait_still(SCREEN, "the drawing after Edit > Undo"))
    undone = saved_objects(job, "after Edit > Undo")
    if undone != originals:
        fail("Edit > Undo after the paste did not leave exactly the originals: %s, not %s" % (undone, originals))


def flip_keys_make_one_copy(job):
    """Ctrl+A, then each flipped copy's key: the saved job holds each object twice (the original
    and its flipped copy); Edit > Undo leaves the originals. Ctrl+H and Ctrl+B (the key beside V,
    whose Ctrl pastes) flip about the selection's centre lines, with Shift about the material's."""
    originals = saved_objects(job, "before the flipped copies")
    for keys, name in (("ctrl+h", "12_flipped_copy_h"), ("ctrl+shift+h", "13_flipped_copy_h_material"),
                       ("ctrl+b", "14_flipped_copy_b"), ("ctrl+shift+b", "15_flipped_copy_b_material")):
        road.to_main_window()
        if not select_all_by_keys():
            return
        before = wait_still(SCREEN, "the selected drawing")
        key(keys)
        shot(name, road.outcome(VIEW, "the copy flipped by " + keys, before))
        flipped = saved_objects(job, "with the copy flipped by " + keys)
        step("objects per layer: %s before %s, %s after it" % (originals, keys, flipped))
        if sum(flipped.values()) != 2 * sum(originals.values()):
            fail("%s did not add exactly one flipped copy of each object: %s before, %s after"
                 % (keys, originals, flipped))
        menu_item("e", "Edit", "u")
        wait_still(SCREEN, "the drawing after Edit > Undo")
        undone = saved_objects(job, "after undoing " + keys)
        if undone != originals:
            fail("Edit > Undo after %s did not leave exactly the originals: %s, not %s" % (keys, undone, originals))


def menu_item_by_key(menu, letter, what, view_before):
    """The open right-click menu's item by its underlined letter: the menu closes and the view
    changes (a greyed item takes no key and leaves the menu open)."""
    key(letter)
    try:
        wait_for(lambda: not menu & popups(), "the menu to close on " + what, 10)
    except TimeoutError:
        fail("'%s' in the right-click menu did not take its key %s: greyed" % (what, letter.upper()))
        key("Escape")
        road.wait_menu_closed(menu, "right-click")
        return None
    try:
        return road.wait_drawn(VIEW, what, view_before)
    except TimeoutError:
        fail("'%s' changed nothing in the view" % what)
        return grab()[2]


def right_click_menu(x, y, name):
    """A right-click at a point of the screen: the menu's windows once it is up (its picture
    taken), or none."""
    before = popups()
    click(x, y, button=3)
    try:
        menu = wait_for(lambda: popups() - before, "the right-click menu", 30)
    except TimeoutError:
        fail("a right-click on the drawing showed no menu")
        return None
    shot(name, wait_still(SCREEN, "the right-click menu"))
    return menu


def node_editing_from_the_right_click_menu():
    """The letter's outline selected alone, right-click, Node editing (N): its nodes show; then
    inside node editing a right-click on the outline's stem (a span), Leave node editing (N): the
    nodes go, the outline still selected."""
    road.to_main_window()
    click(*road.EMPTY_SPOT)
    rows = wait_still(SCREEN, "the drawing with nothing selected")
    # The letter's layer is red: the left edge of its box is the stem.
    box = find_colour_box(rows, (255, 0, 0), VIEW_REGION, 40)
    if not box:
        fail("the letter is not in view")
        return
    stem = (box[0], (box[1] + box[3]) // 2)
    click(*stem)
    try:
        chosen = wait_for(lambda: (lambda rows: rows if selected(rows) > 50 else None)(grab()[2]),
                          "a click on the letter's stem to select its outline", 30)
    except TimeoutError:
        fail("a click on the letter's stem selected nothing")
        return
    chosen = wait_still(SCREEN, "the selected outline", last=chosen)
    menu = right_click_menu(*stem, "16_menu_one_vector")
    if not menu:
        return
    editing = menu_item_by_key(menu, "n", "Node editing", chosen)
    if editing is None:
        return
    shot("17_node_editing", editing)
    menu = right_click_menu(*stem, "18_span_menu")
    if not menu:
        return
    left = menu_item_by_key(menu, "n", "Leave node editing", editing)
    if left is not None:
        shot("19_node_editing_left", left)
    click(*road.EMPTY_SPOT)


def write_many_circles(path, count):
    """A drawing of many small circles in rows, inside the 600 x 400 job."""
    with open(path, "w") as out:
        out.write("0\nSECTION\n2\nENTITIES\n")
        for i in range(count):
            out.write("0\nCIRCLE\n8\nHoles\n10\n%d\n20\n%d\n30\n0\n40\n0.4\n" % (50 + i % 500, i // 500 * 2))
        out.write("0\nENDSEC\n0\nEOF\n")


def large_undo_shows_progress(drawing):
    """Ctrl+Z of a large import: the status bar's progress bar is seen filling while the objects
    go (that it is there before the first object goes is the document's own test; a picture of
    the screen takes too long here to time it)."""
    road.to_main_window()
    menu_item("f", "File", "i")
    road.choose_file("Import vectors", drawing, select_name=False)
    try:
        wait_for(lambda: (lambda rows: selected(rows) > 5000 and road.progress(rows) is None)(grab()[2]),
                 "the large drawing imported and selected", 240)
    except TimeoutError:
        fail("the large drawing is not shown")
        return
    shot("9_large_imported")
    xdo("key", "ctrl+z")
    pressed = time.time()
    seen = None
    while time.time() - pressed < 240:
        _, _, rows = grab()
        if seen is None and road.progress(rows) is not None:
            seen = time.time() - pressed
            shot("9_large_undo_progress")
        if selected(rows) < 50 and road.progress(rows) is None:
            break
    else:
        fail("the undo of the large import did not end")
        return
    shot("9_large_undone")
    step("undo of the large import: progress seen after %s s, done after %.1f s"
         % ("%.2f" % seen if seen is not None else "-", time.time() - pressed))
    if seen is None:
        fail("the undo of the large import showed no progress in the status bar")


def main():
    def prepare(home, work):
        shutil.copy(road.DRAWING, os.path.join(work, "door_sign.dxf"))
        write_many_circles(os.path.join(work, "circles.dxf"), 100000)

    def steps(home, work):
        drawing = os.path.join(work, "door_sign.dxf")
        road.wait_main_window()
        new_job()
        first_text()
        context_menu_shows_its_shortcuts()
        circle_says_why_a_number_is_refused()
        edit_menu_shows_its_shortcuts()
        job = save_as_with_typed_extension(work)
        if os.path.isfile(job):
            job_holds_text(job, "Zentu")
        undo_right_after_import(drawing)
        if os.path.isfile(job):
            paste_makes_one_copy(drawing, job)
            flip_keys_make_one_copy(job)
        node_editing_from_the_right_click_menu()
        large_undo_shows_progress(os.path.join(work, "circles.dxf"))

    road.drive("zentu-real-faults-", steps, prepare)
    print("the real-input faults road passed")


if __name__ == "__main__":
    main()
