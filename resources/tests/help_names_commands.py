#!/usr/bin/env python3
"""The user manual and the README name every command of the menu bar a person can reach, and every
key the menus and the main window bind.

The menu bar is read from its resource (menus/128.xrc), less the commands the program trims from it
(app/BramlexMenuTrim.cpp, by their names in the tables of command ids); the window's own keys
from util/controls/BramlexAccelerators.cpp. A label must stand in the manual's "Menus" section and in
the README; a key in the manual's "Keys" section and in the README. Prints what is missing and
exits 1.

usage: help_names_commands.py SOURCE_DIR
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

XRC = "{http://www.wxwidgets.org/wxxrc}"
PRODUCT_PLACEHOLDER, PRODUCT = "Tessak Pro", "Zentu"


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        return f.read()


def trimmed_ids(root):
    """The command ids the program takes out of its menus."""
    numbers = {}
    for table in ("geometry/b3dCommandIds.h", "drawing/vcCommandIds.h", "util/controls/utCommandIds.h"):
        numbers.update(re.findall(r"constexpr int (\w+) = (\d+);", read(root, table)))
    trim = read(root, "app/BramlexMenuTrim.cpp")
    removed = trim[trim.index("kRemoved[]"):trim.index("};", trim.index("kRemoved[]"))]
    return {int(numbers[name]) for name in re.findall(r"cmd::(\w+)", removed)}


def menu_items(root):
    """(menu, label, key or None) of every item of the menu bar that the program keeps."""
    trimmed = trimmed_ids(root)
    items = []

    def walk(node, menu):
        for child in node.findall(XRC + "object"):
            kind, name = child.get("class"), child.get("name") or ""
            label = child.find(XRC + "label")
            text = label.text.replace("&", "").replace("...", "").strip() if label is not None else ""
            text = text.replace(PRODUCT_PLACEHOLDER, PRODUCT)
            if kind == "wxMenuItem" and not (name.startswith("cmd") and int(name[3:]) in trimmed):
                accel = child.find(XRC + "accel")
                items.append((menu, text, accel.text.strip() if accel is not None else None))
            elif kind == "wxMenu":
                walk(child, menu or text)
                if menu:  # a submenu is reached by its own label too
                    items.append((menu, text, None))

    walk(ET.fromstring(read(root, "resources/Language/ENU/menus/128.xrc")).find(XRC + "object"), "")
    return items


def window_keys(root):
    """The keys the main window binds itself: Ctrl with a letter, and the function keys."""
    text = read(root, "util/controls/BramlexAccelerators.cpp")
    keys = {"Ctrl+" + letter for letter in re.findall(r"\{wxACCEL_CTRL, '(\w)'", text)}
    for key, ctrl, shift in re.findall(r"\{WXK_(F\d+), (true|false), (true|false), cmd::\w+\}", text):
        keys.add(("Ctrl+" if ctrl == "true" else "") + ("Shift+" if shift == "true" else "") + key)
    if "WXK_PAGEDOWN" in text:
        keys.add("Page Down")
    if "WXK_PAGEUP" in text:
        keys.add("Page Up")
    return keys


def section(text, heading):
    start = text.index("# " + heading + "\n")
    end = text.find("\n# ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    manual = read(root, "resources/Help/Help.txt")
    menus, keys = section(manual, "Menus"), section(manual, "Keys")
    # The README wraps its lines: words are compared across line ends.
    readme = " ".join(read(root, "README.md").split())
    items = menu_items(root)
    problems = []
    for menu, label, key in items:
        if label not in menus:
            problems.append("the manual's Menus section does not name %s > %s" % (menu, label))
        if label not in readme:
            problems.append("README.md does not name %s > %s" % (menu, label))
    bound = {key for _, _, key in items if key} | window_keys(root)
    for key in sorted(bound):
        if not re.search(r"(?<![\w+])" + re.escape(key) + r"(?![\w+])", keys):
            problems.append("the manual's Keys section does not name %s" % key)
        if not re.search(r"(?<![\w+])" + re.escape(key) + r"(?![\w+])", readme):
            problems.append("README.md does not name the key %s" % key)
    for problem in problems:
        print(problem)
    if not items or not bound:
        print("no menu items or keys read: the resources moved?")
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
