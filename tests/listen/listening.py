"""Listening to the program through the Orca screen reader.

Runs inside tests/listen/session.sh (a private desktop with the
accessibility bus and a window manager). Orca is started with its speech
written to its debug log instead of a voice; the program is driven with real
key presses, and what Orca speaks after each one is read back from that log.
Used by the listening tests and by the benchmark of the landing speech.
"""

import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from dataclasses import dataclass, field

# Orca writes its log through a buffer: made line-buffered, the speech is
# read as soon as it is spoken. Its debug log is kept at the level of
# information (where its speech and its events are), not every detail, so
# that it works about as fast as it does for a user.
_ORCA_LINE_BUFFERED = (
    "import builtins, sys; _open = builtins.open\n"
    "def _lined(f, mode='r', *a, **k):\n"
    "    return _open(f, mode, 1, **k) if f == sys.argv[-1] and 'w' in mode else _open(f, mode, *a, **k)\n"
    "builtins.open = _lined; sys.argv[0] = 'orca'\n"
    "source = _open('/usr/bin/orca').read()\n"
    "assert 'debug.debugLevel = debug.LEVEL_ALL' in source\n"
    "source = source.replace('debug.debugLevel = debug.LEVEL_ALL', 'debug.debugLevel = debug.LEVEL_INFO')\n"
    "exec(compile(source, '/usr/bin/orca', 'exec'))")

_BRAILLE = re.compile(r"BRAILLE LINE:\s+'(.*)'\s*$")
_SPEECH = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*)'\s*(\{.*\}|\[.*\]|None)\s*$")
_STAMP = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - ")
# How long Orca may take to speak after a key, under load included.
TIMEOUT = 10.0
# What comes after the expected speech of a step still belongs to it.
SETTLE = 0.7


def seconds_of_day(hours, minutes, seconds):
    return int(hours) * 3600 + int(minutes) * 60 + float(seconds)


def now_of_day():
    t = datetime.datetime.now().time()
    return t.hour * 3600 + t.minute * 60 + t.second + t.microsecond / 1e6


@dataclass
class Utterance:
    time: float  # seconds since midnight, as Orca's log stamps it
    text: str


