#!/usr/bin/env python3
"""Tests of the source checks in scripts/: each check runs on a small tree made for the case and
must pass a sound tree and fail, naming the file and line, on one bad line.

usage: scripts/tests/checks_test.py (the check_scripts test)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def run_check(name, files):
    """Runs scripts/<name> on a tree holding files ({path: text}); its exit status and output."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(textwrap.dedent(text))
        done = subprocess.run([sys.executable, os.path.join(SCRIPTS, name), root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class CommandIds(unittest.TestCase):
    TREE = {
        "geometry/b3dCommandIds.h": "namespace cmd {\nconstexpr int TopView = 32978;\n}\n",
        "drawing/vcCommandIds.h": "namespace cmd {\nconstexpr int SelectAll = 32981;\n}\n",
        "util/controls/utCommandIds.h": """\
            namespace cmd {
            constexpr int Circle = 32787;
            constexpr int Open = 57601;
            constexpr int NewJobFromClipboard = 881;
            }
            """,
        "resources/Language/ENU/menus/128.xrc": '<object class="wxMenuItem" name="cmd32787"/>\n',
        "resources/Language/ENU/toolbars/128.txt": "# icons\n32978 32981 0 57601\n",
        "app/Uses.cpp": """\
            int ids[] = {cmd::Circle, cmd::TopView, cmd::SelectAll, cmd::Open, cmd::NewJobFromClipboard};
            // 33211 in a comment, "33211" in a string
            const char* text = "33211";
            int size = 200, wait = 60000, strings = 57345;
            """,
    }

    def check(self, extra):
        tree = dict(self.TREE)
        tree.update(extra)
        return run_check("check-command-ids", tree)

    def test_a_sound_tree_passes(self):
        status, output = self.check({})
        self.assertEqual(status, 0, output)

    def test_bad_lines_fail_with_their_place(self):
        cases = [
            # (what the bad line is, the line, what the check says)
            ("a named id as a number", "int id = 32787;\n", "app/Bad.cpp:1: 32787 is written for cmd::Circle"),
            ("an unnamed id in a table", "int removed[] = {cmd::Circle,\n 33211};\n",
             "app/Bad.cpp:2: 33211 is a command id without a name"),
            ("an unnamed framework id", "Post(57602);\n", "app/Bad.cpp:1: 57602 is a command id without a name"),
            ("a named id below the command ranges", "int id = 881;\n",
             "app/Bad.cpp:1: 881 is written for cmd::NewJobFromClipboard"),
        ]
        for what, line, said in cases:
            with self.subTest(what):
                status, output = self.check({"app/Bad.cpp": line})
                self.assertEqual(status, 1, output)
                self.assertIn(said, output)

    def test_a_number_said_to_be_no_command_passes(self):
        status, output = self.check({"app/Marked.cpp": "// The table's two halves (not a command).\nint half = 32768;\n"})
        self.assertEqual(status, 0, output)

    def test_a_menu_command_without_a_name_fails(self):
        status, output = self.check({"resources/Language/ENU/menus/142.xrc": '<object name="cmd33333"/>\n'})
        self.assertEqual(status, 1, output)
        self.assertIn("command 33333 has no name in the table", output)


class PlatformCalls(unittest.TestCase):
    TREE = {
        "platform/DiskFiles.cpp": "#include <unistd.h>\nint Sync(int fd) { return ::fsync(fd); }\n",
        "util/utSaver.cpp": """\
            #include <cstdio>
            #include "platform/DiskFiles.h"
            // fsync(fd) in a comment, "unlink(" in a string
            bool Save(Writer& out) { return out.write(1) && Reader::read(2) && std::rename("a", "b") == 0; }
            """,
        "util/tests/utSaver_test.cpp": "#include <unistd.h>\nint id = getpid();\n",
    }

    def check(self, extra):
        tree = dict(self.TREE)
        tree.update(extra)
        return run_check("check-platform-calls", tree)

    def test_a_sound_tree_passes(self):
        status, output = self.check({})
        self.assertEqual(status, 0, output)

    def test_bad_lines_fail_with_their_place(self):
        cases = [
            ("a system header", "#include <vector>\n#include <sys/stat.h>\n", "util/Bad.cpp:2: <sys/stat.h>"),
            ("a system call", "int f()\n{\n    return getpid();\n}\n", "util/Bad.cpp:3: getpid()"),
            ("a global read", "long n = ::read(fd, b, 4);\n", "util/Bad.cpp:1: read()"),
            ("a system header after code", "int f();\n#include <poll.h>\n", "util/Bad.cpp:2: <poll.h>"),
            ("a library loaded by hand", "void* h = dlopen(name, 2);\n", "util/Bad.cpp:1: dlopen()"),
            ("the heap's top", "bool below = p < sbrk(0);\n", "util/Bad.cpp:1: sbrk()"),
        ]
        for what, text, said in cases:
            with self.subTest(what):
                status, output = self.check({"util/Bad.cpp": text})
                self.assertEqual(status, 1, output)
                self.assertIn(said, output)


class PathConversions(unittest.TestCase):
    TREE = {
        "util/utFilePaths.cpp": """\
            #include "util/utFilePaths.h"
            std::wstring utWidePath(const std::filesystem::path& path) { return utWidePath(path.native()); }
            """,
        "app/Recent.cpp": """\
            #include "util/utFilePaths.h"
            // path.wstring() in a comment, "fs::path(L\"x\")" in a string
            bool Exists(const std::wstring& path) { return std::filesystem::exists(utFsPath(path)); }
            std::wstring Folder(const std::filesystem::path& p) { return utWidePath(p.parent_path()) + L"/"; }
            std::string Bytes(const std::filesystem::path& p) { return p.string(); }
            wxString Label(const wxString& name) { return name.ToStdString(wxConvUTF8); }
            """,
        "app/tests/Recent_test.cpp": 'std::string label = item->GetItemLabelText().ToStdString();\n',
    }

    def check(self, extra):
        tree = dict(self.TREE)
        tree.update(extra)
        return run_check("check-path-conversions", tree)

    def test_a_sound_tree_passes(self):
        status, output = self.check({})
        self.assertEqual(status, 0, output)

    def test_bad_lines_fail_with_their_place(self):
        cases = [
            ("a path built from wide text", "int a;\nconst std::filesystem::path file(std::wstring(L\"Auftr\u00e4ge\"));\n",
             "app/Bad.cpp:2: a std::filesystem::path made from wide text"),
            ("a path built from a wide literal", "auto p = fs::path{L\"x.tsk\"};\n",
             "app/Bad.cpp:1: a std::filesystem::path made from wide text"),
            ("a path built from a wxString's wide text", "fs::path p = dialog.GetPath().ToStdWstring();\n",
             "app/Bad.cpp:1: a std::filesystem::path made from wide text"),
            ("a path asked for its wide text", "std::wstring w = (folder / name).wstring();\n",
             "app/Bad.cpp:1: a path asked for its wide text"),
            ("a test asking too", "EXPECT_EQ(a, b.generic_wstring());\n", "app/Bad.cpp:1: a path asked for its wide text"),
            ("a filesystem call given wide text", "if (std::filesystem::exists(L\"/tmp\")) {}\n",
             "app/Bad.cpp:1: a std::filesystem function given wide text"),
            ("a path joined with a wide literal", "auto p = folder / L\"x\";\n", "app/Bad.cpp:1: a path joined with a wide literal"),
            ("u8path", "auto p = std::filesystem::u8path(name);\n", "app/Bad.cpp:1: std::filesystem::u8path"),
            ("the C library's conversion", "size_t n = wcstombs(out, in, 9);\n",
             "app/Bad.cpp:1: wide text converted through the C library's locale"),
            ("a codecvt facet", "std::wstring_convert<std::codecvt_utf8<wchar_t>> c;\n",
             "app/Bad.cpp:1: wide text converted through a locale's codecvt facet"),
            ("a path's bytes made a wxString", "image.SaveFile(wxString(path.string()));\n",
             "app/Bad.cpp:1: a path's bytes made a wxString through the current locale"),
            ("wx's locale conversion in the program", "std::string s = name.ToStdString();\n",
             "app/Bad.cpp:1: a wxString converted through the current locale"),
        ]
        for what, text, said in cases:
            with self.subTest(what):
                status, output = self.check({"app/Bad.cpp": text})
                self.assertEqual(status, 1, output)
                self.assertIn(said, output)

    def test_objects_show_the_conversions_the_sources_hide(self):
        """A wide string handed to a function that takes a path reads as sound text; the object
        the compiler makes of it holds the standard library's wide conversion."""
        compiler = os.environ.get("ZENTU_CXX") or shutil.which("c++") or shutil.which("g++")
        if not compiler:
            self.skipTest("no C++ compiler to make the objects")
        sources = {
            "hidden": "#include <filesystem>\n#include <string>\n"
                      "bool Exists(const std::wstring& p) { return std::filesystem::exists(p); }\n",
            "sound": "#include <filesystem>\n#include <string>\n"
                     "bool Exists(const std::string& p) { return std::filesystem::exists(p); }\n",
        }
        with tempfile.TemporaryDirectory() as root:
            objects = []
            for name, text in sources.items():
                source = os.path.join(root, name + ".cpp")
                with open(source, "w", encoding="utf-8") as f:
                    f.write(text)
                objects.append(os.path.join(root, name + ".o"))
                subprocess.run([compiler, "-std=c++20", "-O2", "-c", source, "-o", objects[-1]], check=True)
            listing = os.path.join(root, "objects.txt")
            for chosen, status in ((objects[1:], 0), (objects, 1)):
                with open(listing, "w", encoding="utf-8") as f:
                    f.write("\n".join(chosen) + "\n")
                tree = os.path.join(root, "tree")
                os.makedirs(tree, exist_ok=True)
                done = subprocess.run([sys.executable, os.path.join(SCRIPTS, "check-path-conversions"), "--objects",
                                       listing, tree], capture_output=True, text=True)
                self.assertEqual(done.returncode, status, done.stdout + done.stderr)
            self.assertIn("hidden.o: makes a std::filesystem::path from wide text", done.stdout)
            self.assertNotIn("sound.o", done.stdout)


if __name__ == "__main__":
    unittest.main()
