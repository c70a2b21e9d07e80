#!/usr/bin/python3
# A shop-sized job through real input, walked with the first-job road's display, keys and pictures
# (real_input_road.py): the drawing's shortcut keys (Ctrl+C and Ctrl+V of 20,000 circles with their
# bar within a second, and Cancel held on a paste's bar), the profile's progress bar on 20,000 circles,
# and Cancel during Save and during Open of a job of 100,000 circles, which leaves the old file and
# the open job as they were. Save and Open take about a second here, less than a click on their bar
# needs: for the clicks on Cancel the program is slowed as on a loaded machine and held while the
# click is made (Slowed). Save and Open at the program's own pace, with the profile of 20,000 circles
# shown, must show their bar within a second (or be over by then) and never leave the screen still
# longer while they run (judged_bar, the second stretched on a machine busier than its processors,
# where a miss is tried once more); the other times are printed, not judged. Alt+F pressed the
# moment Open's bar goes (the old job of 100,000 circles still to close) opens the File menu. Last, a new job of
# 20,000 objects of rings (ZENTU_SPEED_RINGS=N for another count) is pocketed: from Calculate until
# the 3D view shows the pocket, three wheel steps over that view, Save As, Save and Open of the job
# with its pocket, three wheel steps over the opened job's 2D view and F3 to its 3D view are judged
# the same way, each until the screen settled (the views' drawing after the bar included), and
# Open's time is printed beside Save's. Last, the trace form's preview of 180,625 specks in a new
# job is judged as a step too, the form answering by its field's menu.
#   real_input_speed.py PROGRAM SCREENSHOT_DIR
import hashlib
import math
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The road reads PROGRAM DRAWING SCREENSHOT_DIR: this test has no drawing of its own.
sys.argv[2:2] = [""] if len(sys.argv) > 2 else []
import real_input_road as road  # noqa: E402

from real_input_road import (SCREEN, VIEW, click, fail, grab, key, menu_item, step,  # noqa: E402
                             wait_for, wait_still, xdo)

VIEW_REGION = (70, 130, 990, 980)
STATUS = road.STATUS_BAR
EMPTY = road.EMPTY_SPOT         # below the board: a click there deselects


cancel_button = road.bar_cancel


def working(rows):
    return cancel_button(rows) is not None


def selected(rows=None):
    return road.selection_marks(rows or grab()[2], VIEW_REGION)


def shot(name, rows=None):
    return road.screenshot("speed_" + name, rows)


