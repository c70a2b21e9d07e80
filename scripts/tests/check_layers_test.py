#!/usr/bin/env python3
"""The window rules of scripts/check-layers on small trees: a wrong include is found, with its file
and line, and the includes the rules allow pass. Exits 1 on the first rule that does not hold."""
import importlib.machinery
import importlib.util
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
loader = importlib.machinery.SourceFileLoader("check_layers", os.path.join(HERE, "..", "check-layers"))
spec = importlib.util.spec_from_loader("check_layers", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)


def tree(files, root):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return root


CASES = [
    # (what, files, problems expected: (file:line, folder above))
    ("the drawing includes the document",
     {"drawing/vcTool.cpp": '#include "drawing/vcTool.h"\n#include "document/BramlexCadDoc.h"\n'},
     [("drawing/vcTool.cpp:2", "document/")]),
    ("the drawing includes a form, the text blocks and the shell",
     {"drawing/vcA.h": '#pragma once\n#include "forms/MirrorSelection.h"\n',
      "drawing/sub/vcB.cpp": '#include "text/windows/txtBlock.h"\n#include "app/BramlexApp.h"\n'},
     [("drawing/sub/vcB.cpp:1", "text/windows/"), ("drawing/sub/vcB.cpp:2", "app/"), ("drawing/vcA.h:2", "forms/")]),
    ("the drawing on the core and the import's core reader",
     {"drawing/vcC.cpp": '#include "geometry/geBox2.h"\n#include "import/reader/dxfReader.h"\n'
                         '#include "util/controls/utCommandIds.h"\n#include <wx/window.h>\n'},
     []),
    ("the drawing's tests run on the document",
     {"drawing/tests/vcTool_test.cpp": '#include "document/BramlexCadDoc.h"\n'},
     []),
    ("the operations, tests included, stay below the shell",
     {"operations/tests/Form_test.cpp": '#include "app/MainFrame.h"\n',
      "operations/Form.cpp": '#include "document/BramlexCadDoc.h"\n'},
     [("operations/tests/Form_test.cpp:1", "app/")]),
]


def main():
    failed = 0
    for what, files, expected in CASES:
        with tempfile.TemporaryDirectory(prefix="check_layers_") as root:
            found = sorted(check.scan_window(tree(files, root)))
        wanted = sorted(f"{where}: " for where, _ in expected)
        ok = len(found) == len(expected) and all(
            f.startswith(where + ": ") and f.endswith(f"is below {folder})")
            for f, (where, folder) in zip(found, sorted(expected)))
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            failed += 1
            print("      expected: " + (", ".join(wanted) or "nothing"))
            print("      found:    " + (", ".join(found) or "nothing"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
