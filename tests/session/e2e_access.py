#!/usr/bin/python3
# The client as a screen reader sees it, over the AT-SPI bus: its roles and
# names, the main display's text, the text-changed events of new lines, the
# status values, and every menu opened and walked with real key events.
#   e2e_access.py tree                 the tree: roles, names, status values
#   e2e_access.py display TEXT...      each TEXT is in the main display's text
#   e2e_access.py watch COMMAND TEXT   types COMMAND; an insert event brings TEXT
#   e2e_access.py named NAME TEXT...   the text object NAME (a popup window's
#                                      display, a channel tab's display) has
#                                      each TEXT as a line of its text
#   e2e_access.py menus                Alt+F and the arrows reach every menu item
#   e2e_access.py announce INPUT TEXT  INPUT ("type:WORDS" or "key:KEYS") makes the
#                                      focused command line announce TEXT (its
#                                      description changes to it), as
#                                      self-voicing through the screen reader does
# Prints "ok ..." lines; a failure prints "FAIL ..." and exits 1.
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib


def fail(message):
    print("FAIL " + message, flush=True)
    sys.exit(1)


def application():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "palvent":
                return app
        time.sleep(0.2)
    fail("the client is not on the accessibility bus")


def walk(node, depth=0):
    yield node, depth
    if depth > 30:
        return
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield from walk(child, depth + 1)


def find(app, role, name=None):
    for node, _ in walk(app):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def state(node):
    """The object's states as they are now, not as the event cache has them."""
    Atspi.Accessible.clear_cache(node)
    return node.getState()


def showing(node):
    return state(node).contains(pyatspi.STATE_SHOWING)


def check_tree():
    app = application()
    frame = find(app, pyatspi.ROLE_FRAME)
    if frame is None or not frame.name.startswith("Sable Rune"):
        fail("no frame named Sable Rune")
    print("ok frame " + frame.name)
    display = find(app, pyatspi.ROLE_TERMINAL, "Game text")
    if display is None:
        fail("no terminal named Game text")
    text = display.queryText()
    if text.caretOffset != text.characterCount:
        fail("the caret is not after the last line")
    print("ok terminal Game text, %d characters" % text.characterCount)
    status = find(app, pyatspi.ROLE_STATUS_BAR, "Status")
    if status is None:
        fail("no status bar named Status")
    values = text_of(status)
    clock = find(app, pyatspi.ROLE_STATUS_BAR, "Time of day")
    if clock is None:
        fail("no status bar named Time of day")
    time_text = text_of(clock)
    for line in sys.argv[2:]:
        where = time_text if line.startswith("Time:") else values
        if line + "\n" not in where:
            fail("status lacks %r: %r" % (line, where))
    print("ok status " + values.replace("\n", " | "))
    print("ok time " + time_text.strip())
    buttons = [n for n, _ in walk(app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and showing(n)]
    if not buttons:
        fail("no buttons showing")
    unnamed = [b for b in buttons if not b.name]
    if unnamed:
        fail("%d of %d showing buttons have no name" % (len(unnamed), len(buttons)))
    for b in buttons:
        action = b.queryAction()
        if action.nActions < 1 or action.getName(0) != "click":
            fail("button %r has no click" % b.name)
    print("ok buttons " + ", ".join(sorted(set(b.name for b in buttons))))
    menus = [n.name for n in find(app, pyatspi.ROLE_MENU_BAR)]
    print("ok menus " + ", ".join(menus))


def check_display():
    app = application()
    display = find(app, pyatspi.ROLE_TERMINAL, "Game text")
    if display is None:
        fail("no terminal named Game text")
    text = text_of(display)
    for line in sys.argv[2:]:
        if line not in text:
            fail("the display's text lacks %r; it ends %r" % (line, text[-300:]))
    if "-" * 20 in text:
        fail("the command separator is in the display's text")
    # The last one reads back as a whole line, with its line end.
    last = sys.argv[-1]
    at = text.rfind(last)
    line, start, end = display.queryText().getTextAtOffset(at, pyatspi.TEXT_BOUNDARY_LINE_START)
    if line != last + "\n" or start > at or end <= at:
        fail("the line at %d reads %r (%d..%d)" % (at, line, start, end))
    print("ok display has %d lines asked for, line at offset %d: %r" % (len(sys.argv) - 2, at, line))


def check_named():
    name = sys.argv[2]
    app = application()
    node = None
    for _ in range(25):
        node = find(app, pyatspi.ROLE_TERMINAL, name)
        if node is not None:
            break
        time.sleep(0.2)
    if node is None:
        names = sorted(set(n.name for n, _ in walk(app) if n.getRole() == pyatspi.ROLE_TERMINAL))
        fail("no text named %r; the text objects are %r" % (name, names))
    text = text_of(node)
    for line in sys.argv[3:]:
        if line + "\n" not in text:
            fail("%r lacks the line %r: %r" % (name, line, text[-300:]))
    print("ok %r reads %r" % (name, text.strip().replace("\n", " | ")[-200:]))


def check_watch():
    command, expected = sys.argv[2], sys.argv[3]
    app = application()
    display = find(app, pyatspi.ROLE_TERMINAL, "Game text")
    if display is None:
        fail("no terminal named Game text")
    seen = []

    def on_insert(event):
        if event.source != display:
            return
        seen.append(event.any_data)
        if expected in event.any_data:
            pyatspi.Registry.stop()

    def type_command():
        subprocess.run(["xdotool", "type", "--delay", "20", command], check=False)
        subprocess.run(["xdotool", "key", "Return"], check=False)
        return False

    def give_up():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
    GLib.timeout_add(500, type_command)
    GLib.timeout_add(20000, give_up)
    pyatspi.Registry.start()
    if not any(expected in s for s in seen):
        fail("no insert event with %r; seen %r" % (expected, seen))
    print("ok insert event: %r" % [s for s in seen if expected in s][0])


def check_announce():
    how, expected = sys.argv[2], sys.argv[3]
    app = application()
    line = find(app, pyatspi.ROLE_TEXT, "Command line")
    if line is None:
        fail("no text named Command line")
    print("ok command line states: %s" % " ".join(pyatspi.stateToString(x) for x in state(line).getStates()))
    seen = []

    def on_description(event):
        if event.source != line or not event.any_data:
            return
        seen.append(event.any_data)
        if expected in event.any_data:
            pyatspi.Registry.stop()

    def give_input():
        kind, _, what = how.partition(":")
        if kind == "type":
            subprocess.run(["xdotool", "type", "--delay", "20", what], check=False)
            subprocess.run(["xdotool", "key", "Return"], check=False)
        else:
            subprocess.run(["xdotool", "key", what], check=False)
        return False

    def give_up():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_description, "object:property-change:accessible-description")
    GLib.timeout_add(500, give_input)
    GLib.timeout_add(20000, give_up)
    pyatspi.Registry.start()
    if not any(expected in s for s in seen):
        fail("no announcement with %r; seen %r" % (expected, seen))
    if line.description:
        fail("the command line keeps the description %r after the announcement" % line.description)
    print("ok announced: %r" % [s for s in seen if expected in s][0])


