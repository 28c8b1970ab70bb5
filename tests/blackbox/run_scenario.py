#!/usr/bin/python3
"""Runs one black-box scenario in a world of its own.

Each run gets an X server of its own (Xvfb picks a free display and tells
it, so parallel runs never collide), a session D-Bus of its own (through
which the accessibility bus starts), and temporary XDG folders, so the
program sees no real user's hive or instance lock. Whatever the scenario
leaves running is ended afterwards.

usage: run_scenario.py SCENARIO.py
Exit code: the scenario's; 77 (skipped) when a tool it needs is missing,
and 1 then under CI=true.

Two settings serve tools/screenshots.sh: KORVANE_WINDOW_MANAGER names a
window manager to run on the display (so pictures show the window frames),
and KORVANE_BLACKBOX_WORK a folder to use, emptied first, instead of a fresh
temporary one (so the status bar names the same path every time).
"""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from skip import skip  # noqa: E402  (the harnesses' one way to skip)
SCENARIO_TIMEOUT = 150  # seconds


def missing_tools():
    missing = [tool for tool in ("Xvfb", "dbus-run-session", "xdotool", "xwininfo", "import")
               if shutil.which(tool) is None]
    probe = subprocess.run(["/usr/bin/python3", "-c",
                            "import gi; gi.require_version('Atspi', '2.0'); "
                            "from gi.repository import Atspi"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if probe.returncode != 0:
        missing.append("python3-gi with gir1.2-atspi-2.0")
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        missing.append("at-spi2-core")
    return missing


def start_x_server():
    """Starts Xvfb on a free display; returns the process and ':N'."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=True)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([read_end], [], [], left)[0]:
            break
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        server.kill()
        raise SystemExit("Xvfb did not start")
    return server, ":" + number.decode().strip()


def start_window_manager(command, env):
    """Starts the window manager; returns once it has taken the display."""
    manager = subprocess.Popen([command], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if "window id" in probe.stdout:
            return manager
        time.sleep(0.1)
    end_group(manager)
    raise SystemExit("the window manager %s did not start" % command)


def end_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    scenario = os.path.abspath(sys.argv[1])
    missing = missing_tools()
    if missing:
        skip("missing: " + ", ".join(missing))

    work = os.environ.get("KORVANE_BLACKBOX_WORK")
    if work:
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
    else:
        work = tempfile.mkdtemp(prefix="korvane-blackbox-")
    env = dict(os.environ)
    for name, folder in (("XDG_CONFIG_HOME", "config"), ("XDG_RUNTIME_DIR", "runtime"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_DATA_HOME", "data")):
        path = os.path.join(work, folder)
        os.makedirs(path, mode=0o700)
        env[name] = path
    env["KORVANE_WORK"] = work
    env["PYTHONDONTWRITEBYTECODE"] = "1"  # nothing written into the source tree
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("AT_SPI_BUS_ADDRESS", None)

    server, display = start_x_server()
    env["DISPLAY"] = display
    window_manager = None
    code = 1
    try:
        if env.get("KORVANE_WINDOW_MANAGER"):
            window_manager = start_window_manager(env["KORVANE_WINDOW_MANAGER"], env)
        run = subprocess.Popen(["dbus-run-session", "--", "/usr/bin/python3", "-u", scenario],
                               env=env, cwd=work, start_new_session=True)
        try:
            code = run.wait(SCENARIO_TIMEOUT)
        except subprocess.TimeoutExpired:
            print("FAIL: the scenario took longer than %d s" % SCENARIO_TIMEOUT)
        end_group(run)
    finally:
        if window_manager:
            end_group(window_manager)
        end_group(server)
        shutil.rmtree(work, ignore_errors=True)
    return code


if __name__ == "__main__":
    sys.exit(main())
