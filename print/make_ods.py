#!/usr/bin/python3
"""Zips a print template's source folder into an .ods file, with the shared
Basic module copied into its library. "mimetype" comes first and stored;
every entry has a fixed time and mode, in a fixed order, so two builds give
the same bytes.

usage: make_ods.py TEMPLATE_DIR SHARED_MODULE OUTPUT
"""
import os
import sys
import zipfile

MIMETYPE = b"application/vnd.oasis.opendocument.spreadsheet"
FIXED_TIME = (1980, 1, 1, 0, 0, 0)


def entry(name, compress):
    info = zipfile.ZipInfo(name, FIXED_TIME)
    info.compress_type = zipfile.ZIP_DEFLATED if compress else zipfile.ZIP_STORED
    info.external_attr = 0o644 << 16
    info.create_system = 3
    return info


def sources(template_dir):
    names = []
    for folder, dirs, files in os.walk(template_dir):
        dirs.sort()
        for f in files:
            path = os.path.join(folder, f)
            names.append(os.path.relpath(path, template_dir).replace(os.sep, "/"))
    return sorted(names)


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    template_dir, shared, output = argv[1], argv[2], argv[3]
    contents = {}
    for name in sources(template_dir):
        with open(os.path.join(template_dir, name), "rb") as f:
            contents[name] = f.read()
    with open(shared, "rb") as f:
        contents["Basic/Standard/" + os.path.splitext(os.path.basename(shared))[0] + ".xml"] = f.read()
    temp = output + ".tmp"
    with zipfile.ZipFile(temp, "w") as z:
        z.writestr(entry("mimetype", False), MIMETYPE)
        for name in sorted(contents):
            z.writestr(entry(name, True), contents[name])
    os.replace(temp, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