class Orca:
    """The screen reader, with its speech read from its log."""

    def __init__(self, workdir):
        self.log = os.path.join(workdir, "orca.log")
        home = os.path.join(workdir, "orca-home")
        os.makedirs(home, exist_ok=True)
        self._seen = 0
        self.process = subprocess.Popen(
            [sys.executable, "-c", _ORCA_LINE_BUFFERED, "--replace", "--debug-file", self.log],
            env=dict(os.environ, HOME=home), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Orca announces itself once its listeners are registered.
        started, _ = self.wait_for(lambda said: any("Lettore schermo" in u.text for u in said), 30, settle=0)
        if not started:
            raise RuntimeError("Orca did not start (no 'Lettore schermo attivo' in %s)" % self.log)

    def lines(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def new_lines(self):
        lines = self.lines()
        fresh, self._seen = lines[self._seen:], len(lines)
        return fresh

    @staticmethod
    def speech_of(lines):
        """What Orca spoke in these lines, without its echo of the keys."""
        # A text with line breaks is logged over several lines: they go on
        # the line of the speech they continue.
        joined = []
        for line in lines:
            if joined and "SPEECH OUTPUT: '" in joined[-1] and not _SPEECH.match(joined[-1]) \
                    and not _STAMP.match(line):
                joined[-1] += " " + line.strip()
            else:
                joined.append(line)
        out, echo_until = [], -1
        for i, line in enumerate(joined):
            if "Presenting keyboard event" in line:
                echo_until = i + 4
                continue
            m = _SPEECH.match(line)
            if not m:
                continue
            text = m.group(4).strip()
            # The echo of a key comes right after its presentation and ends
            # with a space ('invio ', 'F7 ').
            if i <= echo_until and m.group(4).endswith(" "):
                echo_until = -1
                continue
            if text:
                out.append(Utterance(seconds_of_day(*m.group(1, 2, 3)), text))
        return out

    def wait_for(self, condition, timeout=TIMEOUT, settle=SETTLE):
        """Collects speech until condition(speech) holds or timeout passes,
        then a little longer; returns (held, speech)."""
        lines = []
        deadline = time.monotonic() + timeout
        held = False
        while time.monotonic() < deadline:
            lines += self.new_lines()
            if condition(self.speech_of(lines)):
                held = True
                break
            time.sleep(0.1)
        if held:
            time.sleep(settle)
            lines += self.new_lines()
        self.last_lines = lines
        return held, self.speech_of(lines)

    def braille(self):
        """The last line Orca put on the braille display during the last
        wait, or None."""
        shown = [m.group(1).strip() for m in map(_BRAILLE.search, self.last_lines) if m]
        return shown[-1] if shown else None

    def objects_added(self):
        """How many objects the program told Orca it added during the last
        wait (children-changed events; Orca handles each in 10-17 ms)."""
        return sum("EVENT MANAGER: object:children-changed:add" in line for line in self.last_lines)

    def stamp_of(self, pattern):
        """When Orca logged the first line of the last wait that matches the
        pattern (seconds since midnight), or None."""
        for line in self.last_lines:
            m = _STAMP.match(line)
            if m and re.search(pattern, line):
                return seconds_of_day(*m.group(1, 2, 3))
        return None

    def quiet(self, seconds=1.0):
        """Lets what is still being said pass."""
        time.sleep(seconds)
        self.new_lines()

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()


def press(key):
    """A real key press through the X server, named as xdotool names it."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)


def type_text(text):
    """Text typed with real key presses."""
    subprocess.run(["xdotool", "type", "--clearmodifiers", text], check=True)


def active_window():
    run = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True, text=True)
    return run.stdout.strip() if run.returncode == 0 else ""


def wait_active(title, timeout=TIMEOUT):
    """Waits until the window manager has given the keyboard to the window of
    this title: Orca may speak a new window before it has the keys."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if active_window() == title:
            return True
        time.sleep(0.05)
    return False


class Program:
    """The reader, started from its own folder with a HOME of its own."""

    def __init__(self, executable, home, *args):
        self.process = subprocess.Popen([executable, *args], cwd=os.path.dirname(executable),
                                        env=dict(os.environ, HOME=home))

    def running(self):
        return self.process.poll() is None

    def stop(self):
        if self.running():
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()


@dataclass
class Chapter:
    heading: str
    lines: list
    label: str = ""                 # its table-of-contents entry; the heading when empty
    section: tuple = None           # (id, heading, lines): an entry that links into the chapter
    href: str = ""
    tail: str = ""                  # markup after the lines (notes, targets of links)
    picture: str = ""               # an SVG document: the chapter is this picture alone
    pages: list = field(default_factory=list)  # (label, n): a printed page begins with line n


@dataclass
class Book:
    title: str
    author: str
    chapters: list = field(default_factory=list)


def write_epub(path, book):
    """An EPUB 2 archive of the book: one chapter document each, an NCX whose
    entries are the chapters and their sections, and whose page list holds
    the chapters' printed pages."""
    manifest, spine, nav, order, page_targets = [], [], [], 0, []
    documents = {}
    for i, c in enumerate(book.chapters, 1):
        c.href = c.href or ("Images/p%d.svg" if c.picture else "Text/cap%d.xhtml") % i
        manifest.append('<item id="c%d" href="%s" media-type="%s"/>' % (
            i, c.href, "image/svg+xml" if c.picture else "application/xhtml+xml"))
        spine.append('<itemref idref="c%d"/>' % i)
        breaks = dict((n, label) for label, n in c.pages)
        body = ("<h1>%s</h1>\n" % c.heading if c.heading else "") + "".join(
            "<p>%s%s</p>\n" % ('<span id="pg-%s" title="%s"></span>' % (breaks[n], breaks[n]) if n in breaks else "",
                              line) for n, line in enumerate(c.lines))
        page_targets += ['<pageTarget value="%s" type="normal"><navLabel><text>%s</text></navLabel>'
                         '<content src="%s#pg-%s"/></pageTarget>' % (label, label, c.href, label)
                         for label, _ in c.pages]
        order += 1
        point = '<navPoint id="n%d" playOrder="%d"><navLabel><text>%s</text></navLabel><content src="%s"/>' % (
            order, order, c.label or c.heading, c.href)
        if c.section:
            sid, heading, lines = c.section
            body += '<h2 id="%s">%s</h2>\n' % (sid, heading) + "".join("<p>%s</p>\n" % line for line in lines)
            order += 1
            point += '<navPoint id="n%d" playOrder="%d"><navLabel><text>%s</text></navLabel>' \
                     '<content src="%s#%s"/></navPoint>' % (order, order, heading, c.href, sid)
        body += c.tail
        nav.append(point + "</navPoint>")
        if c.picture:
            documents["OEBPS/" + c.href] = c.picture
            continue
        documents["OEBPS/" + c.href] = (
            '<?xml version="1.0" encoding="utf-8"?>\n<html xmlns="http://www.w3.org/1999/xhtml">'
            "<head><title>%s</title></head><body>\n%s</body></html>\n" % (c.heading, body))
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip")
        z.writestr("META-INF/container.xml",
                   '<?xml version="1.0"?><container version="1.0" '
                   'xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>'
                   '<rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>'
                   "</rootfiles></container>")
        z.writestr("OEBPS/content.opf",
                   '<?xml version="1.0" encoding="utf-8"?><package xmlns="http://www.idpf.org/2007/opf" '
                   'version="2.0" unique-identifier="id"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/">'
                   '<dc:title>%s</dc:title><dc:creator>%s</dc:creator><dc:identifier id="id">x</dc:identifier>'
                   '</metadata><manifest><item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>'
                   '%s</manifest><spine toc="ncx">%s</spine></package>'
                   % (book.title, book.author, "".join(manifest), "".join(spine)))
        z.writestr("OEBPS/toc.ncx",
                   '<?xml version="1.0" encoding="utf-8"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" '
                   'version="2005-1"><head/><docTitle><text>%s</text></docTitle><navMap>%s</navMap>%s</ncx>'
                   % (book.title, "".join(nav),
                      "<pageList>%s</pageList>" % "".join(page_targets) if page_targets else ""))
        for name, text in documents.items():
            z.writestr(name, text)


class Workdir:
    """A temporary folder with a HOME of its own, removed at the end."""

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="ravelund-listen-")
        self.home = os.path.join(self.path, "home")
        os.makedirs(self.home)
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)
