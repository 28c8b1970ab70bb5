"""Drives the real program from outside, as a user would.

The program runs under an X server of its own (Xvfb) and a session D-Bus,
started by run_scenario.py, with Qt's accessibility on. Its windows, buttons,
tabs, labels and boxes are found on the AT-SPI bus by their visible texts;
keys are typed with xdotool into the window that holds the focus. Every wait
polls with a time limit instead of sleeping a fixed time.
"""

import atexit
import os
import re
import shutil
import subprocess
import sys
import time
import traceback
import unicodedata

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

TIMEOUT = 20.0  # seconds any single wait may take
POLL = 0.05

KORVANE = os.environ.get("KORVANE", "")
SAMPLE = os.environ.get("KORVANE_SAMPLE", "")
WORK = os.environ.get("KORVANE_WORK", "")  # a temporary folder of this scenario
SHOTS = os.environ.get("KORVANE_SHOTS", "")

# Captions and texts of the program.
SELECTION_CAPTION = "KORVANE"
EDITOR_CAPTION = "KORVANE ～since 2047～"
ABOUT_CAPTION = "About..."
APP_TITLE = "korvane"
YES = "はい(&Y)"
NO = "いいえ(&N)"

_started = []


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


_start = time.monotonic()


def log(message):
    print("%6.2f %s" % (time.monotonic() - _start, message), flush=True)


