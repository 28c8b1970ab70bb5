"""Writes the notices of the third-party code inside the Qt DLLs the Windows
programs ship (packaging/windows/licenses/Qt-third-party.txt), from Qt's own
attribution files in its source (Debian's qt6-base source package, unpacked):

  python3 tools/windows/qt-notices.py QTBASE_SOURCE_DIR >packaging/windows/licenses/Qt-third-party.txt

Run again whenever Qt's version or the shipped DLLs change. The list below
names, per shipped DLL, the attribution files of the code built into it;
code that the shipped build leaves out (the JPEG, GIF and other image
plugins, Vulkan, the Unix, macOS, Android and WebAssembly parts, the build
system's scripts) is not listed.
"""

import json
import os
import sys

PARTS = [
    ("Qt6Core.dll", [
        "src/3rdparty/blake2", "src/3rdparty/double-conversion", "src/3rdparty/easing",
        "src/3rdparty/md4", "src/3rdparty/md5", "src/3rdparty/pcre2", "src/3rdparty/rfc6234",
        "src/3rdparty/sha1", "src/3rdparty/sha3", "src/3rdparty/tinycbor", "src/3rdparty/zlib",
        "src/corelib/text", "src/corelib/tools"]),
    ("Qt6Gui.dll", [
        "src/3rdparty/freetype", "src/3rdparty/harfbuzz-ng", "src/3rdparty/libpng",
        "src/3rdparty/md4c", "src/3rdparty/icc", "src/gui/painting", "src/gui/opengl",
        "src/gui/text", "util/gradientgen"]),
]


def entries(source, folder):
    path = os.path.join(source, folder, "qt_attribution.json")
    with open(path, encoding="utf-8") as f:
        data = json.loads(f.read(), strict=False)
    return data if isinstance(data, list) else [data]


def main():
    source = sys.argv[1]
    version = open(os.path.join(source, ".cmake.conf")).read().split('QT_REPO_MODULE_VERSION "')[1].split('"')[0]
    out = sys.stdout
    out.write("Third-party code inside Qt %s's DLLs\n" % version)
    out.write("=" * 40 + "\n\n")
    out.write("Qt's DLLs beside the programs contain the following code of other authors,\n"
              "each under its own licence, reproduced here from Qt's source (Debian's\n"
              "qt6-base source package; see Qt.txt for where it is).\n")
    for dll, folders in PARTS:
        for folder in folders:
            for entry in entries(source, folder):
                out.write("\n" + "-" * 72 + "\n")
                out.write("%s (in %s)\n" % (entry["Name"], dll))
                if entry.get("Version"):
                    out.write("Version: %s\n" % entry["Version"])
                out.write("Licence: %s\n" % (entry.get("LicenseId") or entry.get("License")))
                out.write("Source: Qt %s, %s\n" % (version, folder))
                if entry.get("Copyright"):
                    out.write("\n" + entry["Copyright"].strip() + "\n")
                if entry.get("LicenseFile"):
                    name = os.path.join(source, folder, entry["LicenseFile"])
                    with open(name, encoding="utf-8", errors="replace") as f:
                        out.write("\n" + f.read().strip() + "\n")
                elif entry.get("License"):
                    out.write("\n%s\n" % entry["License"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
