"""The installed program started as the desktop starts it: the command of its
desktop entry, in the entry's working folder, with an EPUB file as argument
and a HOME of its own. The book must stand in the library list and in the
catalogue, "Aiuto" must show the installed libcmd.txt, and the book opened
must get its pages counted by the installed measuring process.

    tests/listen/session.sh /usr/bin/python3 tests/package/installed_test.py ROOT

ROOT is the folder the package is installed into: / or one that it was
unpacked into, where the entry's absolute paths are taken below ROOT.
"""

import configparser
import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "listen"))
import listening  # noqa: E402
from listening import Book, Chapter  # noqa: E402

BOOK = Book("Il libro installato", "Lia Verdi", [
    Chapter("Primo capitolo", ["La prima riga del libro.", "La seconda riga."]),
    Chapter("Secondo capitolo", ["Un'altra riga."]),
])
# Starting a WebKit program under a loaded machine may take long: this only
# bounds a wait that fails.
TIMEOUT = 60.0


def below(root, path):
    return os.path.join(root, path.lstrip("/"))


def desktop_entry(root):
    """The one desktop entry below ROOT that starts the program."""
    entries = []
    for path in glob.glob(below(root, "/usr/share/applications/*.desktop")):
        parser = configparser.ConfigParser(interpolation=None, strict=False)
        parser.optionxform = str
        try:
            parser.read(path, encoding="utf-8")
            entry = parser["Desktop Entry"]
        except (configparser.Error, KeyError, UnicodeDecodeError):
            continue
        if shlex.split(entry.get("Exec", ""))[:1] == ["ravelund"]:
            entries.append(entry)
    assert len(entries) == 1, "one desktop entry of the program expected, found %d" % len(entries)
    return entries[0]


def command_of(entry, root, epub):
    """The entry's Exec line for this file, its program found on the PATH
    below ROOT."""
    words = [epub if w == "%f" else w for w in shlex.split(entry["Exec"])]
    path = os.pathsep.join(below(root, d) for d in os.environ["PATH"].split(os.pathsep) if d)
    program = shutil.which(words[0], path=path)
    assert program, "%s not found below %s" % (words[0], root)
    return [program] + words[1:]


def wait_for(what, find):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    raise AssertionError("not seen: " + what)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def find(node, test):
    """The first accessible below node, itself included, that passes test."""
    try:
        if test(node):
            return node
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), test)
            if found is not None:
                return found
    except Exception:  # a node that went away while being read
        pass
    return None


def catalogue_naming(home, title):
    """The library's catalogue below home when it holds the title."""
    for path in glob.glob(os.path.join(home, "**", "library.bin"), recursive=True):
        with open(path, "rb") as f:
            if title.encode("utf-16-le") in f.read():
                return path
    return None


def text_of(node):
    return node.queryText().getText(0, -1)


def main(root):
    entry = desktop_entry(root)
    folder = below(root, entry["Path"])
    with listening.Workdir() as work:
        epub = os.path.join(work.path, "installato.epub")
        listening.write_epub(epub, BOOK)
        # Only HOME says where the user's folders are.
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") or k == "XDG_RUNTIME_DIR"}
        env["HOME"] = work.home
        program = subprocess.Popen(command_of(entry, root, epub), cwd=folder, env=env)
        try:
            app = wait_for("the program on the accessibility bus", lambda: application(program.pid))

            wait_for("the book in the library list", lambda: find(
                app, lambda a: a.getRole() == pyatspi.ROLE_TABLE_CELL and a.name == BOOK.title))
            wait_for("the book in the catalogue in the HOME", lambda: catalogue_naming(work.home, BOOK.title))
            print("ok: %s in the library" % BOOK.title)

            library = find(app, lambda a: a.getRole() == pyatspi.ROLE_FRAME
                           and find(a, lambda b: b.name == "Libreria") is not None).name
            assert listening.wait_active(library, TIMEOUT), "the library has not the keyboard"
            listening.press("alt+question")
            wait_for("the menu item Aiuto", lambda: find(
                app, lambda a: a.getRole() == pyatspi.ROLE_MENU_ITEM and a.name == "Aiuto"
                and a.getState().contains(pyatspi.STATE_SHOWING)))
            listening.press("Return")
            with open(os.path.join(folder, "libcmd.txt"), encoding="utf-8-sig", newline="") as f:
                expected = f.read().replace("\r\n", "\n")
            expected = expected[:-1] if expected.endswith("\n") else expected
            wait_for("Aiuto showing libcmd.txt", lambda: find(
                app, lambda a: a.name == "Comandi" and a.getRole() == pyatspi.ROLE_TEXT
                and text_of(a) == expected))
            print("ok: Aiuto shows %s" % os.path.join(entry["Path"], "libcmd.txt"))

            assert listening.wait_active("Aiuto", TIMEOUT), "the help window has not the keyboard"
            listening.press("Escape")
            assert listening.wait_active(library, TIMEOUT), "the library is not back"
            listening.press("Return")
            pages = re.compile(re.escape(BOOK.title) + r" Pagina 1 di \d+$")
            wait_for("the pages of the book counted", lambda: find(
                app, lambda a: a.getRole() == pyatspi.ROLE_FRAME and pages.match(a.name)))
            print("ok: the pages of the book counted")
        finally:
            program.terminate()
            try:
                program.wait(10)
            except subprocess.TimeoutExpired:
                program.kill()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
