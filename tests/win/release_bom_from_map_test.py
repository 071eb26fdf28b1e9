#!/usr/bin/env python3
"""The bill of materials is made from what the linker took: the release build's packaging
runs again on doctored copies of the exe's link map, into a folder of its own. A file linked
from no library the packaging knows must stop it, and a library the linker took nothing
from must be left out of the document.

Usage: release_bom_from_map_test.py CMAKE PACKAGE_SCRIPT PACKAGE_ARGS MAP
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

CMAKE, SCRIPT, ARGS, MAP = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4


def package(map_text):
    """Runs the packaging on MAP_TEXT; returns (exit code, its output, the document's
    component names or None)."""
    with tempfile.TemporaryDirectory() as out:
        map_path = os.path.join(out, "doctored.map")
        with open(map_path, "w", encoding="utf-8") as f:
            f.write(map_text)
        run = subprocess.run([CMAKE, f"-DARGS={ARGS}", f"-DMAP={map_path}", f"-DOUT={out}",
                              "-P", SCRIPT], capture_output=True, text=True)
        boms = [n for n in os.listdir(out) if n.endswith(".cdx.json")]
        names = None
        if boms:
            with open(os.path.join(out, boms[0]), encoding="utf-8") as f:
                names = [c["name"] for c in json.load(f)["components"]]
        return run.returncode, run.stdout + run.stderr, names


class BomFromMap(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(MAP, encoding="utf-8") as f:
            cls.map = f.read()
        cls.lines = cls.map.splitlines(keepends=True)

    def with_member(self, line):
        """The map with LINE as the first archive member included."""
        at = self.map.index("\n", self.map.index("Archive member included")) + 1
        return self.map[:at] + line + self.map[at:]

    def test_the_map_as_linked_names_the_four_libraries(self):
        code, output, names = package(self.map)
        self.assertEqual(code, 0, output)
        self.assertEqual(names, ["libjpeg-turbo", "mingw-w64-crt", "libgcc", "libstdc++"])

    def test_a_file_of_an_unknown_library_stops_it(self):
        cases = [
            ("an archive member", self.with_member("/opt/zlib/lib/libz.a(inflate.o)\n"
                                                   "                              x (inflate)\n"),
             "/opt/zlib/lib/libz.a"),
            ("an object file loaded whole",
             self.map.replace("LOAD ", "LOAD /opt/extra/crtfast.o\nLOAD ", 1), "/opt/extra/crtfast.o"),
            ("no linked file at all", "nothing here\n", "names no linked file"),
        ]
        for what, map_text, named in cases:
            with self.subTest(what):
                code, output, names = package(map_text)
                self.assertNotEqual(code, 0, f"the packaging passed: {names}")
                self.assertIn(named, output.replace("\n", " ").replace("  ", " "))
                self.assertIsNone(names, "a document was written all the same")

    def test_a_library_the_linker_took_nothing_from_is_left_out(self):
        without = "".join(l for l in self.lines if "libstdc++.a(" not in l)
        self.assertNotEqual(without, self.map)
        code, output, names = package(without)
        self.assertEqual(code, 0, output)
        self.assertEqual(names, ["libjpeg-turbo", "mingw-w64-crt", "libgcc"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
