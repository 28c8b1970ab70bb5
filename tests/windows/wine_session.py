"""One Wine session for a check driven from Linux: a copy of the prepared
prefix (KORVANE_WINE_TEMPLATE) and the environment that finds Qt's and
MinGW's DLLs (KORVANE_WINDOWS_QT), as tools/windows/test.sh sets them, on
the display in DISPLAY (own_display.sh gives each check one of its own).
"""

import os
import shutil
import subprocess
import tempfile
import time


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.2)
    return predicate()


class WineSession:
    def __init__(self, name):
        self.work = tempfile.mkdtemp(prefix="korvane-%s." % name)
        self.prefix = os.path.join(self.work, "prefix")
        template = os.environ["KORVANE_WINE_TEMPLATE"]
        subprocess.run(["cp", "-al", template + "/.", self.prefix + "/"], check=True)
        # The registry files copied, not linked: this check's changes stay its own.
        for hive in ("system.reg", "user.reg", "userdef.reg"):
            os.remove(os.path.join(self.prefix, hive))
            shutil.copyfile(os.path.join(template, hive), os.path.join(self.prefix, hive))
        self.display = os.environ["DISPLAY"]
        qt = os.environ["KORVANE_WINDOWS_QT"]
        self.environment = dict(os.environ)
        self.environment.pop("KORVANE_WINE_TEMPLATE", None)
        for name in ("LC_ALL", "LANGUAGE", "LC_MESSAGES"):
            self.environment.pop(name, None)
        self.environment.update({
            "WINEPREFIX": self.prefix, "DISPLAY": self.display, "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "winemenubuilder.exe=d",
            "WINEPATH": ";".join(windows_path(p) for p in (
                os.path.join(qt, "bin"), "/usr/lib/gcc/x86_64-w64-mingw32/12-posix",
                "/usr/x86_64-w64-mingw32/lib")),
            # Names pass through the Unix side as UTF-8 (LC_CTYPE); the
            # language comes from LANG.
            "LANG": "C.UTF-8", "LC_CTYPE": "C.UTF-8",
        })

    def env(self, **changes):
        return dict(self.environment, **changes)

    def start(self, arguments, seconds=120, **options):
        """A Wine program in the background, under a timeout."""
        options.setdefault("env", self.environment)
        options.setdefault("stdout", subprocess.DEVNULL)
        options.setdefault("stderr", subprocess.DEVNULL)
        return subprocess.Popen(["timeout", "-k", "5", str(seconds)] + arguments, **options)

    def wine(self, arguments, seconds=120):
        return subprocess.run(["timeout", "-k", "5", str(seconds), "wine"] + arguments, env=self.environment,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["import", "-display", self.display, "-window", "root", path], check=False)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool"] + list(arguments), env=self.environment, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True).stdout

    def visible_windows(self):
        """(window, name) of every visible top-level window but Wine's IME ones."""
        found = []
        for window in self.xdotool("search", "--onlyvisible", "--name", ".").split():
            name = self.xdotool("getwindowname", window).strip()
            if name != "Default IME":
                found.append((window, name))
        return found

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.environment, check=False)
        shutil.rmtree(self.work, ignore_errors=True)
