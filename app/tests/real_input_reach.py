#!/usr/bin/python3
# Where a person reaches the commands, through real input only (the road's driver: the built
# program on a display of its own with openbox, xdotool's clicks and keys, screenshots): Help >
# What's new, the post-processor guide and the user manual hand a PDF that exists to the desktop's
# opener (a stand-in xdg-open on PATH records what it is given); Draw > Arc shows the arc form,
# whose tool then draws an arc from three clicks in the 2D view; View > 3D view display > Surfaces
# takes the 3D view's surfaces away and brings them back. The File menu's first opening, with
# recent jobs in the settings, is as tall as its second (no scroll arrow hides Exit); when the
# desktop's PDF program is Zentu itself (as its desktop entry once made it), Help > User manual
# hands it nothing and says that nothing but Zentu would take it, and once a PDF viewer is installed
# hands the manual to that viewer; millimetres chosen for a new job renumber the rulers at once;
# Help > About this job tells the job's facts; Ctrl+W with the Save toolpaths form in focus closes
# the job.
#   real_input_reach.py PROGRAM SCREENSHOT_DIR
import os
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_input_road as road  # noqa: E402  (the driver's helpers)

road.PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
road.SHOTS = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else "/tmp"

FILE_MENU = (19, 31)  # the first title of the menu bar of the maximised window
ARC_POINTS = [(400, 700), (800, 700), (600, 500)]  # start, end and a point on the arc, in the 2D view


def prepare(home, work):
    """A stand-in for the desktop's opener: it writes each file it is asked to open on a line."""
    folder = os.path.join(home, "bin")
    os.makedirs(folder)
    opener = os.path.join(folder, "xdg-open")
    with open(opener, "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$*\" >> '%s'\n" % launched_file(home))
    os.chmod(opener, stat.S_IRWXU)
    # The desktop has a program for the manuals: the program asks xdg-mime before it opens a file.
    mime = os.path.join(folder, "xdg-mime")
    with open(mime, "w") as f:
        f.write("#!/bin/sh\ncase \"$2\" in filetype) echo application/pdf;; default) echo viewer.desktop;; esac\n")
    os.chmod(mime, stat.S_IRWXU)
    road.env["PATH"] = folder + os.pathsep + without_pdf_viewers(home)


# What the program looks for when the desktop hands PDF files to Zentu itself (utHyperLink.cpp's
# kKnownPdfViewers), so that a machine with a viewer installed walks the "none" case too.
KNOWN_PDF_VIEWERS = {"evince", "okular", "atril", "xreader", "qpdfview", "mupdf", "zathura", "xpdf",
                     "epdfview", "firefox-esr", "firefox", "chromium"}


def link_entries(folders, into, keep):
    """Links in into to the entries of the folders for which keep(path) holds, the first folder's
    entry of a name winning, as on PATH."""
    for folder in folders:
        try:
            names = sorted(os.listdir(folder))
        except OSError:
            continue
        for name in names:
            path, link = os.path.join(folder, name), os.path.join(into, name)
            if keep(path) and not os.path.lexists(link):
                os.symlink(path, link)


def shows_no_pdf(entry):
    try:
        with open(entry, errors="replace") as f:
            return "application/pdf" not in f.read()
    except OSError:
        return False


def without_pdf_viewers(home):
    """The folders of PATH as one folder of links to their programs, the PDF viewers left out, and
    the system's desktop entries the same way, without those that show PDF files: what a machine
    with no PDF viewer has."""
    bin_folder = os.path.join(home, "system-bin")
    os.makedirs(bin_folder)
    link_entries(road.env.get("PATH", "/usr/bin:/bin").split(os.pathsep), bin_folder,
                 lambda path: os.path.basename(path) not in KNOWN_PDF_VIEWERS)
    share = os.path.join(home, "system-share")
    applications = os.path.join(share, "applications")
    os.makedirs(applications)
    data = road.env.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share").split(os.pathsep)
    link_entries(data, share, lambda path: os.path.basename(path) != "applications")
    link_entries([os.path.join(folder, "applications") for folder in data], applications, shows_no_pdf)
    road.env["XDG_DATA_DIRS"] = share
    return bin_folder


