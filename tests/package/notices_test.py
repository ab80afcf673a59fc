#!/usr/bin/python3
"""The licence notices the .deb installs, read as a distribution reads them.

usr/share/doc/vextorm/copyright must parse as a machine-readable (DEP-5) file,
every licence a Files paragraph names must have its text, the game's own parts
must be under the MIT licence of the LICENSE at the root, every picture it
names must be one the package installs, and every notice it points to must be
installed beside it.

    notices_test.py DEB SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

from debian.copyright import Copyright


def licence_names(synopsis):
    """The short names in an expression like '(MIT or NCSA) and Apache-2.0 with LLVM exception'."""
    names = []
    for part in re.split(r"\s+(?:and|or)\s+", synopsis.replace("(", " ").replace(")", " ").strip()):
        part = part.strip().rstrip(",")
        if part:
            names.append(part)
    return names


def main():
    deb, source = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as root:
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        doc = os.path.join(root, "usr/share/doc/vextorm")
        gfx = os.path.join(root, "usr/share/games/vextorm/gfx")
        with open(os.path.join(doc, "copyright"), encoding="utf-8") as f:
            text = f.read()
        try:
            notices = Copyright(text.splitlines(True), strict=True)
        except Exception as e:  # any parse error is the fault this test is for
            print(f"FAIL: the copyright file is not machine-readable: {e}")
            return 1

        texts = {p.license.synopsis for p in notices.all_license_paragraphs() if p.license.text.strip()}
        for par in notices.all_files_paragraphs():
            lic = par.license
            if lic.text.strip():
                continue
            for name in licence_names(lic.synopsis):
                if name not in texts:
                    failures.append(f"{' '.join(par.files)}: licence {name!r} has no text")
            for pattern in par.files:
                if pattern.startswith("gfx/"):
                    if not os.path.exists(os.path.join(gfx, pattern[4:])):
                        failures.append(f"{pattern}: no such picture in the package")

        ours = notices.find_files_paragraph("src/host/main.cpp")
        if ours is None or ours.license.synopsis != "MIT" or "The Vextorm developers" not in ours.copyright:
            failures.append("the game's own code is not MIT, by The Vextorm developers")
        if re.search(r"no licen[cs]e .*chosen", text, re.I):
            failures.append("the copyright file says no licence is chosen")

        with open(os.path.join(source, "LICENSE"), encoding="utf-8") as f:
            licence = f.read()
        if not licence.startswith("MIT License") or "Copyright (c) 2026 The Vextorm developers" not in licence:
            failures.append("LICENSE at the root is not the MIT licence of The Vextorm developers")

        for named in sorted(set(re.findall(r"([\w.-]+\.copyright) in this directory", text))):
            if not os.path.isfile(os.path.join(doc, named)):
                failures.append(f"{named} is named but not installed")

    for f in failures:
        print("FAIL:", f)
    if not failures:
        print(f"notices: {len(list(notices.all_files_paragraphs()))} files paragraphs, every licence has its text")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
