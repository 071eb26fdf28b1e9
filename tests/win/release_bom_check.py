#!/usr/bin/env python3
"""Checks the release's bill of materials: CycloneDX's own library validates it against the
CycloneDX 1.5 schema and its licence expressions against the SPDX licence list; it must name
the exe by its SHA-256 and version; and the libraries it names, with their versions, must be
those that the third-party notices list, no more and no fewer.

Usage: release_bom_check.py BOM EXE NOTICES VERSION
Runs where cyclonedx-python-lib is installed (scripts/setup puts it into the Debian 13
chroot, scripts/wine10-chroot). Prints each problem and exits 1 if there is any.
"""
import hashlib
import json
import re
import sys

from cyclonedx import spdx
from cyclonedx.schema import SchemaVersion
from cyclonedx.validation.json import JsonStrictValidator
from packageurl import PackageURL

# The notices' list of libraries: "  2. mingw-w64-crt 10.0.0, the mingw-w64 runtime (...)".
NOTICE_ITEM = re.compile(r"^ {2}\d+\. (\S+) (\d+(?:\.\d+)+)\b")


def notices_libraries(notices):
    """The (name, version) pairs of the notices' numbered list, which ends at a blank line."""
    found, started = set(), False
    for line in notices.splitlines():
        m = NOTICE_ITEM.match(line)
        if m:
            found.add((m.group(1), m.group(2)))
            started = True
        elif started and not line.strip():
            break
    return found


def check(bom_text, exe, notices, version):
    invalid = JsonStrictValidator(SchemaVersion.V1_5).validate_str(bom_text)
    if invalid is not None:
        return [f"not valid CycloneDX 1.5: {str(invalid).splitlines()[0]}"]
    bom = json.loads(bom_text)
    problems = []
    # The schema takes any specVersion: the document must say the one it was validated for.
    if bom.get("specVersion") != "1.5":
        problems.append(f"the document says CycloneDX {bom.get('specVersion')}, not 1.5")

    program = bom.get("metadata", {}).get("component", {})
    if program.get("name") != "tremblix" or program.get("version") != version:
        problems.append(f"the document is of {program.get('name')} {program.get('version')}, "
                        f"not of tremblix {version}")
    hashes = {h["alg"]: h["content"] for h in program.get("hashes", [])}
    exe_sha256 = hashlib.sha256(exe).hexdigest()
    if hashes.get("SHA-256") != exe_sha256:
        problems.append(f"the document's SHA-256 {hashes.get('SHA-256')} is not the exe's {exe_sha256}")

    named = set()
    for component in bom.get("components", []):
        name, comp_version = component["name"], component.get("version")
        named.add((name, comp_version))
        licences = component.get("licenses", [])
        if not licences:
            problems.append(f"{name} has no licence")
        for licence in licences:
            expression = licence.get("expression")
            if expression is not None and not spdx.is_expression(expression):
                problems.append(f"{name}'s licence '{expression}' is no SPDX licence expression")
        if "purl" in component:
            try:
                PackageURL.from_string(component["purl"])
            except ValueError as error:
                problems.append(f"{name}'s package URL {component['purl']}: {error}")

    listed = notices_libraries(notices)
    if not listed:
        problems.append("the notices list no library")
    for name, v in sorted(named - listed):
        problems.append(f"the bill of materials names {name} {v}, which the notices do not list")
    for name, v in sorted(listed - named):
        problems.append(f"the notices list {name} {v}, which the bill of materials does not name")
    return problems


def main():
    bom_path, exe_path, notices_path, version = sys.argv[1:5]
    with open(bom_path, encoding="utf-8") as f:
        bom_text = f.read()
    with open(exe_path, "rb") as f:
        exe = f.read()
    with open(notices_path, encoding="utf-8") as f:
        notices = f.read()
    problems = check(bom_text, exe, notices, version)
    for problem in problems:
        print(f"{bom_path}: {problem}")
    if problems:
        return 1
    names = ", ".join(f"{n} {v}" for n, v in sorted(notices_libraries(notices)))
    print(f"valid CycloneDX 1.5, of the exe (sha256 {hashlib.sha256(exe).hexdigest()}), "
          f"naming what the notices list: {names}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