def prepare_reach(home, work):
    """The opener's stand-in, jobs opened before (the File menu lists them above Exit) and the
    desktop's entry of this program, which the PDF program may turn out to be."""
    prepare(home, work)
    settings = os.path.join(road.env["XDG_CONFIG_HOME"], "Bramlex")
    os.makedirs(settings, exist_ok=True)
    with open(os.path.join(settings, "ZentuV1.ini"), "w") as f:
        f.write("[Recent File List]\n")
        for i, name in enumerate(("plaque.tsk", "door sign.tsk", "house number.tsk", "shelf.tsk")):
            f.write("File%d=%s\n" % (i + 1, os.path.join(work, name)))
    applications = os.path.join(road.env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "com.bramlex.Zentu.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Zentu\nExec=%s %%F\n" % road.PROGRAM)


def pdf_program(home, entry):
    """The desktop entry xdg-mime names for PDFs from now on."""
    mime = os.path.join(home, "bin", "xdg-mime")
    with open(mime, "w") as f:
        f.write("#!/bin/sh\ncase \"$2\" in filetype) echo application/pdf;; default) echo %s;; esac\n" % entry)


def file_menu_first_opening():
    """The File menu opened by a click, the first time and again: as tall both times, so the recent
    jobs were in it before GTK measured it, and Exit shows."""
    road.to_main_window()
    heights = []
    for turn in ("first", "second"):
        menu = road.open_menu("f", "File", by_click=FILE_MENU)
        if not menu:
            return
        rows = road.wait_still(road.SCREEN, "the File menu")
        road.screenshot("reach_file_menu_" + turn, rows)
        heights.append(max(road.geometry(w)[3] for w in menu))
        road.close_menu(menu, "File")
    road.step("the File menu is %d pixels tall at its first opening, %d at its second" % tuple(heights))
    if heights[0] != heights[1]:
        road.fail("the File menu's first opening is %d pixels tall, its second %d: cut short" % tuple(heights))


def ask_for_the_manual(home, came, what, failure):
    """Help > User manual from the main window: what came(the windows up before) gives within 20
    s, those windows and how many files the desktop's opener had been handed before; None when
    nothing came (the failure said)."""
    handed = len(launched(home))
    road.to_main_window()
    before = road.popups()
    if not road.menu_item("h", "Help", "u"):
        return None
    try:
        return road.wait_for(lambda: came(before), what, 20), before, handed
    except TimeoutError:
        road.fail(failure)
        return None


def nothing_to_the_desktop(home, handed):
    if launched(home)[handed:]:
        road.fail("Help > User manual handed %s to the desktop with Zentu as its PDF program" % launched(home)[-1])


def manual_not_to_itself(home):
    """The PDF program is Zentu's own entry: Help > User manual hands nothing to the desktop and
    says that nothing but Zentu would take the manual; once a PDF viewer is installed (a stand-in
    evince on the PATH), the same item hands the manual to it without a word."""
    pdf_program(home, "com.bramlex.Zentu.desktop")
    asked = ask_for_the_manual(home, road.named_windows, "the message that no PDF viewer is installed",
                               "Help > User manual with Zentu as the PDF program said nothing")
    if not asked:
        return
    boxes, _, handed = asked
    box = boxes[-1]
    road.screenshot("reach_help_no_pdf_viewer", road.wait_still(road.window_region(box), "the message"))
    road.wait_active(box, "the message")
    road.key("Return")
    road.wait_for(lambda: box not in road.popups(), "the message to close", 20)
    nothing_to_the_desktop(home, handed)
    manual_to_another_viewer(home)
    pdf_program(home, "viewer.desktop")


def viewer_file(home):
    return os.path.join(home, "viewer.txt")


def viewer_given(home):
    """The whole lines the stand-in viewer has written: what it was given, run by run."""
    try:
        with open(viewer_file(home)) as f:
            text = f.read()
    except OSError:
        return []
    return text[:text.rfind("\n") + 1].splitlines()


def manual_to_another_viewer(home):
    """Zentu still the desktop's PDF program, but a PDF viewer installed: Help > User manual hands
    the manual to that viewer, and no message comes."""
    viewer = os.path.join(home, "bin", "evince")
    with open(viewer, "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$*\" >> '%s'\n" % viewer_file(home))
    os.chmod(viewer, stat.S_IRWXU)
    asked = ask_for_the_manual(home, lambda before: viewer_given(home) or road.named_windows(before),
                               "the manual in the installed viewer",
                               "Help > User manual with a PDF viewer installed beside Zentu did nothing")
    if asked:
        shown, before, handed = asked
        road.screenshot("reach_help_other_pdf_viewer", road.wait_still(road.SCREEN, "the program after Help"))
        boxes = road.named_windows(before)
        if boxes:
            road.fail("Help > User manual with a PDF viewer installed showed a message")
            road.wait_active(boxes[-1], "the message")
            road.key("Return")
        given = viewer_given(home)
        if given != shown or len(given) != 1 or os.path.basename(given[0]) != "Help.pdf":
            road.fail("the installed viewer was given %r, not the user manual" % given)
        nothing_to_the_desktop(home, handed)
    os.remove(viewer)


