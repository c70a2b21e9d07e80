#!/usr/bin/python3
# The tool database's Copy and Import as a person uses them: the built program on a display of its
# own with openbox, driven only by xdotool's clicks and keys (the first-job road's driver). A copy
# of the 12 mm end mill given 10 as its diameter is named after it (given 100000, more than the
# program models, Apply refuses it with a message); an import of a tool file whose
# every tool has the name (in other capitals) and number of one of the database's gives each a free
# name and number and says so. OK then writes a database in which no two tools share a name or a
# number, and every entry the person did not touch is as it was.
#   real_input_tools.py PROGRAM SCREENSHOT_DIR
import os
import sys
import unicodedata

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_input_road as road  # noqa: E402  (the driver's helpers)

road.PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
road.SHOTS = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else "/tmp"

import real_input_numbers as numbers  # noqa: E402  (the database file's reader, the dialog's places)
from real_input_road import click, fail, key, popups, step, type_slowly, wait_for, wait_still  # noqa: E402

# The tool database's Import button and the name box, from its window's top left corner.
DB_IMPORT = (161, 715)
DB_NAME = (616, 40)
IMPORT_FILE = "fremd.tool"


def shot(name, rows=None):
    return road.screenshot("tools_" + name, rows)


def database_path(home):
    return os.path.join(home, "XDG_DATA_HOME", "Bramlex", "Zentu", "V1.5", "ToolDatabase", "tools.tool_db")


def read_as(name):
    """A tool's name as a person reads it: the case of every letter aside, one Unicode form."""
    return unicodedata.normalize("NFC", unicodedata.normalize("NFD", name.strip()).casefold())


def prepare(home, work):
    """The tool file to import: the database the program ships, each "End Mill" written in
    capitals (the same length, so the file stays whole), as another shop's copy of it may be."""
    shipped = os.path.join(os.path.dirname(road.PROGRAM), "ToolDatabase", "tools.tool_db")
    data = open(shipped, "rb").read()
    if b"End Mill (" not in data:
        fail("the shipped tool database holds no end mill")
    with open(os.path.join(work, IMPORT_FILE), "wb") as out:
        out.write(data.replace(b"End Mill (", b"END MILL ("))


def open_database():
    road.to_main_window()
    road.menu_item("t", "Toolpaths", "t")
    database = road.wait_window("^Tool Database")
    region = road.window_region(database)
    left, top = road.window_box(database)[:2]
    return database, region, lambda point: (left + point[0], top + point[1])


