#!/usr/bin/env python3
"""The layering check itself: the source tree with one deliberate fault laid over it must fail,
with the fault named. Each case builds a tree of links to the real sources in a temporary folder,
replaces or adds one file, and runs scripts/check-layers on it.

usage: check_layers_test.py SOURCE_ROOT
"""
import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-layers")


def load_check():
    loader = importlib.machinery.SourceFileLoader("check_layers", CHECK)
    spec = importlib.util.spec_from_loader("check_layers", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def overlay(tmp, files):
    """A tree in tmp that links to ROOT everywhere but the given files (path -> text)."""
    def link_dir(real, made, rel):
        os.makedirs(made, exist_ok=True)
        wanted = {p for p in files if p.startswith(rel)}
        for name in sorted(os.listdir(real)):
            path = rel + name
            if path in files:
                continue
            if any(w.startswith(path + "/") for w in wanted):
                link_dir(os.path.join(real, name), os.path.join(made, name), path + "/")
            else:
                os.symlink(os.path.join(real, name), os.path.join(made, name))
    link_dir(ROOT, tmp, "")
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(tmp, path)), exist_ok=True)
        with open(os.path.join(tmp, path), "w", encoding="utf-8") as f:
            f.write(text)


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


class CheckLayers(unittest.TestCase):
    def run_check(self, files):
        with tempfile.TemporaryDirectory() as tmp:
            overlay(tmp, files)
            done = subprocess.run([sys.executable, CHECK, tmp], capture_output=True, text=True, timeout=300)
        return done.returncode, done.stdout

    def assertFails(self, files, expected):
        code, out = self.run_check(files)
        self.assertEqual(code, 1, out)
        self.assertIn(expected, out)

    def test_the_tree_as_it_is_passes(self):
        code, out = self.run_check({})
        self.assertEqual(code, 0, out)

    def test_an_include_against_the_window_order_fails(self):
        cases = [
            ("forms/zzWrongWay.cpp", '#include "operations/uiToolChooser.h"\n',
             "forms/zzWrongWay.cpp:1: operations/uiToolChooser.h (forms/ is below operations/"),
            ("view3d/windows/zzWrongWay.cpp", '\n#include "app/MainFrame.h"\n',
             "view3d/windows/zzWrongWay.cpp:2: app/MainFrame.h (view3d/ is below app/"),
            ("util/controls/zzWrongWay.h", '#pragma once\n#include "drawing/windows/vcCadViewWindow.h"\n',
             "util/controls/zzWrongWay.h:2: drawing/windows/vcCadViewWindow.h (util/controls/ is below drawing/windows/"),
            ("drawing/windows/zzWrongWay.cpp", '#include "document/BramlexCadDoc.h"\n',
             "drawing/windows/zzWrongWay.cpp:1: document/BramlexCadDoc.h (drawing/windows/ is below document/"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                self.assertFails({path: text}, expected)
        # A test may drive its floor from above: tests are outside the order.
        code, out = self.run_check({"forms/tests/zzFromAbove.cpp": '#include "app/MainFrame.h"\n'})
        self.assertEqual(code, 0, out)

    def test_the_toolkit_in_the_drawing_model_fails(self):
        # The drawing's model is a core floor: no wx header and nothing of the window side, its own
        # windows/ folder included; the document, the forms and the text blocks it holds as roles.
        tool = read("drawing/vcCadTool.cpp")
        below = tool.count("\n") + 1
        cases = [
            ("drawing/vcCadTool.cpp", tool + "#include <wx/window.h>\n",
             "drawing/vcCadTool.cpp:%d: wx/window.h (a wxWidgets header in the core)" % below),
            ("drawing/zzWrongWay.h", '#pragma once\n#include "drawing/windows/vcToolCursors.h"\n',
             "drawing/zzWrongWay.h:2: drawing/windows/vcToolCursors.h (the window side, above every core folder)"),
            ("drawing/zzWrongWay.cpp", '#include "util/controls/utCommandIds.h"\n',
             "drawing/zzWrongWay.cpp:1: util/controls/utCommandIds.h (the window side, above every core folder)"),
            ("drawing/vcCadTool.cpp", tool + '#include "document/BramlexCadDoc.h"\n',
             "drawing/vcCadTool.cpp:%d: document/BramlexCadDoc.h (the window side, above every core folder)" % below),
            ("drawing/zzWrongWay.cpp", '#include "text/windows/txtBlock.h"\n',
             "drawing/zzWrongWay.cpp:1: text/windows/txtBlock.h (the window side, above every core folder)"),
            ("drawing/tests/zzWrongWay_test.cpp", '#include "document/tests/EditFixture.h"\n',
             "drawing/tests/zzWrongWay_test.cpp:1: document/tests/EditFixture.h (the window side, above every core folder)"),
            ("geometry/zzWrongWay.h", '#pragma once\n#include "drawing/vcCadView.h"\n',
             "geometry/zzWrongWay.h:2: drawing/vcCadView.h (drawing/ is above geometry/)"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path, expected=expected):
                self.assertFails({path: text}, expected)
        # Its windows take the toolkit.
        code, out = self.run_check({"drawing/windows/zzWindow.cpp": "#include <wx/window.h>\n"})
        self.assertEqual(code, 0, out)

    def test_a_pending_file_that_no_longer_crosses_must_leave_the_list(self):
        pending = load_check().WINDOW_PENDING
        if not pending:
            self.skipTest("no file is pending")
        path = sorted(pending)[0]
        floors = pending[path]
        kept = "".join(line for line in read(path).splitlines(True)
                       if not any(f'"{floor}/' in line for floor in floors) or "#include" not in line)
        self.assertFails({path: kept}, f"{path} no longer includes")

    def test_the_program_material_block_below_the_window_side_fails(self):
        cases = [
            ("toolpath/mcToolpathPosData.cpp", "m_material ? m_material->MaterialZToOriginZ(z) : z",
             "GetJobMaterialBlock().MaterialZToOriginZ(z)", "GetJobMaterialBlock"),
            ("jobfile/JobRun.cpp", "context.material = job.material;", "context.material = GetJobMaterialBlock();",
             "GetJobMaterialBlock"),
            ("jobfile/program/zentu-job.cpp", "public jobfile::JobUnitsHost", "public mcJobServices",
             "mcJobServices"),
        ]
        for path, old, new, word in cases:
            with self.subTest(path=path):
                text = read(path)
                faulty = text.replace(old, new, 1)
                self.assertNotEqual(faulty, text)
                code, out = self.run_check({path: faulty})
                self.assertEqual(code, 1, out)
                self.assertRegex(out, f"{path}:\\d+: {word} \\(a toolpath stands on the block its job hands it")

    def test_the_declared_window_floors_are_true_and_without_a_cycle(self):
        cmake = read("CMakeLists.txt")
        cycle = cmake.replace("zentu_floor(util/controls NAME controls WINDOW DEPENDS",
                              "zentu_floor(util/controls NAME controls WINDOW DEPENDS app")
        self.assertNotEqual(cycle, cmake)
        self.assertFails({"CMakeLists.txt": cycle}, "the window floors' DEPENDS go round")
        unused = cmake.replace("zentu_floor(tools/windows NAME tools_windows WINDOW DEPENDS controls",
                               "zentu_floor(tools/windows NAME tools_windows WINDOW DEPENDS controls drawing_windows")
        self.assertNotEqual(unused, cmake)
        self.assertFails({"CMakeLists.txt": unused},
                         "tools/windows declares DEPENDS on drawing/windows/, which none of its files includes")


if __name__ == "__main__":
    unittest.main()
