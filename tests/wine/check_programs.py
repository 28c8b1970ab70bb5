"""Checks the unpacked portable folder from Linux, without running it:

- it holds the two programs, the windows platform plugin, the Windows style,
  the ICO reader, Qt's Japanese texts and DLLs, nothing else;
- every DLL in it is imported by a program or plugin in it (directly or
  through another of its DLLs), and every DLL they import is either in it or
  one of the system's own (one that Wine ships as a Windows DLL);
- the licence notices: licenses/README.txt names every program, DLL, help file and
  translation of the folder with its notices, each of which is there; the
  notices name the versions the DLLs themselves carry (Qt's, libpng's,
  zlib's);
- both programs carry the icon at the sizes Windows asks for, the manifest
  (asInvoker, PerMonitorV2, longPathAware, UTF-8 code page) and version
  information of the project's version and company; korvane.exe is a window program,
  korvane-cli.exe a console program.

usage: check_programs.py FOLDER VERSION
Needs x86_64-w64-mingw32-objdump (binutils-mingw-w64-x86-64) and wrestool
(icoutils).
"""

import os
import re
import struct
import subprocess
import sys

PROGRAMS = {"korvane.exe": 2, "korvane-cli.exe": 3}  # the PE subsystem: 2 window, 3 console
PLUGINS = {"platforms/qwindows.dll", "styles/qwindowsvistastyle.dll", "imageformats/qico.dll"}
TRANSLATIONS = {"translations/qtbase_ja.qm"}
HELP = {"korvane.HLP"}  # the help file beside the program
NOTICES = {"licenses/" + n for n in ("README.txt", "KORVANE-MIT.txt", "Qt.txt", "Qt-third-party.txt",
                                     "LGPL-3.0.txt", "GPL-3.0.txt", "GCC-runtime.txt", "MinGW-w64.txt")}
COMPANY = "The KORVANE save editor developers"
# What the programs need beside them, and nothing more: the hand-over's pipe
# is the program's own, so Qt's network library is not among them.
NEEDED = {"qt6core.dll", "qt6gui.dll", "qt6widgets.dll",
          "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"}
ALLOWED = NEEDED
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
WINE_SYSTEM = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)


def objdump(path):
    return subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], text=True,
                          stdout=subprocess.PIPE, check=True).stdout


def imports(path):
    return [m.lower() for m in re.findall(r"^\s*DLL Name: (\S+)$", objdump(path), re.M)]


def resource(path, kind, name=None):
    args = ["wrestool", "-x", "--raw", "-t", str(kind)]
    if name is not None:
        args += ["-n", str(name)]
    return subprocess.run(args + [path], stdout=subprocess.PIPE, check=True).stdout


def version_strings(data):
    """The StringFileInfo texts of a VS_VERSION_INFO, as {key: value}."""
    text = data.decode("utf-16-le", "replace")
    found = {}
    for key in ("CompanyName", "FileDescription", "FileVersion", "ProductVersion", "OriginalFilename",
                "InternalName", "ProductName"):
        match = re.search(key + r"\x00+([^\x00]*)", text)
        if match:
            found[key] = match.group(1)
    return found