def about_this_job():
    """Help > About this job: a message with the job's facts, closed with Return."""
    road.to_main_window()
    before = road.popups()
    if not road.menu_item("h", "Help", "j"):
        return
    try:
        box = road.wait_for(lambda: road.named_windows(before), "the job's facts", 20)[-1]
    except TimeoutError:
        road.fail("Help > About this job showed nothing")
        return
    road.screenshot("reach_about_this_job", road.wait_still(road.window_region(box), "the job's facts"))
    road.wait_active(box, "the job's facts")
    road.key("Return")
    road.wait_for(lambda: box not in road.popups(), "the job's facts to close", 20)


def launched_file(home):
    return os.path.join(home, "launched.txt")


def launched(home):
    try:
        with open(launched_file(home)) as f:
            return [line.strip() for line in f if line.strip()]
    except OSError:
        return []


def help_document(home, item, name):
    """Help > item: the opener is handed the document, which exists and is a PDF."""
    before = len(launched(home))
    road.to_main_window()
    if not road.menu_item("h", "Help", item):
        return
    try:
        path = road.wait_for(lambda: launched(home)[before:], "Help > %s to open a document" % name, 20)[0]
    except TimeoutError:
        road.screenshot("reach_help_" + item + "_not_opened")
        road.fail("Help > %s handed nothing to the desktop's opener" % name)
        return
    road.screenshot("reach_help_" + item)
    road.step("Help > %s opens %s" % (name, path))
    if os.path.basename(path) != name:
        road.fail("Help > %s opened %s" % (name, path))
    try:
        with open(path, "rb") as f:
            head = f.read(5)
    except OSError as error:
        road.fail("Help > %s opened %s, which cannot be read: %s" % (name, path, error))
        return
    if head != b"%PDF-":
        road.fail("%s is no PDF (it starts with %r)" % (path, head))


def changed_pixels(a, b, box, step=2):
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom, step) for x in range(left, right, step)
               if a[y][x * 3:x * 3 + 3] != b[y][x * 3:x * 3 + 3])


def arc_form():
    """Draw > Arc: the arc form takes the drawing pane; three clicks draw an arc in the view."""
    road.to_main_window()
    before = road.wait_still(road.SCREEN, "the job")
    menu = road.open_menu("d", "Draw")
    if not menu:
        return
    road.screenshot("reach_draw_menu", road.wait_still(road.SCREEN, "the Draw menu"))
    road.key("a")
    road.wait_menu_closed(menu, "Draw")
    shown = road.outcome(road.LEFT_PANE, "the arc form", before, 100)
    road.screenshot("reach_arc_form", shown)
    if changed_pixels(before, shown, road.LEFT_PANE) < 2000:
        road.fail("Draw > Arc left the drawing pane as it was: no arc form")
        return
    view_box = (330, 420, 870, 760)
    for x, y in ARC_POINTS:
        road.click(x, y)
    road.xdo("mousemove", 1000, 900)
    drawn = road.outcome(view_box, "the arc", shown, 50)
    road.screenshot("reach_arc_drawn", drawn)
    # The arc runs from the start through the top point to the end: its dotted line (it is
    # selected) changed the view along it.
    if changed_pixels(shown, drawn, view_box, 1) < 150:
        road.fail("three clicks with the arc form open drew nothing in the 2D view")