def copy_and_import(home, work):
    database_file = database_path(home)
    before = numbers.tool_entries(database_file)
    shipped = numbers.tool_entries(os.path.join(work, IMPORT_FILE))
    if not before or not shipped:
        fail("no tool database (%d entries) or tool file to import (%d entries)" % (len(before), len(shipped)))
        return
    database, region, at = open_database()
    rows = wait_still(region, "the tool database")
    shot("1_opened", rows)

    # Copy of the 12 mm end mill, 10 typed as its diameter: its proposed name follows; Apply.
    click(*at(numbers.DB_MILL_12))
    rows = road.wait_drawn(region, "End Mill (12 mm) shown", before=rows)
    click(*at(numbers.DB_COPY))
    rows = road.wait_drawn(region, "the copy of End Mill (12 mm)", before=rows)
    shot("2_copied", rows)
    numbers.type_into(*at(numbers.DB_DIAMETER), "10")
    rows = wait_still(region, "10 typed as the copy's diameter")
    shot("3_copy_diameter_typed", rows)
    click(*at(numbers.DB_APPLY))
    rows = road.wait_drawn(region, "the copy applied", before=rows)
    shot("4_copy_applied", rows)

    # 100000, the largest size the field takes, is more than the program can model: Apply refuses
    # the tool with a message rather than keep a tool every toolpath would lose. 10 again, applied.
    numbers.type_into(*at(numbers.DB_DIAMETER), "100000")
    wait_still(region, "100000 typed as the copy's diameter")
    shown = popups()
    click(*at(numbers.DB_APPLY))
    try:
        wait_for(lambda: road.named_windows(shown), "the message refusing a tool too large to model", 30)
        shot("4a_too_large_refused", wait_still(road.SCREEN, "the message"))
        key("Return")
        wait_for(lambda: not road.named_windows(shown), "the message to close", 20)
    except TimeoutError:
        fail("Apply of an end mill 100000 mm across said nothing")
    numbers.type_into(*at(numbers.DB_DIAMETER), "10")
    wait_still(region, "10 typed again as the copy's diameter")
    click(*at(numbers.DB_APPLY))
    # (Behind the message the dialog was left unpainted under this display: what OK saves below
    # tells what Apply kept.)
    rows = wait_still(region, "the copy applied again")

    # Import of the tool file: the chooser titled so, the path typed; a message names the tools
    # given new names and numbers.
    shown = popups()
    click(*at(DB_IMPORT))
    road.choose_file("^Import tools$", os.path.join(work, IMPORT_FILE), select_name=False)
    try:
        wait_for(lambda: road.named_windows(shown), "the message naming the tools renamed", 30)
        shot("5_import_renamed", wait_still(road.SCREEN, "the message"))
        key("Return")
        wait_for(lambda: not road.named_windows(shown), "the message to close", 20)
    except TimeoutError:
        fail("Import of tools the database holds under other capitals said nothing")
    # (Behind a message the dialog is left unpainted under this display: it is not looked at.)
    wait_still(region, "the imported tools")
    road.click_in(database, *road.TOOL_DB_OK)
    try:
        road.wait_gone(database, 20)
    except TimeoutError:
        fail("OK did not close the tool database")
        return

    after = numbers.tool_entries(database_file)
    # Every entry the person did not touch as it was, in its order: the entries before are the
    # saved ones with those added taken out.
    added, at = [], 0
    for entry in after:
        if at < len(before) and entry == before[at]:
            at += 1
        else:
            added.append(entry)
    if at != len(before):
        fail("Copy, Import and OK changed or lost entries the person did not touch, from %r on" % (before[at],))
    if [e for e in after if e[2] >= 100000.0]:
        fail("the tool too large to model was saved: %r" % [e for e in after if e[2] >= 100000.0])
    copies = [e for e in added if e[2] == 10.0]
    if [e[0] for e in copies] != ["End Mill (10 mm)"]:
        fail("the copy given 10 as its diameter is saved as %r, not as End Mill (10 mm)" % copies)
    # The group markers carry no diameter: the imported tools, and the copy.
    tools_added = [e for e in added if e[2] > 0]
    tools_shipped = [e for e in shipped if e[2] > 0]
    if len(tools_added) != len(tools_shipped) + 1:
        fail("the database gained %d tools, not the %d imported and the copy" % (len(tools_added), len(tools_shipped)))
    names = [read_as(e[0]) for e in after if e[2] > 0]
    twice = sorted(set(n for n in names if names.count(n) > 1))
    if twice:
        fail("two tools of the database carry one name, as a person reads them: %r" % twice)
    tool_numbers = [e[1] for e in after if e[1] > 0 and e[2] > 0]
    if len(tool_numbers) != len(set(tool_numbers)):
        fail("two tools of the database carry one tool number: %r" % sorted(tool_numbers))
    renamed = [e for e in added if e[0].startswith("END MILL (") and e[0].endswith(" 2")]
    if not renamed:
        fail("no imported end mill was given a name of its own: %r" % [e[0] for e in added])

    # Reopened, the tree shows the imported tools under their new names; Escape closes it.
    database, region, at = open_database()
    shot("6_reopened", wait_still(region, "the tool database reopened"))
    road.wait_active(database, "the tool database")
    key("Escape")
    try:
        road.wait_gone(database, 20)
    except TimeoutError:
        fail("Escape did not close the reopened tool database")
    if numbers.tool_entries(database_file) != after:
        fail("reopening the tool database and Escape changed it")


def main():
    def steps(home, work):
        road.wait_main_window()
        road.new_job(("600", "400", "18"), shot)
        copy_and_import(home, work)
        step("the tool database road is done")
    road.drive("zentu-real-tools-", steps, prepare)
    print("the real-input tool database road passed")


if __name__ == "__main__":
    main()
