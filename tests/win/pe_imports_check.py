#!/usr/bin/env python3
"""Keeps the release exe loadable on Windows 7 SP1.

Usage: pe_imports_check.py EXE ALLOWED_IMPORTS

Reads EXE's PE header and import tables and fails (exit status 1, saying why) when
- the exe asks for a newer Windows than 7 (subsystem or operating-system version above 6.1),
- ASLR (DYNAMIC_BASE, with the relocations it needs) or DEP (NX_COMPAT) is off,
- it imports a DLL or a function that ALLOWED_IMPORTS does not list, imports by ordinal,
  or delay-loads anything: Windows refuses to start an exe whose import it cannot resolve,
  so one call that only Windows 10 has would stop the whole program from loading.

ALLOWED_IMPORTS holds one line per function, "DLL FUNCTION MINIMUM", where MINIMUM is the
oldest Windows the function exists on: the "Minimum supported client" of Microsoft's
documentation, or for msvcrt.dll's exports, which that documentation does not give, the
Windows whose msvcrt.dll was checked. A function needs a MINIMUM no newer than Windows 7.
"""
import struct
import sys

WINDOWS_7 = (6, 1)
# The versions a list line may name, oldest first; all up to Windows 7 are allowed.
MINIMUM_CLIENTS = {
    "Windows-2000": (5, 0),
    "Windows-XP": (5, 1),
    "Windows-Vista": (6, 0),
    "Windows-7": (6, 1),
}
# msvcrt.dll's exports carry no minimum client in Microsoft's documentation; the token says so,
# and only msvcrt.dll may use it.
SYSTEM_MSVCRT = "system-msvcrt"
IMAGE_FILE_RELOCS_STRIPPED = 0x0001
IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x0040
IMAGE_DLLCHARACTERISTICS_NX_COMPAT = 0x0100
IMPORT_DIRECTORY, BASE_RELOCATION_DIRECTORY, DELAY_IMPORT_DIRECTORY = 1, 5, 13


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ executable")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, sections, _, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        if magic not in (0x10B, 0x20B):
            raise ValueError(f"unknown optional header magic {magic:#x}")
        self.wide = magic == 0x20B
        self.os_version = struct.unpack_from("<HH", data, optional + 40)
        self.subsystem_version = struct.unpack_from("<HH", data, optional + 48)
        self.dll_characteristics = struct.unpack_from("<H", data, optional + 70)[0]
        directories = optional + (112 if self.wide else 96)
        count = struct.unpack_from("<I", data, directories - 4)[0]
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(count)]
        table = optional + optional_size
        self.sections = [struct.unpack_from("<8sIIII", data, table + 40 * i) for i in range(sections)]

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def offset(self, rva):
        for _, virtual_size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw + rva - address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def text(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def imports(self):
        """{dll (lower case): [function names, "#ordinal" for imports by ordinal]}"""
        rva, _ = self.directory(IMPORT_DIRECTORY)
        found = {}
        thunk_size, ordinal_flag = (8, 1 << 63) if self.wide else (4, 1 << 31)
        while rva:
            lookup, _, _, name, address = struct.unpack_from("<IIIII", self.data, self.offset(rva))
            if name == 0:
                break
            functions = found.setdefault(self.text(name).lower(), [])
            thunk = lookup or address
            while True:
                value = struct.unpack_from("<Q" if self.wide else "<I", self.data, self.offset(thunk))[0]
                if value == 0:
                    break
                if value & ordinal_flag:
                    functions.append(f"#{value & 0xFFFF}")
                else:
                    functions.append(self.text(value + 2))  # past the hint
                thunk += thunk_size
            rva += 20
        return found


def read_allowed(path):
    allowed, problems = {}, []
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            where = f"{path}:{number}"
            if len(fields) != 3:
                problems.append(f"{where}: expected DLL FUNCTION MINIMUM, got {line!r}")
                continue
            dll, function, minimum = fields
            if minimum == SYSTEM_MSVCRT and dll.lower() != "msvcrt.dll":
                problems.append(f"{where}: {function}: {SYSTEM_MSVCRT} is for msvcrt.dll's exports only")
                continue
            if minimum != SYSTEM_MSVCRT and minimum not in MINIMUM_CLIENTS:
                problems.append(f"{where}: {function}: minimum {minimum!r} is not one of "
                                f"{', '.join(MINIMUM_CLIENTS)} (nothing newer than Windows 7 may be imported)")
                continue
            allowed.setdefault(dll.lower(), set()).add(function)
    return allowed, problems


def version_text(version):
    return f"{version[0]}.{version[1]}"


def check(pe, allowed):
    problems = []
    if tuple(pe.subsystem_version) > WINDOWS_7:
        problems.append(f"subsystem version {version_text(pe.subsystem_version)} is above 6.1: "
                        "Windows 7 refuses to start it")
    if tuple(pe.os_version) > WINDOWS_7:
        problems.append(f"operating-system version {version_text(pe.os_version)} is above 6.1")
    if not pe.dll_characteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE:
        problems.append("ASLR is off: DllCharacteristics lacks DYNAMIC_BASE (link with --dynamicbase)")
    if pe.characteristics & IMAGE_FILE_RELOCS_STRIPPED or pe.directory(BASE_RELOCATION_DIRECTORY)[1] == 0:
        problems.append("no base relocations: the exe cannot be moved, so ASLR cannot place it")
    if not pe.dll_characteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT:
        problems.append("DEP is off: DllCharacteristics lacks NX_COMPAT (link with --nxcompat)")
    if pe.directory(DELAY_IMPORT_DIRECTORY)[1] != 0:
        problems.append("the exe delay-loads DLLs: this check reads only the import table")
    imports = pe.imports()
    for dll, functions in sorted(imports.items()):
        if dll not in allowed:
            problems.append(f"imports {dll}, which the list does not have: "
                            f"{', '.join(sorted(functions))}")
            continue
        for function in sorted(functions):
            if function not in allowed[dll]:
                problems.append(f"imports {dll}!{function}, which the list does not have: check that "
                                "Windows 7 SP1 has it (Microsoft's \"Minimum supported client\") and add it")
    return problems, imports


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    exe, listed = argv[1], argv[2]
    with open(exe, "rb") as file:
        pe = Pe(file.read())
    allowed, problems = read_allowed(listed)
    found, imports = check(pe, allowed)
    problems += found
    count = sum(len(functions) for functions in imports.values())
    print(f"{exe}: subsystem version {version_text(pe.subsystem_version)}, "
          f"DllCharacteristics {pe.dll_characteristics:#06x}, {count} functions from {len(imports)} DLLs")
    for dll in sorted(allowed):
        unused = sorted(allowed[dll] - set(imports.get(dll, [])))
        if unused:
            print(f"note: listed but no longer imported from {dll}: {', '.join(unused)}")
    for problem in problems:
        print(f"FAIL: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