def display_switch():
    """View > 3D view display > Surfaces with the 3D view in front: the material's surfaces go and
    the view turns white; the same item brings them back."""
    road.to_main_window()
    road.key("Escape")  # the arc form's tool lets go
    before = road.wait_still(road.SCREEN, "the drawing")
    road.key("F3")
    client = (300, 140, 1180, 940)
    shaded = road.wait_drawn(client, "the 3D view", before, 100)
    road.screenshot("reach_3d_view", shaded)

    def white(rows):
        left, top, right, bottom = client
        return sum(1 for y in range(top, bottom, 4) for x in range(left, right, 4)
                   if rows[y][x * 3:x * 3 + 3] == b"\xff\xff\xff")

    rows = shaded
    for turn in ("off", "on"):
        menu = road.open_menu("v", "View")
        menu = menu and road.submenu(menu, "y", "View")  # the 3D view display submenu
        if not menu:
            return
        if turn == "off":
            road.screenshot("reach_3d_display_menu", road.wait_still(road.SCREEN, "the 3D view display submenu"))
        road.key("s")
        road.wait_menu_closed(menu, "View")
        rows = road.outcome(client, "the 3D view with its surfaces " + turn, rows, 100)
        road.screenshot("reach_3d_surfaces_" + turn, rows)
        if turn == "off" and white(rows) < white(shaded) + 5000:
            road.fail("View > 3D view display > Surfaces left the 3D view's shaded background")
        if turn == "on" and white(rows) > white(shaded) + 1000:
            road.fail("the second View > 3D view display > Surfaces did not bring the surfaces back")


def close_by_key_from_a_form():
    """Toolpaths > Save toolpaths, a click on its "Output all visible toolpaths" (twice, so it is
    as it was) to give it the keys, then Ctrl+W: the job closes as File > Close does, asking first
    whether to save the changed job (Alt+N: no)."""
    road.to_main_window()
    rows = road.open_form("s", "the save form")
    left, top = road.form_caption_corner(rows)
    for _ in range(2):
        road.click(left + road.SAVE_FORM_ALL_VISIBLE[0], top + road.SAVE_FORM_ALL_VISIBLE[1])
    road.screenshot("reach_save_form_focused", road.wait_still(road.SCREEN, "the save form with the keys"))
    main = road.wait_window(road.TITLE + "$")
    before = road.popups()
    road.key("ctrl+w")
    try:
        question = road.wait_for(lambda: road.named_windows(before), "the question to save the job", 20)[-1]
    except TimeoutError:
        road.screenshot("reach_ctrl_w_in_form")
        road.fail("Ctrl+W with the save form's check box in focus did not close the job")
        return
    road.screenshot("reach_ctrl_w_question", road.wait_still(road.window_region(question), "the question"))
    road.wait_active(question, "the question")
    road.key("alt+n")
    try:
        road.wait_for(lambda: road.xdo("getwindowname", main, check=False).strip() == road.TITLE,
                      "the job to close", 20)
    except TimeoutError:
        road.fail("Ctrl+W from the save form left the job open: the window is titled %r" %
                  road.xdo("getwindowname", main, check=False).strip())
    road.screenshot("reach_ctrl_w_closed", road.wait_still(road.SCREEN, "the program without a job"))


JOB_INCHES = (113, 193)  # the job setup form's inches radio button, left of millimetres
TOP_RULER = (280, 104, 1250, 122)  # the numbers of the 2D view's top ruler


def units_move_the_rulers():
    """File > New job; inches, then millimetres clicked and nothing typed: the rulers number the
    material in millimetres at once (its 10 inches become 254 mm). OK opens the job."""
    road.to_main_window()
    road.open_job_form(millimetres=False)
    road.click(*JOB_INCHES)
    before = road.wait_still(road.SCREEN, "the job setup form in inches")
    road.screenshot("reach_job_setup_inches", before)
    road.click(*road.JOB_MM)
    try:
        road.screenshot("reach_job_setup_mm", road.wait_drawn(TOP_RULER, "the rulers in millimetres", before=before))
    except TimeoutError:
        road.screenshot("reach_job_setup_mm_rulers_unchanged")
        road.fail("the rulers kept their numbers after millimetres were chosen in the job setup")
    opened, _ = road.job_form_ok()
    return opened


def reach(home, work):
    road.screenshot("reach_started", road.wait_main_window())
    file_menu_first_opening()
    help_document(home, "w", "WhatsNew.pdf")
    help_document(home, "p", "Post_Processor_Guide.pdf")
    help_document(home, "u", "Help.pdf")
    manual_not_to_itself(home)

    # A new job of the default size, in millimetres.
    road.screenshot("reach_job_open", units_move_the_rulers())
    about_this_job()
    arc_form()
    display_switch()
    close_by_key_from_a_form()


if __name__ == "__main__":
    road.drive("zentu-real-reach-", reach, prepare_reach)
    print("the real-input reach passed")
