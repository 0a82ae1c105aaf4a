#!/usr/bin/env python3
"""The tier check on tiny trees: a clean one passes, and each way up an order
fails with the offence named (scripts/test.sh runs it before the check).

    python3 scripts/check_tiers_test.py
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_tiers.py")

# Three user-interface folders and a model folder that keep to their orders. The comment names a link
# up the order that nothing makes.
# What the check reads of the links is what CMake makes of them, so the tiny tree configures: a library of
# each folder from a stand-in source, and Qt's widgets as a name to link.
ROOT = """cmake_minimum_required(VERSION 3.25)
project(tiny LANGUAGES CXX)
add_library(Qt6::Widgets INTERFACE IMPORTED)
add_library(Qt6::Core INTERFACE IMPORTED)
function(qm_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp" "")
  add_library(${target} STATIC "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()
file(GLOB folders LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/src/*")
foreach(folder IN LISTS folders)
  if(EXISTS "${folder}/CMakeLists.txt")
    add_subdirectory("${folder}")
  endif()
endforeach()
"""

CLEAN = {
    "CMakeLists.txt": ROOT,
    "src/uicommon/CMakeLists.txt": "qm_library(uicommon DEPS Qt6::Widgets)\n",
    "src/uicommon/shared.h": "#pragma once\n",
    "src/glyphedit/CMakeLists.txt": "qm_library(glyphedit DEPS uicommon Qt6::Widgets)\n",
    "src/glyphedit/frames.glyph.h": '#pragma once\n#include "uicommon/shared.h"\n',
    "src/dialogs/CMakeLists.txt": "qm_library(dialogs DEPS uicommon Qt6::Widgets)\n",
    "src/dialogs/fontdialogs.h": "#pragma once\n#include <uicommon/shared.h>\n",
    "src/overview/CMakeLists.txt": ("qm_library(overview DEPS uicommon Qt6::Widgets)\n"
                                    "# not target_link_libraries(overview PRIVATE glyphedit): uicommon opens glyph windows\n"),
    "src/overview/fontwindow.cpp": '#include "uicommon/shared.h"\n#include <vector>\n',
    "src/tables/CMakeLists.txt": "qm_library(tables DEPS Qt6::Core)\n",
    "src/tables/tablelist.h": "#pragma once\n#include <cstdint>\n",
}


def run_check(files):
    """The check's exit code and output over a tree of the given files."""
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(text)
        done = subprocess.run([sys.executable, CHECK, root], cwd=root, capture_output=True, text=True)
        return done.returncode, done.stdout


class TierCheck(unittest.TestCase):
    def test_a_tree_within_its_orders_passes(self):
        code, out = run_check(CLEAN)
        self.assertEqual(code, 0, out)

    def test_each_way_up_fails_naming_its_place(self):
        # (what, the file changed, the text it gets, the offence printed)
        cases = [
            ("an include in angle brackets", "src/overview/fontwindow.cpp", "#include <glyphedit/frames.glyph.h>\n",
             "src/overview/fontwindow.cpp:1: overview/ includes <glyphedit/frames.glyph.h> of glyphedit/, "
             "later in the user interface's order"),
            ("a quoted include of a folder after the font window", "src/overview/fontwindow.cpp",
             '#include "dialogs/fontdialogs.h"\n',
             "src/overview/fontwindow.cpp:1: overview/ includes \"dialogs/fontdialogs.h\" of dialogs/, "
             "later in the user interface's order"),
            ("a target_link_libraries beside qm_library", "src/overview/CMakeLists.txt",
             "qm_library(overview DEPS uicommon Qt6::Widgets)\ntarget_link_libraries(overview PRIVATE glyphedit)\n",
             "src/overview/CMakeLists.txt: overview links glyphedit, later in the user interface's order"),
            ("a model library linking the user interface", "src/tables/CMakeLists.txt",
             "qm_library(tables DEPS Qt6::Core)\ntarget_link_libraries(tables PUBLIC dialogs)\n",
             "src/tables/CMakeLists.txt: tables links dialogs of the higher dialogs/"),
            ("a model library linking Qt Widgets", "src/tables/CMakeLists.txt",
             "qm_library(tables DEPS Qt6::Core Qt6::Widgets)\n",
             "src/tables/CMakeLists.txt: tables links Qt Widgets or a widget half (Qt6::Widgets)"),
            # The forms a reading of the text would let through.
            ("an include spelled from the current folder", "src/uicommon/shared.h",
             '#pragma once\n#include "./glyphedit/frames.glyph.h"\n',
             "src/uicommon/shared.h:2: uicommon/ includes \"./glyphedit/frames.glyph.h\" of glyphedit/, "
             "later in the user interface's order"),
            ("a quoted library name", "src/uicommon/CMakeLists.txt",
             'qm_library(uicommon DEPS Qt6::Widgets)\ntarget_link_libraries(uicommon PRIVATE "glyphedit")\n',
             "src/uicommon/CMakeLists.txt: uicommon links glyphedit, later in the user interface's order"),
            ("a library named through a variable", "src/uicommon/CMakeLists.txt",
             "qm_library(uicommon DEPS Qt6::Widgets)\nset(_up glyphedit)\n"
             "target_link_libraries(uicommon PRIVATE ${_up})\n",
             "src/uicommon/CMakeLists.txt: uicommon links glyphedit, later in the user interface's order"),
            ("a link set as a property", "src/uicommon/CMakeLists.txt",
             "qm_library(uicommon DEPS Qt6::Widgets)\n"
             "set_property(TARGET uicommon APPEND PROPERTY LINK_LIBRARIES glyphedit)\n",
             "src/uicommon/CMakeLists.txt: uicommon links glyphedit, later in the user interface's order"),
        ]
        for what, rel, text, offence in cases:
            with self.subTest(what):
                code, out = run_check({**CLEAN, rel: text})
                self.assertEqual(code, 1, out)
                self.assertIn(offence, out)


if __name__ == "__main__":
    unittest.main()
