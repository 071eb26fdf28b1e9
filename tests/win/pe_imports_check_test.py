#!/usr/bin/env python3
"""The import check against doctored copies: each fault put into the release exe's header or
into the list of allowed imports must fail it, and the exe and list as committed must pass.

Usage: pe_imports_check_test.py EXE ALLOWED_IMPORTS
"""
import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_imports_check as check  # noqa: E402

EXE, LISTED = sys.argv[1:3] if len(sys.argv) >= 3 else (None, None)


def problems_of(data, listed_text):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as file:
        file.write(listed_text)
    try:
        allowed, problems = check.read_allowed(file.name)
    finally:
        os.unlink(file.name)
    found, _ = check.check(check.Pe(data), allowed)
    return problems + found


def doctored(data, offset, fmt, value):
    copy = bytearray(data)
    struct.pack_into(fmt, copy, offset, value)
    return bytes(copy)


class ImportCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(EXE, "rb") as file:
            cls.exe = file.read()
        with open(LISTED, encoding="utf-8") as file:
            cls.listed = file.read()
        pe = struct.unpack_from("<I", cls.exe, 0x3C)[0]
        cls.characteristics = pe + 22
        cls.optional = pe + 24

    def assertFails(self, problems, *words):
        self.assertTrue(problems, "the check passed")
        self.assertTrue(any(all(w in p for w in words) for p in problems),
                        f"no problem names {words}: {problems}")

    def test_the_committed_exe_and_list_pass(self):
        self.assertEqual(problems_of(self.exe, self.listed), [])

    def test_list_faults(self):
        cases = [
            ("a function dropped from the list",
             self.listed.replace("user32.dll SetTimer ", "# "), ("user32.dll!SetTimer",)),
            ("a DLL dropped from the list",
             "\n".join(l for l in self.listed.splitlines() if not l.startswith("ole32.dll")),
             ("ole32.dll", "OleInitialize")),
            ("a function newer than Windows 7",
             self.listed.replace("user32.dll SetTimer Windows-2000", "user32.dll SetTimer Windows-10"),
             ("SetTimer", "Windows-10")),
            ("msvcrt's mark on another DLL",
             self.listed.replace("user32.dll SetTimer Windows-2000", "user32.dll SetTimer system-msvcrt"),
             ("SetTimer", "system-msvcrt")),
            ("a line without its minimum",
             self.listed.replace("user32.dll SetTimer Windows-2000", "user32.dll SetTimer"),
             ("expected DLL FUNCTION MINIMUM",)),
        ]
        for name, listed, words in cases:
            with self.subTest(name):
                self.assertNotEqual(listed, self.listed, "the fault was not put in")
                self.assertFails(problems_of(self.exe, listed), *words)

    def test_header_faults(self):
        dll_characteristics = struct.unpack_from("<H", self.exe, self.optional + 70)[0]
        characteristics = struct.unpack_from("<H", self.exe, self.characteristics)[0]
        cases = [
            ("subsystem version 6.2 (Windows 8)",
             doctored(doctored(self.exe, self.optional + 48, "<H", 6), self.optional + 50, "<H", 2),
             ("subsystem version 6.2",)),
            ("operating-system version 10.0",
             doctored(self.exe, self.optional + 40, "<H", 10), ("operating-system version 10.0",)),
            ("no ASLR", doctored(self.exe, self.optional + 70, "<H", dll_characteristics & ~0x40),
             ("DYNAMIC_BASE",)),
            ("relocations stripped", doctored(self.exe, self.characteristics, "<H", characteristics | 1),
             ("relocations",)),
            ("no DEP", doctored(self.exe, self.optional + 70, "<H", dll_characteristics & ~0x100),
             ("NX_COMPAT",)),
        ]
        for name, exe, words in cases:
            with self.subTest(name):
                self.assertFails(problems_of(exe, self.listed), *words)


if __name__ == "__main__":
    if EXE is None:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    unittest.main(argv=sys.argv[:1], verbosity=2)