def fixed_version(data):
    """FILEVERSION of the VS_FIXEDFILEINFO as (a, b, c, d)."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    ms, ls = struct.unpack_from("<II", data, at + 8)
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def check_program(folder, name, subsystem, version):
    path = os.path.join(folder, name)
    match = re.search(r"^Subsystem\s+0*(\d+)", objdump(path), re.M)
    check(match and int(match.group(1)) == subsystem,
          "%s has subsystem %s, not %d" % (name, match and match.group(1), subsystem))

    group = resource(path, 14, "IDI_ICON1")
    check(len(group) >= 6, "%s has no icon IDI_ICON1" % name)
    if len(group) >= 6:
        count = struct.unpack_from("<H", group, 4)[0]
        sizes = sorted((group[6 + 14 * i] or 256) for i in range(count))
        check(sizes == ICON_SIZES, "%s's icon has the sizes %s" % (name, sizes))

    manifest = resource(path, 24, 1).decode("utf-8", "replace")
    for needle in ('level="asInvoker"', ">PerMonitorV2</dpiAwareness>",
                   ">true</longPathAware>", ">UTF-8</activeCodePage>"):
        check(needle in manifest, "%s's manifest lacks %s" % (name, needle))

    info = resource(path, 16)
    strings = version_strings(info)
    parts = [int(p) for p in version.split(".")] + [0] * (4 - len(version.split(".")))
    check(fixed_version(info) == tuple(parts[:4]),
          "%s's FILEVERSION is %s, not %s" % (name, fixed_version(info), parts[:4]))
    for key in ("FileVersion", "ProductVersion"):
        check(strings.get(key) == version, "%s's %s is %r" % (name, key, strings.get(key)))
    check(strings.get("OriginalFilename") == name,
          "%s's OriginalFilename is %r" % (name, strings.get("OriginalFilename")))
    check("KORVANE ～since 2047～" in strings.get("ProductName", ""),
          "%s's ProductName is %r" % (name, strings.get("ProductName")))
    check(strings.get("CompanyName") == COMPANY,
          "%s's CompanyName is %r" % (name, strings.get("CompanyName")))


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().replace("\r", "")


def check_notices(folder, files):
    """Every shipped binary and translation has its notices, and they are true
    to what the binaries carry."""
    index = read_text(os.path.join(folder, "licenses/README.txt"))
    table = {}
    for line in index.splitlines():
        match = re.match(r"^(\S+\.(?:exe|dll|qm|hlp))\s+(\S.*)$", line, re.I)
        if match:
            table[match.group(1).replace("\\", "/").lower()] = \
                [n.strip() for n in match.group(2).split(",")]
    shipped = sorted(f for f in files if re.search(r"\.(exe|dll|qm|hlp)$", f, re.I))
    for name in shipped:
        notices = table.get(name.lower())
        check(notices, "licenses/README.txt names no notice for %s" % name)
        for notice in notices or []:
            check("licenses/" + notice in files, "%s's notice %s is missing" % (name, notice))
    check(set(table) <= {f.lower() for f in shipped},
          "licenses/README.txt names files that do not ship: %s"
          % sorted(set(table) - {f.lower() for f in shipped}))
    check("MIT License" in read_text(os.path.join(folder, "licenses/KORVANE-MIT.txt")),
          "licenses/KORVANE-MIT.txt is not the MIT licence")
    check("GNU LESSER GENERAL PUBLIC LICENSE" in read_text(os.path.join(folder, "licenses/LGPL-3.0.txt"))
          and "Version 3" in read_text(os.path.join(folder, "licenses/LGPL-3.0.txt")),
          "licenses/LGPL-3.0.txt is not the LGPL 3.0")
    check("GNU GENERAL PUBLIC LICENSE" in read_text(os.path.join(folder, "licenses/GPL-3.0.txt"))
          and "Version 3" in read_text(os.path.join(folder, "licenses/GPL-3.0.txt")),
          "licenses/GPL-3.0.txt is not the GPL 3.0")
    gcc = read_text(os.path.join(folder, "licenses/GCC-runtime.txt"))
    check("GCC RUNTIME LIBRARY EXCEPTION" in gcc, "licenses/GCC-runtime.txt lacks the exception")
    check("winpthreads" in read_text(os.path.join(folder, "licenses/MinGW-w64.txt")),
          "licenses/MinGW-w64.txt does not name winpthreads")
    # The versions the DLLs carry, as their own strings say.
    qt = read_text(os.path.join(folder, "licenses/Qt.txt"))
    third = read_text(os.path.join(folder, "licenses/Qt-third-party.txt"))
    carried = {
        "Qt6Core.dll": [(rb"Qt ([0-9.]+) \(x86_64", "Qt %s", qt),
                        (rb"deflate ([0-9.]+) Copyright", "Version: %s", third)],
        "Qt6Gui.dll": [(rb"libpng version ([0-9.]+)", "Version: %s", third)],
    }
    for dll, patterns in carried.items():
        if dll not in files:
            continue
        with open(os.path.join(folder, dll), "rb") as f:
            data = f.read()
        for pattern, form, text in patterns:
            match = re.search(pattern, data)
            check(match, "%s carries no %r" % (dll, pattern))
            if match:
                wanted = form % match.group(1).decode()
                check(wanted in text, "the notices lack %r, which %s carries" % (wanted, dll))


def main():
    folder, version = sys.argv[1], sys.argv[2]
    files = set()
    for root, _, names in os.walk(folder):
        for n in names:
            files.add(os.path.relpath(os.path.join(root, n), folder).replace(os.sep, "/"))
    dlls = {f for f in files if "/" not in f and f.lower().endswith(".dll")}
    others = files - dlls - set(PROGRAMS) - PLUGINS - TRANSLATIONS - HELP - NOTICES
    check(not others, "the folder holds more: %s" % sorted(others))
    for wanted in sorted(set(PROGRAMS) | PLUGINS | TRANSLATIONS | HELP | NOTICES):
        check(wanted in files, "the folder lacks %s" % wanted)
    lower = {d.lower(): d for d in dlls}
    check(NEEDED <= set(lower), "the folder lacks %s" % sorted(NEEDED - set(lower)))
    check(set(lower) <= ALLOWED, "DLLs the programs should not need: %s"
          % sorted(set(lower) - ALLOWED))

    system = {n.lower() for n in os.listdir(WINE_SYSTEM)} if os.path.isdir(WINE_SYSTEM) else None
    reached = set()
    queue = [f for f in sorted(set(PROGRAMS) | PLUGINS) if f in files]
    while queue:
        current = queue.pop()
        for dll in imports(os.path.join(folder, current)):
            if dll in lower:
                if dll not in reached:
                    reached.add(dll)
                    queue.append(lower[dll])
            elif system is not None:
                check(dll in system or dll.startswith("api-ms-win-"),
                      "%s imports %s, which is neither in the folder nor the system's" % (current, dll))
    check(reached == set(lower), "DLLs nothing imports: %s" % sorted(set(lower) - reached))

    for name, subsystem in PROGRAMS.items():
        if name in files:
            check_program(folder, name, subsystem, version)
    if "licenses/README.txt" in files:
        check_notices(folder, files)

    if failures:
        return 1
    print("PASS: %s holds exactly the programs and what they need (%d files)" % (folder, len(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