def wait_until(what, predicate, timeout=TIMEOUT):
    """Polls predicate until it gives something true; returns that."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            result = predicate()
            if result:
                return result
        except GLib.Error as error:  # an object that went away
            last_error = error
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for %s%s"
                          % (what, " (%s)" % last_error if last_error else ""))
        time.sleep(POLL)


def plain(text):
    """A visible text as the accessibility layer names it: Qt drops the
    mnemonic marker of buttons but keeps it in labels, and the program names
    every control by its text in NFKC form (Ｈｅｌｐ is Help)."""
    return unicodedata.normalize("NFKC", (text or "").replace("&", ""))


# --- the program --------------------------------------------------------

class Program:
    """One started build/korvane, with args on its command line."""

    def __init__(self, cwd=None, args=()):
        env = dict(os.environ)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.pop("QT_QPA_PLATFORM", None)  # the real X server, not offscreen
        self.process = subprocess.Popen([KORVANE] + list(args), cwd=cwd or WORK, env=env,
                                        stdin=subprocess.DEVNULL)
        _started.append(self)
        self.pid = self.process.pid
        log("started korvane, pid %d" % self.pid)

    def application(self):
        desktop = Atspi.get_desktop(0)
        desktop.clear_cache()
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.pid:
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        return None

    def windows(self):
        """The program's top-level windows that are on the screen."""
        app = self.application()
        if app is None:
            return []
        result = []
        for i in range(app.get_child_count()):
            window = app.get_child_at_index(i)
            if window is not None and showing(window):
                result.append(window)
        return result

    def windows_while_running(self):
        """As windows(), but fails at once when the program has ended."""
        code = self.process.poll()
        check(code is None, "korvane (pid %d) ended with exit code %d" % (self.pid, code or 0))
        return self.windows()

    def window(self, caption, timeout=TIMEOUT):
        """Waits for the window with this caption to be on the screen."""
        return wait_until("the window '%s'" % caption,
                          lambda: next((w for w in self.windows_while_running()
                                        if w.get_name() == caption), None),
                          timeout)

    def gone(self, caption, timeout=TIMEOUT):
        wait_until("the window '%s' to close" % caption,
                   lambda: self.exited() or all(w.get_name() != caption
                                                for w in self.windows()),
                   timeout)

    def alert(self, caption, timeout=TIMEOUT):
        """Waits for a message box with this caption; returns it."""
        return wait_until("a message box '%s'" % caption,
                          lambda: next((w for w in self.windows_while_running()
                                        if w.get_name() == caption
                                        and role_of(w) == Atspi.Role.ALERT),
                                       None),
                          timeout)

    def exited(self):
        return self.process.poll() is not None

    def wait_exit(self, timeout=TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("korvane (pid %d) did not end" % self.pid)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def _kill_all():
    for program in _started:
        program.kill()


atexit.register(_kill_all)


# --- finding and using controls ------------------------------------------

def showing(acc):
    try:
        return acc.get_state_set().contains(Atspi.StateType.SHOWING)
    except GLib.Error:
        return False


def enabled(acc):
    return acc.get_state_set().contains(Atspi.StateType.ENABLED)


# Views of many items (the open dialog's file list) hold no control that a
# scenario uses; not walking into them keeps every search quick.
_VIEWS = (Atspi.Role.TREE, Atspi.Role.TABLE, Atspi.Role.LIST, Atspi.Role.TREE_TABLE)

# Every question to the bus is a round trip. Below the level of the windows
# the program's controls neither come nor go, so the role and the children of
# each are asked once; names, states and texts are always asked afresh.
_roles = {}
_children = {}


def role_of(acc):
    if acc not in _roles:
        _roles[acc] = acc.get_role()
    return _roles[acc]


def children_of(acc):
    if acc not in _children:
        found = [acc.get_child_at_index(i) for i in range(acc.get_child_count())]
        _children[acc] = [child for child in found if child is not None]
    return _children[acc]


def live_children(acc):
    """The children as they are now: for the few objects whose children come
    and go (the status bar panel's menu)."""
    found = [acc.get_child_at_index(i) for i in range(acc.get_child_count())]
    return [child for child in found if child is not None]


def panel_menu(window):
    """The menu shown as the status bar panel's child, or None."""
    panel = next((acc for acc in find_all(window, "LABEL") if acc.get_description()), None)
    if panel is None:
        return None
    return next((child for child in live_children(panel)
                 if child.get_role() in (Atspi.Role.POPUP_MENU, Atspi.Role.MENU)), None)


def descendants(acc):
    for child in children_of(acc):
        yield child
        if role_of(child) not in _VIEWS:
            yield from descendants(child)


def descendants_of_views(acc):
    """Every descendant, the items of views included."""
    for child in children_of(acc):
        yield child
        if role_of(child) in _VIEWS:
            for i in range(child.get_child_count()):
                item = child.get_child_at_index(i)
                if item is not None:
                    yield item
        else:
            yield from descendants_of_views(child)


def find_all(root, role, name=None, visible_only=True):
    role_value = getattr(Atspi.Role, role)
    return [acc for acc in descendants(root)
            if role_of(acc) == role_value
            and (name is None or plain(acc.get_name()) == plain(name))
            and (not visible_only or showing(acc))]


def find(root, role, name=None, timeout=TIMEOUT):
    """Waits for the control of this role with this visible text."""
    return wait_until("%s '%s' in '%s'" % (role, name, root.get_name()),
                      lambda: next(iter(find_all(root, role, name)), None),
                      timeout)


def do_action(acc, *names):
    for i in range(acc.get_n_actions()):
        if acc.get_action_name(i) in names:
            acc.do_action(i)
            return
    raise Failure("'%s' has none of the actions %s" % (acc.get_name(), names))


def press(window, caption):
    """Presses the push button with this caption."""
    button = find(window, "PUSH_BUTTON", caption)
    wait_until("'%s' to be enabled" % caption, lambda: enabled(button))
    log("press '%s'" % caption)
    do_action(button, "Press")


def choose(window, caption):
    """Picks the radio button with this caption."""
    radio = find(window, "RADIO_BUTTON", caption)
    log("choose '%s'" % caption)
    do_action(radio, "Toggle", "Press")
    wait_until("'%s' to be checked" % caption,
               lambda: radio.get_state_set().contains(Atspi.StateType.CHECKED))


def text_of(acc):
    return Atspi.Text.get_text(acc, 0, Atspi.Text.get_character_count(acc))


def labels_of(window):
    return [acc.get_name() for acc in find_all(window, "LABEL")]


def boxes_beside(window, labels):
    """The texts of the boxes that stand right of the labels with these
    texts, one a label, in the order given."""
    wanted = {plain(label): label for label in labels}
    captions = {wanted[plain(acc.get_name())]: acc for acc in find_all(window, "LABEL")
                if plain(acc.get_name()) in wanted}
    check(len(captions) == len(labels), "labels %s not all found" % labels)
    boxes = [(box, box.get_extents(Atspi.CoordType.SCREEN)) for box in find_all(window, "TEXT")]
    result = []
    for label in labels:
        row = captions[label].get_extents(Atspi.CoordType.SCREEN)
        middle = row.y + row.height / 2
        right = [(box, e) for box, e in boxes if e.x > row.x]
        check(right, "no box beside '%s'" % label)
        result.append(min(right, key=lambda be: abs(be[1].y + be[1].height / 2 - middle))[0])
    return result


def box_beside(window, label):
    """The text box that stands right of the label with this text."""
    return boxes_beside(window, [label])[0]


def has_label(window, text):
    """Whether a label of the window shows this text."""
    return any(plain(name) == plain(text) for name in labels_of(window))


def status_path(window):
    """The whole path the status bar names (its panel's description; the
    panel itself may show it cut in the middle)."""
    return next((acc.get_description() for acc in find_all(window, "LABEL")
                 if acc.get_description()), "")


def message_of(alert):
    """The text of a message box: its labels, the caption aside."""
    return "\n".join(name for name in labels_of(alert) if name)


def click(program, caption, acc):
    """Clicks the middle of the control with the mouse."""
    xdotool("windowfocus", "--sync", x_window(program, caption))
    box = acc.get_extents(Atspi.CoordType.SCREEN)
    xdotool("mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
            "click", "1")


def select_tab(program, window, caption):
    """Picks the tab with this caption with the mouse."""
    tab = find(window, "PAGE_TAB", caption)
    log("select tab '%s'" % caption)
    click(program, window.get_name(), tab)
    wait_until("tab '%s' to be selected" % caption,
               lambda: tab.get_state_set().contains(Atspi.StateType.SELECTED))


def focus(acc):
    Atspi.Component.grab_focus(acc)
    wait_until("'%s' to take the focus" % acc.get_name(),
               lambda: acc.get_state_set().contains(Atspi.StateType.FOCUSED))


# --- the X side: keys and pictures ---------------------------------------

def xdotool(*args):
    return subprocess.run(["xdotool"] + list(args), check=True, text=True,
                          stdout=subprocess.PIPE, timeout=TIMEOUT).stdout


def x_window(program, caption):
    """The X window of the program with this caption."""
    pattern = "^%s$" % re.escape(caption)

    def search():
        found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible",
                                "--pid", str(program.pid), "--name", pattern],
                               text=True, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, timeout=TIMEOUT)
        ids = found.stdout.split()
        return ids[-1] if ids else None
    return wait_until("the X window '%s'" % caption, search)