def write_circles(path, count, bottom, pitch):
    """Circles of radius 0.4 in rows of 500 at 1 mm (x 50 to 549), the rows from y = bottom."""
    with open(path, "w") as out:
        out.write("0\nSECTION\n2\nENTITIES\n")
        for i in range(count):
            out.write("0\nCIRCLE\n8\nHoles\n10\n%d\n20\n%g\n30\n0\n40\n0.4\n"
                      % (50 + i % 500, bottom + i // 500 * pitch))
        out.write("0\nENDSEC\n0\nEOF\n")


def import_drawing(path, least, limit=300):
    """File > Import vectors with nothing selected: the import is over once the drawing it brought
    shows selected, no bar left, and the view stays still."""
    road.to_main_window()
    click(*EMPTY)
    wait_for(lambda: selected() < 50, "the drawing deselected before the import", 120)
    menu_item("f", "File", "i")
    road.choose_file("Import vectors", path, select_name=False)
    started = time.time()
    wait_still(VIEW_REGION, "the imported drawing, selected", limit,
               done=lambda rows: selected(rows) > least and not working(rows))
    step("import of %s: %.1f s" % (os.path.basename(path), time.time() - started))


def press(x, y):
    """A click whose moment is returned: right after the button went down and up."""
    xdo("mousemove", "--sync", x, y)
    time.sleep(road.POINTER_REST)
    xdo("click", 1)
    return time.time()


def bar_shown():
    return (lambda rows: rows if working(rows) else None)(grab()[2])


def step_bar(rows):
    """A progress bar in the status bar, with or without its Cancel: the bar's blue."""
    return len(road.pixels(rows, STATUS, lambda r, g, b: b > r + 60 and b > 150)) >= 20


def keyed_under_bar(keys, what, over):
    """A key that begins a step over many objects: the step shows its bar within a second (or is
    over by then), and is over once over(rows) holds with no bar left. The screen after it."""
    xdo("key", "--clearmodifiers", keys)
    started = time.time()
    seen = None
    while time.time() - started < 300:
        rows = grab()[2]
        taken = time.time() - started
        shown = step_bar(rows) or working(rows)
        if seen is None and shown:
            seen = taken
        if not shown and over(rows):
            break
    else:
        shot(keys.replace("+", "_") + "_not_over")
        fail("%s: not over within 300 s" % what)
        return None
    limit = STILL_LIMIT * machine_slack()
    step("%s: bar seen %s, over after %.1f s" % (keys, "%.2f s" % seen if seen is not None else "never", taken))
    shot(keys.replace("+", "_"), rows)
    if seen is None and taken > limit:
        fail("%s took %.1f s and showed no bar" % (what, taken))
    elif seen is not None and seen > limit:
        fail("%s showed its bar after %.2f s (limit %.1f s)" % (what, seen, limit))
    return rows


def shortcut_keys():
    """In the drawing: Ctrl+A selects all; Ctrl+C then Delete takes the drawing out, and Ctrl+V
    brings it back selected; so do Ctrl+X and Ctrl+V."""
    click(*EMPTY)  # the drawing takes the focus; a click on nothing deselects
    try:
        wait_for(lambda: selected() < 50, "a click on the empty board to deselect", 60)
    except TimeoutError:
        fail("a click on the empty board left the drawing selected")
        return
    area = None

    def gone(rows):
        """Neither the drawing's black nor the selection's colour left where the drawing was."""
        return len(road.pixels(rows, area, lambda r, g, b: r + g + b < 150 or (r > 200 and g < 90 and b > 200))) < 50

    def keyed(keys, what, test, limit=120):
        xdo("key", "--clearmodifiers", keys)
        started = time.time()
        try:
            rows = wait_for(lambda: (lambda r: r if test(r) and not working(r) else None)(grab()[2]), what, limit)
        except TimeoutError:
            shot(keys.replace("+", "_") + "_not_seen")
            fail("%s: not seen within %d s (see real_speed_%s_not_seen.png)" % (what, limit, keys.replace("+", "_")))
            return None
        step("%s: %.1f s" % (keys, time.time() - started))
        shot(keys.replace("+", "_"), rows)
        return rows

    rows = keyed("ctrl+a", "Ctrl+A to select the whole drawing", lambda r: selected(r) > 5000)
    if not rows:
        return
    all_marks = selected(rows)
    marks = road.pixels(rows, VIEW_REGION, lambda r, g, b: r > 200 and g < 90 and b > 200)
    left, top, right, bottom = road.bounds(marks, 0)
    area = (left, top, right + 1, bottom + 1)
    # The first copy of the job: the toolbar's Paste comes alive once the clipboard holds it.
    paste_icon = (405, 48, 437, 72)
    before = grab()[2]
    keyed_under_bar("ctrl+c", "Ctrl+C of the whole drawing", lambda r: road.rows_differ(before, r, paste_icon) > 3)
    keyed("Delete", "Delete after Ctrl+C to take the drawing out", gone)
    keyed_under_bar("ctrl+v", "Ctrl+V to paste the copied drawing back, selected",
                    lambda r: selected(r) > all_marks * 0.9)
    keyed("ctrl+x", "Ctrl+X to cut the drawing", gone)
    paste_cancelled(gone)
    keyed("ctrl+v", "Ctrl+V to paste the cut drawing back, selected", lambda r: selected(r) > all_marks * 0.9)


def held_with_cancel(slowed):
    """Holds the slowed program and takes a picture of the screen: the rows when its bar still
    shows Cancel, which a click then meets as the picture shows it, else None (the program is let
    go: its step went past its Cancel between the picture that showed it and the hold)."""
    slowed.hold()
    rows = grab()[2]
    if working(rows):
        return rows
    slowed.release()
    return None


def paste_cancelled(gone):
    """Ctrl+V with the program slowed; once its bar shows, the program held, the left button goes
    down on the bar's Cancel and stays down until the bar has gone: nothing was pasted. A paste
    that went past its Cancel before the hold is undone and tried again."""
    for attempt in (1, 2, 3):
        with Slowed() as slowed:
            slowed.start()
            xdo("key", "--clearmodifiers", "ctrl+v")
            try:
                wait_for(bar_shown, "the paste's bar with its Cancel", 120)
            except TimeoutError:
                shot("paste_no_cancel")
                fail("Ctrl+V of 20,000 objects showed no bar with a Cancel (see real_speed_paste_no_cancel.png)")
                return
            rows = held_with_cancel(slowed)
            if rows:
                shot("paste_bar", rows)
                road.move_pointer(*cancel_button(rows))
                xdo("mousedown", 1)
        if rows:
            break
        wait_for(lambda: not step_bar(grab()[2]), "the paste past its Cancel to end", 120)
        step("the paste went past its Cancel before the click (try %d): undone" % attempt)
        key("ctrl+z")
        wait_for(lambda: gone(grab()[2]) and not step_bar(grab()[2]), "the undone paste", 120)
    else:
        fail("three pastes went past their Cancel before it could be clicked")
        return
    try:
        wait_for(lambda: not working(grab()[2]), "the paste's bar to go after Cancel", 120)
    finally:
        xdo("mouseup", 1)
    rows = wait_still(VIEW_REGION, "the drawing after the cancelled paste")
    shot("paste_cancelled", rows)
    if not gone(rows):
        fail("Cancel on the paste's bar left the drawing pasted (see real_speed_paste_cancelled.png)")
    else:
        step("Ctrl+V cancelled from its bar: nothing pasted")


def fill_form(form):
    """The machining form opened from the Toolpaths menu, a cut depth of 3 typed and the 6 mm end
    mill picked, its pane scrolled to the bottom and the pointer on Calculate, the status bar
    still: where Calculate is."""
    letter, depth_field, select, calculate = road.FORMS[form]
    left, top = road.form_caption_corner(road.open_form(letter, "the %s form" % form))
    click(left + depth_field[0], top + depth_field[1])
    key("ctrl+a")
    road.type_slowly("3")
    click(left + select[0], top + select[1])
    road.choose_tool("End Mill (6 mm)")
    rows = road.scroll_pane(True)
    left, bottom = road.form_bottom_corner(rows)
    x, y = left + calculate[0], bottom + calculate[1]
    xdo("mousemove", "--sync", x, y)
    wait_still(STATUS, "the status bar before Calculate")
    return x, y


def profile_shows_its_bar():
    """Profile of all 20,000 circles: the bar is seen soon after Calculate, and the toolpath is
    made."""
    x, y = fill_form("profile")
    before = road.popups()
    pressed = press(x, y)
    try:
        wait_for(lambda: bar_shown() or road.named_windows(before), "the profile's progress bar", 60)
    except TimeoutError:
        shot("profile_no_bar")
        fail("Calculate of the profile of 20,000 circles showed no progress bar")
        return
    if road.named_windows(before):
        shot("profile_message")
        fail("Calculate of the profile showed a message")
        return
    bar = time.time() - pressed
    shot("profile_bar")
    try:
        done = wait_still(VIEW, "the profile of 20,000 circles, its bar gone", 900, done=lambda rows: not working(rows))
    except TimeoutError:
        shot("profile_not_done")
        fail("the profile of 20,000 circles did not finish within 900 s")
        return
    step("profile of 20,000 circles: bar seen %.2f s after Calculate (a picture takes %.2f s), done after %.1f s"
         % (bar, grab_time(), time.time() - pressed))
    shot("profile_done", done)
    # F2 brings the drawing back in front of the 3D view that shows the new toolpath.
    road.to_main_window()
    key("F2")
    try:
        road.wait_drawn(VIEW, "F2 to bring the drawing back", before=done, least=100, limit=300)
    except TimeoutError:
        shot("profile_no_drawing")
        fail("F2 did not bring the drawing back after the profile (see real_speed_profile_no_drawing.png)")


def grab_time():
    started = time.time()
    grab()
    return time.time() - started


def fingerprint(path):
    stat = os.stat(path)
    with open(path, "rb") as f:
        return stat.st_ino, stat.st_mtime_ns, hashlib.sha1(f.read()).hexdigest()


Slowed = road.Slowed


# How long a step of a large job may leave the window without its bar, or the screen still while
# the step runs: a second, stretched once the machine is more than half busy (the program, the
# display server and the pictures this walk takes of the screen then share the processors with
# the suite's other tests; beside them a still screen of 1.1 s was seen at a load of 6 on 8).
STILL_LIMIT = 1.0


def machine_slack():
    # A sanitizer lane's program runs several times slower than a release build: its build says by
    # how much more to allow (ZENTU_SPEED_SLACK).
    lane = float(os.environ.get("ZENTU_SPEED_SLACK", "1"))
    return lane * max(1.0, 2.0 * os.getloadavg()[0] / (os.cpu_count() or 1))


# What each timed step took until the screen settled, by the step's name (its last try).
SETTLED = {}


def judged_bar(what, start, over, again=None, needs_bar=False, probe=None, bar=None):
    """Runs start() (long work begun by a key or a menu item) and watches the screen until over()
    holds, no bar is left and the screen has settled: the bar must show within STILL_LIMIT of the
    start unless the step is over by then, and while the step runs the screen must never stand
    still longer than that (the bar moves, the window answers; the views' drawing of what changed
    comes once, after the bar). Right after the step is over and again once the screen settled the
    window must answer within that too (see answering). A picture of the screen takes a while: the
    times are upper bounds.
    On a machine busier than half its processors, a step that misses is tried once more after
    again() (which puts the job back where the step began) and judged by that try: the suite's
    other walks beside this one load the machine in bursts that its load average does not see."""
    for attempt in (1, 2):
        misses = timed_bar(what, start, over, needs_bar, probe, bar)
        if misses is None:
            return False
        if not misses:
            return True
        if attempt == 1 and again and machine_slack() > float(os.environ.get("ZENTU_SPEED_SLACK", "1")):
            step("missed at load %.1f, tried once more: %s" % (os.getloadavg()[0], "; ".join(misses)))
            again()
            continue
        for miss in misses:
            fail(miss)
        return False


def answering(what):
    """Whether the window answers: the File menu opened by its key and closed by Escape, each
    shown only once the window's thread runs its loop again (a still screen says nothing of a
    window that is busy drawing). The longest the window took to answer a key, and the moments
    the menu showed and went, as changes of the screen (a window held meanwhile makes a still
    stretch of them). None when it did not answer within a minute (failed here)."""
    before = road.popups()
    pressed = time.time()
    key("alt+f")
    try:
        menu = wait_for(lambda: road.popups() - before, "the File menu after " + what, 60)
    except TimeoutError:
        shot(what.replace(" ", "_") + "_no_answer")
        fail("after %s the window did not open its File menu within 60 s" % what)
        return None
    shown = time.time()
    key("Escape")
    try:
        wait_for(lambda: not menu & road.popups(), "the File menu to close after " + what, 60)
    except TimeoutError:
        fail("after %s the window did not close its File menu within 60 s" % what)
        return None
    closed = time.time()
    return max(shown - pressed, closed - shown), [shown, closed]


def timed_bar(what, start, over, needs_bar=False, probe=None, bar=None):
    """One timed run of judged_bar: what it missed (none: nothing), or None when the step did not
    end (failed here). needs_bar: the step is over only after its bar was seen and went. probe: how
    a form that holds the keyboard (its own window in front) shows that it answers, in place of the
    main window's File menu (see answering); the step then starts in that form. bar: whether a
    picture of the screen shows the step's bar, when it is not the status bar's (a form's own)."""
    if probe is None:
        road.to_main_window()
        wait_still(STATUS, "the status bar before " + what, done=lambda rows: not working(rows))
    answer = probe or answering
    shows_bar = bar or working
    limit = STILL_LIMIT * machine_slack()
    start()
    started = time.time()
    seen = None
    last_rows, changes = grab()[2], [started]
    shown = started  # the last change of the screen the step made (the probes' menu aside)
    ended = None
    # The last moment the step was known to run: a picture that does not yet show its end began
    # then. Its end lies between that and the picture that shows it.
    running = started
    while time.time() - started < 600:
        grabbing = time.time()
        rows = grab()[2]
        taken = time.time()
        if seen is None and shows_bar(rows):
            seen = taken - started
        if road.rows_differ(last_rows, rows, SCREEN):
            changes.append(taken)
            shown = taken
            last_rows = rows
        if ended is None and not (over() and not working(rows) and (seen is not None or not needs_bar)):
            running = grabbing
        elif ended is None:
            ended = taken
            # Over is not yet answering: the views may still hold the window's thread.
            answered = answer(what)
            if answered is None:
                return None
            changes.extend(answered[1])
            # What the window drew meanwhile is a change the step made, at the latest by now.
            rows = grab()[2]
            if road.rows_differ(last_rows, rows, SCREEN):
                shown = time.time()
                changes.append(shown)
            last_rows = rows
        # Settled: nothing changed for a while after the step was over.
        if ended is not None and taken - changes[-1] > 2 * limit:
            break
    else:
        shot(what.replace(" ", "_") + "_not_over")
        fail("%s did not end within 600 s" % what)
        return None
    # Settled is not yet answering either: a drawing put off until the window is idle may hold it now.
    answered = answer(what)
    if answered is None:
        return None
    still = max([b - a for a, b in zip(changes, changes[1:])] + [answered[0]])
    SETTLED[what] = max(shown, ended) - started
    step("%s: bar seen %s after it began, over after %.1f s, settled after %.1f s, longest still screen %.2f s "
         "(limit %.1f s, load %.1f)"
         % (what, "%.2f s" % seen if seen is not None else "never", ended - started, SETTLED[what], still, limit,
            os.getloadavg()[0]))
    misses = []
    # A step that may have been over within the limit needs no bar: a picture of the screen can
    # take longer than the bar is up, and the person was not kept waiting. Its end is known only
    # to lie between the last picture that did not show it and the first that did; a bar is asked
    # for only when the step surely ran past the limit.
    if seen is None and running - started <= limit:
        step("%s: over before a bar was needed" % what)
    elif seen is None or seen > limit:
        misses.append("%s: the bar was seen %s after the step began, not within %.1f s"
                      % (what, "%.2f s" % seen if seen is not None else "never", limit))
    if still > limit:
        misses.append("%s: the screen stood still %.2f s while the step ran (limit %.1f s)" % (what, still, limit))
    return misses


def cancel_when_the_bar_shows(what, start, slowed, begun, past_ok=False):
    """Runs start() (a key or a menu item that begins long work) with the program slowed, waits for
    the status bar to show a bar, holds the program, checks begun() (the work has not ended
    before the click), clicks the bar's Cancel, lets the program go and waits for the bar to go:
    whether Cancel was clicked; None when the work went past its Cancel before the hold (failed
    here unless past_ok)."""
    road.to_main_window()
    wait_still(STATUS, "the status bar before " + what, done=lambda rows: not working(rows))
    start()
    name = what.replace(" ", "_")
    try:
        rows = wait_for(bar_shown, "the bar of " + what, 300)
    except TimeoutError:
        shot(name + "_no_bar")
        fail("%s showed no bar with a Cancel button (see real_speed_%s_no_bar.png)" % (what, name))
        return False
    # The click meets the screen as it is with the program held, not the picture that found the bar.
    rows = held_with_cancel(slowed)
    if not rows or not begun():
        slowed.release()
        shot(name + "_over")
        if not past_ok:
            fail("%s was past its Cancel before it could be clicked" % what)
        return None
    click(*cancel_button(rows))
    slowed.release()
    shot(name + "_bar", rows)
    try:
        wait_for(lambda: not working(grab()[2]), "the bar of " + what + " to go", 300)
    except TimeoutError:
        shot(name + "_not_cancelled")
        fail("the bar of %s stayed after Cancel (see real_speed_%s_not_cancelled.png)" % (what, name))
        return False
    return True


def cancel_save(job):
    """Ctrl+S, at the program's pace (timed), then again with Cancel clicked on its bar: the old
    file is the same file, byte for byte, with nothing left beside it."""
    before = fingerprint(job)
    folder = sorted(os.listdir(os.path.dirname(job)))
    # Each save replaces the file: the one the step began with is known by its inode.
    begun = [before[0]]
    judged_bar("Save job", lambda: key("ctrl+s"), lambda: os.stat(job).st_ino != begun[0],
               lambda: begun.__setitem__(0, os.stat(job).st_ino))
    # A save that went past its Cancel before the program was held replaced the file: tried again.
    for attempt in (1, 2, 3):
        before, shown = fingerprint(job), road.popups()
        with Slowed() as slowed:
            def save():
                slowed.start()
                key("ctrl+s")
            clicked = cancel_when_the_bar_shows("Save job", save, slowed, lambda: os.stat(job).st_ino == before[0],
                                                past_ok=attempt < 3)
        if clicked is None and attempt < 3:
            wait_still(STATUS, "the save past its Cancel to end", done=lambda rows: not step_bar(rows))
            step("the save went past its Cancel before the click (try %d): saved again" % attempt)
            continue
        if not clicked:
            return
        break
    if road.named_windows(shown):
        shot("save_cancelled_message")
        fail("Cancel during Save job showed a message")
    after = fingerprint(job)
    if after != before:
        fail("Cancel during Save job replaced the old file (its %s changed)"
             % ", ".join(what for what, old, new in zip(("inode", "time", "bytes"), before, after) if old != new))
    left = sorted(os.listdir(os.path.dirname(job)))
    if left != folder:
        fail("Cancel during Save job left files beside the job: %s" % sorted(set(left) - set(folder)))
    shot("save_cancelled", wait_still(SCREEN, "the job after the cancelled save"))


def title():
    return xdo("getwindowname", road.wait_window(road.TITLE), check=False)


def open_job(job, before_enter=None):
    menu_item("f", "File", "o")
    road.choose_file("Open a job or drawing", job, select_name=False, before_enter=before_enter)


def cancel_open(job, kept):
    """With the job saved as kept open, File > Open of job, Cancel clicked while it is read: the
    open job stays, with its title and its drawing, and still answers. Then the same Open at the
    program's pace (timed) opens job."""
    road.to_main_window()
    xdo("mousemove", 600, 600)
    shown = wait_still(SCREEN, "the job before Open")
    opened = os.path.splitext(os.path.basename(job))[0] + " - "
    with Slowed() as slowed:
        if not cancel_when_the_bar_shows("Open", lambda: open_job(job, slowed.start), slowed,
                                         lambda: opened not in title()):
            return
    rows = wait_still(SCREEN, "the job after the cancelled open")
    shot("open_cancelled", rows)
    if kept + " - " not in title():
        fail("after Cancel during Open the window is titled %r, not %r" % (title(), kept))
    if road.rows_differ(shown, rows, VIEW) > 20:
        fail("Cancel during Open changed the drawing")
    # The job still answers: Ctrl+A selects its drawing.
    click(*EMPTY)
    wait_for(lambda: selected() < 50, "the drawing deselected", 60)
    xdo("key", "--clearmodifiers", "ctrl+a")
    try:
        wait_for(lambda: selected() > 5000, "Ctrl+A after the cancelled open", 120)
    except TimeoutError:
        fail("the job kept after Cancel during Open does not answer Ctrl+A")
    def kept_again():
        open_job(os.path.join(os.path.dirname(job), kept + ".tsk"))
        wait_for(lambda: kept + " - " in title(), "the kept job open again", 300)
        wait_still(SCREEN, "the kept job open again")

    if judged_bar("Open", lambda: open_job(job), lambda: opened in title(), kept_again):
        shot("opened", wait_still(SCREEN, "the opened job"))


def key_as_open_ends(job, kept):
    """With the job saved as kept open, File > Open of job (as large) with the program slowed: the
    moment the opening's bar has gone the program is held, Alt+F is pressed and the program let go.
    The old job's closing and the new one's coming (their own bars, the views) must not swallow
    the key: the File menu opens, and the job opened."""
    road.to_main_window()
    wait_still(STATUS, "the status bar before Open", done=lambda rows: not working(rows))
    opened = os.path.splitext(os.path.basename(job))[0] + " - "
    before = road.popups()
    with Slowed() as slowed:
        open_job(job, slowed.start)
        try:
            wait_for(bar_shown, "the bar of Open", 300)
            wait_for(lambda: not working(grab()[2]), "the bar of Open to go", 300)
        except TimeoutError:
            shot("open_key_no_bar")
            fail("Open of %s over %s showed no bar that went (see real_speed_open_key_no_bar.png)" % (job, kept))
            return
        slowed.hold()
        xdo("key", "--clearmodifiers", "alt+f")
    try:
        menu = wait_for(lambda: road.popups() - before, "the File menu pressed as Open's bar went", 120)
    except TimeoutError:
        shot("open_key_lost")
        fail("Alt+F pressed as the bar of Open went was lost: no File menu (see real_speed_open_key_lost.png)")
        return
    shot("open_key_menu")
    key("Escape")
    wait_for(lambda: not menu & road.popups(), "the File menu to close", 60)
    wait_for(lambda: opened in title(), "the job opened", 300)
    step("Alt+F pressed as the bar of Open went opened the File menu")


def save_as(work, name):
    job = os.path.join(work, name + ".tsk")
    road.to_main_window()
    menu_item("f", "File", "a")
    started = time.time()
    road.choose_file("Save the job as", job)
    if road.wait_file(job, "Save As"):
        wait_for(lambda: road.windows("^" + name + " - " + road.TITLE + "$"), "the saved job's title", 600)
        step("Save As of %s: %.1f s" % (name, time.time() - started))
    return job


def ring_columns(count):
    """The rings of count objects in a square of this many rows and columns."""
    return math.ceil(math.sqrt(count // 2))


def write_rings(path, count):
    """count objects: count / 2 rings (a circle of radius 24 around a hole of radius 12) 52.5 mm
    apart in a square, from (26.25, 26.25)."""
    columns = ring_columns(count)
    with open(path, "w") as out:
        out.write("0\nSECTION\n2\nENTITIES\n")
        for i in range(count // 2):
            x, y = 26.25 + i % columns * 52.5, 26.25 + i // columns * 52.5
            for radius in (24, 12):
                out.write("0\nCIRCLE\n8\nRings\n10\n%g\n20\n%g\n30\n0\n40\n%d\n" % (x, y, radius))
        out.write("0\nENDSEC\n0\nEOF\n")


def pocket_on_rings(work, count):
    """A new job of count objects of rings, all selected, pocketed with the 6 mm end mill: from
    Calculate until the 3D view shows the pocket, the bar shows and the screen never stands still
    over the limit; then three steps of the wheel over the 3D view show within it, and so do Save
    and Open of the job with its pocket (their times until the screen settled printed side by
    side)."""
    rings = os.path.join(work, "rings.dxf")
    write_rings(rings, count)
    side = str(ring_columns(count) * 53)
    road.new_job((side, side, "18"))
    import_drawing(rings, 5000, 600)
    x, y = fill_form("pocket")
    before = road.popups()
    what = "Pocket of %d objects of rings" % count
    if not judged_bar(what, lambda: press(x, y), lambda: True, needs_bar=True):
        shot("pocket_rings_missed")
        return
    if road.named_windows(before):
        shot("pocket_rings_message")
        fail("Calculate of the pocket on the rings showed a message")
        return
    shot("pocket_rings", wait_still(SCREEN, "the pocket of the rings"))
    # The 3D view is in front, showing the pocket: the wheel zooms it in about its middle.
    middle = ((road.VIEW_3D[0] + road.VIEW_3D[2]) // 2, (road.VIEW_3D[1] + road.VIEW_3D[3]) // 2)

    def wheel():
        xdo("mousemove", "--sync", *middle)
        for _ in range(3):
            xdo("click", 4)

    zoomed_before = grab()[2]
    judged_bar("three wheel steps over the 3D view of the pocket", wheel, lambda: True)
    zoomed = wait_still(SCREEN, "the zoomed 3D view")
    shot("pocket_rings_zoomed", zoomed)
    if road.rows_differ(zoomed_before, zoomed, road.VIEW_3D) < 100:
        fail("three wheel steps over the 3D view did not zoom it")
    job = os.path.join(work, "rings.tsk")

    def saved_as():
        return os.path.isfile(job) and road.windows("^rings - " + road.TITLE + "$")

    def start_save_as():
        road.to_main_window()
        menu_item("f", "File", "a")
        road.choose_file("Save the job as", job)

    judged_bar("Save As of the pocketed rings", start_save_as, saved_as)
    if not os.path.isfile(job):
        return
    begun = [os.stat(job).st_ino]
    judged_bar("Save of the pocketed rings", lambda: key("ctrl+s"), lambda: os.stat(job).st_ino != begun[0],
               lambda: begun.__setitem__(0, os.stat(job).st_ino))
    if not os.path.isfile(save_as(work, "rings_kept")):
        return
    opened = "rings - "

    def kept_again():
        open_job(os.path.join(work, "rings_kept.tsk"))
        wait_for(lambda: "rings_kept - " in title(), "the kept job open again", 300)
        wait_still(SCREEN, "the kept job open again")

    if not judged_bar("Open of the pocketed rings", lambda: open_job(job), lambda: opened in title(), kept_again):
        return
    opened_rows = wait_still(SCREEN, "the opened rings")
    shot("pocket_rings_opened", opened_rows)
    saved, reopened = SETTLED.get("Save of the pocketed rings"), SETTLED.get("Open of the pocketed rings")
    if saved and reopened:
        step("the pocketed rings: Save %.1f s, Open %.1f s (%.2f times)" % (saved, reopened, reopened / saved))
    # The opened job shows its 2D view: the wheel zooms it about the pointer, the last picture
    # scaled at once and the drawing at the new scale after it.
    middle_2d = ((VIEW_REGION[0] + VIEW_REGION[2]) // 2, (VIEW_REGION[1] + VIEW_REGION[3]) // 2)

    def wheel_2d():
        xdo("mousemove", "--sync", *middle_2d)
        for _ in range(3):
            xdo("click", 4)

    judged_bar("three wheel steps over the 2D view of the pocket", wheel_2d, lambda: True)
    zoomed_2d = wait_still(SCREEN, "the zoomed 2D view")
    shot("pocket_rings_zoomed_2d", zoomed_2d)
    if road.rows_differ(opened_rows, zoomed_2d, VIEW_REGION) < 100:
        fail("three wheel steps over the 2D view did not zoom it")
    # The opened job's 3D view, not drawn yet: its first drawing of the pocket.
    judged_bar("F3 to the 3D view of the opened pocket", lambda: key("F3"), lambda: True)
    shown_3d = wait_still(SCREEN, "the opened pocket's 3D view")
    shot("pocket_rings_3d_opened", shown_3d)
    if road.rows_differ(zoomed_2d, shown_3d, road.VIEW_3D) < 100:
        fail("F3 did not bring the 3D view of the opened pocket to the front")
    key("F2")


def trace_preview(work):
    """A picture of 180,625 specks placed in a new job and the trace form opened on it: once its first
    preview is done, a click on "+" of the smallest area kept traces it again, judged as a step
    (the form's bar under its summary moves, a right click on the field opens its menu at once);
    then the form is closed with Escape, the job as it was."""
    import real_input_trace as trace
    import real_input_trace_busy as busy
    picture = os.path.join(work, "specks.png")
    busy.write_specks(picture)
    road.to_main_window()
    road.new_job(trace.JOB)
    busy.place(picture)
    draw = trace.open_popup(lambda: click(*trace.menu_bar_title(2)), "the Draw menu")
    if not draw:
        return
    window = trace.trace_form(lambda: trace.click_menu_line(draw, -1, "the Draw menu", 7), "Draw > Trace picture")
    if not window:
        return
    road.wait_active(window, "the trace form")
    form = busy.Form(window)
    # The smallest area kept: 2 pixels, typed, keeps the specks (of 4).
    click(*form.area_text)
    key("ctrl+a")
    road.type_slowly("2")
    key("Tab")
    try:
        wait_for(lambda: busy.preview_done(grab()[2], form), "the trace form's first preview", 300)
    except TimeoutError:
        shot("trace_preview_first")
        fail("the trace form showed no preview of the specks (see real_speed_trace_preview_first.png)")
        return

    def field_menu(what):
        """The form answers: a right click on the smallest area's field opens its menu, Escape
        closes it (as answering, for a form that holds the keyboard)."""
        before = road.popups()
        xdo("mousemove", "--sync", *form.area_text)
        pressed = time.time()
        xdo("click", 3)
        try:
            menu = wait_for(lambda: [w for w in road.popups() - before if road.window_box(w)[3] > 40],
                            "the field's menu after " + what, 60)
        except TimeoutError:
            shot("trace_preview_no_answer")
            fail("after %s the trace form did not open its field's menu within 60 s" % what)
            return None
        shown = time.time()
        key("Escape")
        try:
            wait_for(lambda: not set(menu) & road.popups(), "the field's menu to close after " + what, 60)
        except TimeoutError:
            fail("after %s the trace form did not close its field's menu within 60 s" % what)
            return None
        closed = time.time()
        return max(shown - pressed, closed - shown), [shown, closed]

    gone = [False]

    def traced():
        # Over once the outlines, taken away when the trace began, are back.
        done = busy.preview_done(grab()[2], form)
        gone[0] = gone[0] or not done
        return done and gone[0]

    def more_area():
        xdo("mousemove", "--sync", *form.area_plus)
        xdo("click", 1)

    judged_bar("the trace form's preview of 180,625 specks", more_area, traced, probe=field_menu,
               bar=lambda rows: form.bar_filled(rows) > 0)
    shot("trace_preview", grab()[2])
    key("Escape")
    try:
        road.wait_gone(window, 60)
    except TimeoutError:
        fail("Escape did not close the trace form")


def main():
    def prepare(home, work):
        write_circles(os.path.join(work, "circles.dxf"), 20000, 10, 2)     # y 10 to 88
        write_circles(os.path.join(work, "more.dxf"), 80000, 100, 1.5)   # y 100 to 338.5

    def steps(home, work):
        road.wait_main_window()
        road.new_job(("600", "400", "18"), shot)
        import_drawing(os.path.join(work, "circles.dxf"), 5000)
        shortcut_keys()
        profile_shows_its_bar()
        import_drawing(os.path.join(work, "more.dxf"), 5000, 600)
        job = save_as(work, "circles")
        if os.path.isfile(job):
            cancel_save(job)
            if os.path.isfile(save_as(work, "kept")):
                cancel_open(job, "kept")
                key_as_open_ends(os.path.join(work, "kept.tsk"), "circles")
        pocket_on_rings(work, int(os.environ.get("ZENTU_SPEED_RINGS", "20000")))
        trace_preview(work)

    road.drive("zentu-real-speed-", steps, prepare)
    print("the real-input speed road passed")


if __name__ == "__main__":
    main()
