#!/usr/bin/env python3
"""The bill-of-materials check against doctored copies: each fault put into the document,
the exe or the notices must fail it, and the release as built must pass.

Usage: release_bom_check_test.py BOM EXE NOTICES VERSION
"""
import copy
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import release_bom_check as check  # noqa: E402

BOM, EXE, NOTICES, VERSION = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4


def component(bom, name):
    return next(c for c in bom["components"] if c["name"] == name)


class BomCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(BOM, encoding="utf-8") as f:
            cls.bom = json.load(f)
        with open(EXE, "rb") as f:
            cls.exe = f.read()
        with open(NOTICES, encoding="utf-8") as f:
            cls.notices = f.read()

    def problems(self, bom=None, exe=None, notices=None, version=VERSION):
        text = json.dumps(self.bom if bom is None else bom, indent=2)
        return check.check(text, self.exe if exe is None else exe,
                           self.notices if notices is None else notices, version)

    def assertFails(self, problems, *words):
        self.assertTrue(problems, "the check passed")
        self.assertTrue(any(all(w in p for w in words) for p in problems),
                        f"no problem names {words}: {problems}")

    def test_the_release_as_built_passes(self):
        self.assertEqual(self.problems(), [])
        self.assertEqual({n for n, _ in check.notices_libraries(self.notices)},
                         {"libjpeg-turbo", "mingw-w64-crt", "libgcc", "libstdc++"})

    def test_document_faults(self):
        def doctored(change):
            bom = copy.deepcopy(self.bom)
            change(bom)
            return bom

        cases = [
            ("another library's version",
             lambda b: component(b, "libjpeg-turbo").update(version="2.1.6"),
             ("libjpeg-turbo 2.1.6", "notices do not list")),
            ("a library left out",
             lambda b: b["components"].remove(component(b, "libstdc++")),
             ("libstdc++ 12.2.0", "does not name")),
            ("a library the notices do not know",
             lambda b: b["components"].append(dict(component(b, "libgcc"), name="zlib",
                                                   version="1.2.13", **{"bom-ref": "zlib"})),
             ("zlib 1.2.13", "notices do not list")),
            ("another exe's hash",
             lambda b: b["metadata"]["component"]["hashes"][0].update(content="0" * 64),
             ("SHA-256", "not the exe's")),
            ("another program version",
             lambda b: b["metadata"]["component"].update(version="0.9"),
             ("not of tremblix",)),
            ("a licence exception SPDX does not know",
             lambda b: component(b, "libgcc")["licenses"][0].update(
                 expression="GPL-3.0-or-later WITH GCC-exception-9"),
             ("libgcc", "no SPDX licence expression")),
            ("a licence identifier SPDX does not know",
             lambda b: component(b, "mingw-w64-crt").update(
                 licenses=[{"license": {"id": "ZPL-9.9"}}]),
             ("not valid CycloneDX 1.5",)),
            ("no licence",
             lambda b: component(b, "libjpeg-turbo").pop("licenses"),
             ("libjpeg-turbo has no licence",)),
            ("another format version",
             lambda b: b.update(specVersion="1.9"),
             ("CycloneDX 1.9, not 1.5",)),
            ("a hash that is no SHA-256",
             lambda b: b["metadata"]["component"]["hashes"][0].update(content="xyz"),
             ("not valid CycloneDX 1.5",)),
            ("a component without a name",
             lambda b: component(b, "libgcc").pop("name"),
             ("not valid CycloneDX 1.5",)),
            ("a package URL that is none",
             lambda b: component(b, "libgcc").update(purl="deb/gcc@12"),
             ("libgcc's package URL",)),
        ]
        for what, change, words in cases:
            with self.subTest(what):
                self.assertFails(self.problems(bom=doctored(change)), *words)

    def test_exe_and_notices_faults(self):
        listed = "  4. libstdc++ 12.2.0,"
        self.assertIn(listed, self.notices)
        cases = [
            ("the exe changed by one byte", dict(exe=self.exe[:-1] + bytes([self.exe[-1] ^ 1])),
             ("not the exe's",)),
            ("a library's version in the notices",
             dict(notices=self.notices.replace("mingw-w64-crt 10.0.0", "mingw-w64-crt 11.0.0")),
             ("mingw-w64-crt 11.0.0", "does not name")),
            ("a library left out of the notices",
             dict(notices=self.notices.replace(listed, "  4. (none)")),
             ("libstdc++ 12.2.0", "notices do not list")),
            ("a library more in the notices",
             dict(notices=self.notices.replace(listed, "  5. zlib 1.2.13 (none)\n" + listed)),
             ("zlib 1.2.13", "does not name")),
            ("another version asked for", dict(version="1.0.0.1"), ("not of tremblix",)),
        ]
        for what, changed, words in cases:
            with self.subTest(what):
                self.assertFails(self.problems(**changed), *words)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