def type_into(program, caption, box, text, then_key=None):
    """Gives the box the focus and types text into it with the keyboard,
    replacing what it held; then_key (e.g. "Tab") follows."""
    xdotool("windowfocus", "--sync", x_window(program, caption))
    focus(box)
    xdotool("key", "ctrl+a", "BackSpace")
    wait_until("the box to be empty", lambda: text_of(box) == "")
    # From standard input, so that a text such as "-1" is no option.
    subprocess.run(["xdotool", "type", "--delay", "15", "--file", "-"], input=text,
                   text=True, check=True, timeout=TIMEOUT)
    wait_until("the box to read '%s'" % text, lambda: text_of(box) == text)
    if then_key:
        xdotool("key", then_key)


def geometry(program, caption):
    """Left, top, width and height of the window on the screen."""
    info = subprocess.run(["xwininfo", "-id", x_window(program, caption)],
                          text=True, stdout=subprocess.PIPE, check=True).stdout
    values = {}
    for key, label in (("left", "Absolute upper-left X"),
                       ("top", "Absolute upper-left Y"),
                       ("width", "Width"), ("height", "Height")):
        values[key] = int(re.search(r"%s:\s+(-?\d+)" % label, info).group(1))
    return values["left"], values["top"], values["width"], values["height"]


def move_window(program, caption, left, top, width, height):
    """Moves and sizes the window as a window manager would."""
    wid = x_window(program, caption)
    xdotool("windowsize", "--sync", wid, str(width), str(height))
    xdotool("windowmove", "--sync", wid, str(left), str(top))
    wait_until("'%s' to stand at %d,%d %dx%d" % (caption, left, top, width, height),
               lambda: geometry(program, caption) == (left, top, width, height))


def screenshot(program, caption, name):
    """Saves the window as SHOTS/name.png."""
    if not SHOTS:
        return
    os.makedirs(SHOTS, exist_ok=True)
    path = os.path.join(SHOTS, name + ".png")
    # With a window manager the picture takes in the window's frame; no
    # time stamps go into the file, so an unchanged window gives the same file.
    frame = ["-frame"] if os.environ.get("KORVANE_WINDOW_MANAGER") else []
    subprocess.run(["import", "-window", x_window(program, caption)] + frame
                   + ["-strip", "-define", "png:exclude-chunks=date,time", path],
                   check=True, timeout=TIMEOUT)
    log("saved %s" % path)


# --- the open dialog --------------------------------------------------------

