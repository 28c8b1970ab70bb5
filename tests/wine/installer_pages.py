"""Runs the installer or the uninstaller through its pages while korvane.exe
runs, as a user would: the page's button, then the question that the
program is running, the program closed, Retry, and the run completes. A
Wine message box gives nothing to Ctrl+C: its text is read from Wine's trace
of the boxes it shows (WINEDEBUG=+msgbox), and pictured. Driven with xdotool like wine_blackbox.py, inside
tools/windows/wine-session.sh's session; the caller checks the files and the
registry afterwards.

  installer_pages.py install|uninstall RUNNER PROGRAM EXPECTED_TEXT SHOT
RUNNER is setup.exe or the installed uninstall.exe, PROGRAM the installed
korvane.exe (Linux paths), EXPECTED_TEXT the question's text, SHOT where the
picture of the question goes.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_blackbox as bb  # noqa: E402

PREFIX = "KORVANE ～since 2047～ "  # the installer's windows: the name, then the version


def runner_windows():
    return sorted(w for w, c in bb.windows().items() if c.startswith(PREFIX))


def decoded(text):
    """A string as Wine's trace writes it (debugstr_w: \\304c for a character
    outside ASCII, \\x1b for a control character), as it is."""
    def one(match):
        code = match.group(1)
        if len(code) == 4:
            return chr(int(code, 16))
        if code.startswith("x"):
            return chr(int(code[1:], 16))
        return {"n": "\n", "r": "\r", "t": "\t"}.get(code, code)
    return re.sub(r'\\(\\|"|n|r|t|x[0-9a-fA-F]{2}|[0-9a-fA-F]{4})', one, text)


def boxes_shown(trace):
    with open(trace, encoding="utf-8", errors="replace") as f:
        return [decoded(m) for m in re.findall(r'MSGBOX_OnInit L"((?:[^"\\]|\\.)*)"', f.read())]


def press_until(page, done, timeout=120):
    """Presses the page's default button until done(): a key while the run is
    still busy changes nothing, as its buttons are disabled until the end."""
    deadline = time.monotonic() + timeout
    while not done():
        bb.check(time.monotonic() < deadline, "the run did not come to its last page")
        if page in runner_windows():
            bb.focus(page)
            bb.keys("Return")
        time.sleep(2)


def main():
    mode, runner, program, expected, shot = sys.argv[1:6]
    check = bb.check
    app = bb.Program(program, os.path.dirname(program))
    bb.window(bb.SELECTION_CAPTION)
    trace = shot + ".trace"
    process = subprocess.Popen(["timeout", "--kill-after=10", "300", "wine", runner],
                               cwd=os.path.dirname(runner), stdin=subprocess.DEVNULL,
                               stderr=open(trace, "w"), env=dict(os.environ, WINEDEBUG="+msgbox"),
                               start_new_session=True)
    try:
        page = bb.wait_until("the %s's window" % mode, lambda: runner_windows())[0]
        bb.focus(page)
        # The directory page's Install, the confirmation page's Uninstall.
        bb.keys("Return")
        box = bb.wait_until("the question", lambda: [w for w in runner_windows() if w != page])[0]
        shown = bb.wait_until("the question's text in the trace", lambda: boxes_shown(trace), 10)
        bb.log("the box shows %r" % shown)
        check(shown == [expected], "the question is %r, not %r" % (shown, expected))
        bb.screenshot(box, shot)
        check(app.running(), "korvane.exe ended while the question was shown")
        app.kill()
        time.sleep(1)
        bb.focus(box)
        bb.keys("Return")  # Retry, the first button
        bb.wait_until("the question to close", lambda: box not in runner_windows())
        if mode == "install":
            # The finish page comes once the files are in; its Finish starts
            # the program, which is then closed.
            press_until(page, lambda: bb.SELECTION_CAPTION in bb.windows().values())
            started = bb.window(bb.SELECTION_CAPTION, 60)
            bb.focus(started)
            bb.keys("alt+F4")
            bb.gone(bb.SELECTION_CAPTION, 60)
        else:
            # The uninstaller's last page waits for Close.
            press_until(page, lambda: page not in runner_windows())
        bb.wait_until("the %s to close" % mode, lambda: not runner_windows(), 60)
    finally:
        app.kill()
        if process.poll() is None:
            try:
                os.killpg(process.pid, 9)
            except ProcessLookupError:
                pass
        process.wait()
    os.remove(trace)
    print("PASS: the %s asked, and completed after Retry" % mode)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except bb.Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        sys.exit(1)