def key(*names):
    subprocess.run(["xdotool", "key"] + list(names), check=False)
    time.sleep(0.3)


def selected_item(menu):
    for i in range(menu.childCount):
        item = menu.getChildAtIndex(i)
        now = state(item)
        if now.contains(pyatspi.STATE_SELECTED) or now.contains(pyatspi.STATE_FOCUSED):
            return item
    return None


def item_list(menu):
    """The items a Down key can land on: enabled, not separators."""
    items = []
    for i in range(menu.childCount):
        item = menu.getChildAtIndex(i)
        if item.getRole() == pyatspi.ROLE_SEPARATOR:
            continue
        if not state(item).contains(pyatspi.STATE_SENSITIVE):
            continue
        items.append(item)
    return items


def walk_menu(menu, path, lines):
    """Down through an open menu; Right opens each submenu, walked the same
    way, and Left closes it. Returns the items reached."""
    items = item_list(menu)
    reached = []
    for _ in range(len(items) + 1):
        item = selected_item(menu)
        if item is not None and item.name not in [r.name for r in reached]:
            reached.append(item)
            if item.getRole() == pyatspi.ROLE_MENU:
                key("Right")
                inner = walk_menu(item, path + " / " + item.name, lines)
                if not inner:
                    fail("submenu %s / %s did not open with Right" % (path, item.name))
                key("Left")
        key("Down")
        # On a loaded machine the menu moves later than the key's pause.
        for _ in range(10):
            now = selected_item(menu)
            if now is None or item is None or now.name != item.name:
                break
            time.sleep(0.2)
    missing = [i.name for i in items if i.name not in [r.name for r in reached]]
    if missing:
        key("Escape", "Escape", "Escape")
        fail("menu %s: items not reached by Down: %r" % (path, missing))
    unnamed = [i for i in items if not i.name]
    if unnamed:
        key("Escape", "Escape", "Escape")
        fail("menu %s has %d unnamed items" % (path, len(unnamed)))
    lines.append("ok menu %s: %d items by keyboard" % (path, len(reached)))
    return reached


def check_menus():
    app = application()
    bar = find(app, pyatspi.ROLE_MENU_BAR)
    if bar is None:
        fail("no menu bar")
    tops = [bar.getChildAtIndex(i) for i in range(bar.childCount)]
    total = 0
    lines = []
    # F10 belongs to the game (the alias "f10" while logged in); Alt+F opens
    # the bar and Right moves along it (through a submenu first when the
    # selected item has one).
    for index, top in enumerate(tops):
        key("alt+f")
        for _ in range(4 * index):
            if state(top).contains(pyatspi.STATE_SELECTED):
                break
            key("Right")
        if not state(top).contains(pyatspi.STATE_SELECTED):
            key("Escape", "Escape", "Escape")
            fail("Alt+F and Right do not reach %r" % top.name)
        total += len(walk_menu(top, top.name, lines))
        key("Escape", "Escape", "Escape")
    print("\n".join(lines))
    # The mnemonics open their menus too.
    for letter, name in (
        ("f", "File"),
        ("t", "Themes"),
        ("m", "Maps"),
        ("o", "Popups"),
        ("i", "Online Info"),
        ("h", "Help"),
    ):
        key("alt+" + letter)
        top = [t for t in tops if t.name == name][0]
        if not state(top).contains(pyatspi.STATE_SELECTED):
            key("Escape", "Escape")
            fail("Alt+%s does not open %s" % (letter, name))
        key("Escape", "Escape")
    print("ok %d menus, %d items reachable by keyboard; Alt+F, T, M, O, I and H open theirs" % (len(tops), total))


modes = {
    "tree": check_tree,
    "display": check_display,
    "named": check_named,
    "watch": check_watch,
    "menus": check_menus,
    "announce": check_announce,
}
if len(sys.argv) < 2 or sys.argv[1] not in modes:
    fail("usage: e2e_access.py tree|display|named|watch|menus|announce ...")
modes[sys.argv[1]]()