def open_file(program, editor, path, shot=None, key=None):
    """Loads path through "ファイル読み込み": the name typed into the open
    dialog's file name field, then Enter. With shot, the dialog is saved as a
    picture of that name first; with key (e.g. "ctrl+o"), the key typed into
    the editor opens the dialog instead of the button."""
    if key:
        xdotool("windowfocus", "--sync", x_window(program, EDITOR_CAPTION))
        xdotool("key", key)
    else:
        press(editor, "ファイル読み込み")
    dialog = wait_until("the open dialog",
                        lambda: next((w for w in program.windows()
                                      if role_of(w) in (Atspi.Role.DIALOG,
                                                          Atspi.Role.FILE_CHOOSER)
                                      and find_all(w, "TEXT")
                                      and find_all(w, "COMBO_BOX")), None))
    if shot:
        # Once the folder's files are listed.
        wait_until("the folder's files in the dialog",
                   lambda: any(os.path.basename(path) in (acc.get_name() or "")
                               for acc in descendants_of_views(dialog)))
        screenshot(program, dialog.get_name(), shot)
    name_field = next(acc for acc in find_all(dialog, "TEXT")
                      if acc.get_state_set().contains(Atspi.StateType.EDITABLE))
    type_into(program, dialog.get_name(), name_field, path, then_key="Return")
    program.gone(dialog.get_name())


WRITTEN = "データを書き換えました。"
WRITTEN_WITHOUT_BACKUP = "データを書き換えました。（.BAK は更新できませんでした。以前の版は残しました）"


def write_file(program, editor, report=WRITTEN):
    """"ファイル書き込み", checked to report "データを書き換えました。" (or the
    given report), which is then closed."""
    press(editor, "ファイル書き込み")
    confirm_written(program, report)


def confirm_written(program, report=WRITTEN):
    """The report "データを書き換えました。" (or the given one) of a write,
    closed with OK."""
    done = program.alert(APP_TITLE)
    check(message_of(done) == report, "the write says '%s'" % message_of(done))
    press(done, "OK")
    program.gone(APP_TITLE)


# --- the files ----------------------------------------------------------

def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def game_folder():
    """A fresh folder with a copy of the sample save as save1.fts."""
    folder = os.path.join(WORK, "game")
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(SAMPLE, os.path.join(folder, "save1.fts"))
    return folder


def game_save():
    """game_folder() and the path of its save1.fts."""
    game = game_folder()
    return game, os.path.join(game, "save1.fts")


def hive_text():
    path = os.path.join(os.environ["XDG_CONFIG_HOME"], "korvane",
                        "HKEY_LOCAL_MACHINE.reg")
    with open(path, encoding="utf-8") as f:
        return f.read()


def stored_placement(key):
    """Top, Left, Width and Height of the key in the hive, as numbers."""
    section = re.search(r"^\[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\%s\]\n(.*?)(?:\n\[|\Z)"
                        % re.escape(key), hive_text(), re.S | re.M | re.I)
    check(section, "the hive has no key %s" % key)
    values = {}
    for name in ("Top", "Left", "Width", "Height"):
        match = re.search(r'^"%s"=dword:([0-9a-fA-F]{8})$' % name, section.group(1), re.M)
        check(match, "the key %s has no dword %s" % (key, name))
        value = int(match.group(1), 16)
        values[name] = value - (1 << 32) if value >= 1 << 31 else value
    return values


# --- the usual ways in and out ------------------------------------------

def quit_program(program):
    """"終了", answered "はい": the program ends with exit code 0."""
    selection = program.window(SELECTION_CAPTION)
    press(selection, "終了")
    question = program.alert("書き換え")
    check(message_of(question) == "作業を終了しますか？",
          "the quit question reads '%s'" % message_of(question))
    press(question, YES)
    code = program.wait_exit()
    check(code == 0, "korvane ended with exit code %d" % code)


def open_editor(program, choice):
    """Picks "人物" or "機体" and presses "次へ"; returns the editor."""
    selection = program.window(SELECTION_CAPTION)
    choose(selection, choice)
    press(selection, "次へ")
    return program.window(EDITOR_CAPTION)


def editor_with_file(program, choice, save, shot=None):
    """open_editor, then save loaded through the open dialog (shot as in
    open_file); returns the editor once its tabs show."""
    editor = open_editor(program, choice)
    open_file(program, editor, save, shot=shot)
    find(editor, "PAGE_TAB_LIST")
    return editor


def ask(program, window, caption, message):
    """Presses caption, which must ask message in the editor's question with
    いいえ as its default button; returns the question."""
    press(window, caption)
    question = program.alert(EDITOR_CAPTION)
    check(message_of(question) == message, "%s asks '%s'" % (caption, message_of(question)))
    no = find(question, "PUSH_BUTTON", NO)
    check(no.get_state_set().contains(Atspi.StateType.IS_DEFAULT),
          "いいえ is not the default button of the question")
    return question


def run(scenario):
    """Runs a scenario function; prints the failure and exits non-zero."""
    try:
        scenario()
    except Failure as failure:
        log("FAIL: %s" % failure)
        _kill_all()
        sys.exit(1)
    except Exception:
        log("FAIL: the scenario broke")
        traceback.print_exc()
        _kill_all()
        sys.exit(1)
    log("PASS")
