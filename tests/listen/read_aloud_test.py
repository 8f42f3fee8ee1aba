"""What a reader hears of the menu "Ascolta": the program's own voice and a
book's recorded voice, with the real Orca screen reader running. The
program's voice speaks through the desktop's speech service, as Orca does;
the service's own log (SPEECH_LOG, from session.sh) tells what it was given,
in order, with its marks, and at which priority. Orca's log tells what Orca
said; the screen tells where the highlight is.

    tests/listen/session.sh python3 tests/listen/read_aloud_test.py PATH/TO/ravelund
"""

import io
import math
import os
import re
import struct
import sys
import time
import wave
import zipfile

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import listening  # noqa: E402
from listening import Book, Chapter  # noqa: E402
from listening_test import joined, lands_on, says  # noqa: E402

PARAGRAPHS = 200


def paragraph(n):
    return "Paragrafo %d, frase prima. Frase %d seconda." % (n, n)


BOOK = Book("Lettura ad alta voce", "Anna Rossi", [
    Chapter("Capitolo %d" % c, [paragraph(n) for n in range(PARAGRAPHS)]) for c in (1, 2)])


def sentences(chapter):
    """What the program's voice reads of a chapter, one message each: the
    heading, then each paragraph's two sentences."""
    out = [chapter.heading]
    for line in chapter.lines:
        first, second = line.split(". ", 1)
        out += [first + ".", second]
    return out


# The highlight of the white scheme, on what is being heard.
HIGHLIGHT = (0x1A, 0x4F, 0x9C)

CLIP_SECONDS = 1.0
NARRATED_TITLE = "Libro narrato"
NARRATED = ["Paragrafo %d del libro narrato." % n for n in range(1, 7)]


def wav_bytes(seconds):
    """A quiet tone, 16-bit mono at 8000 samples a second."""
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"".join(struct.pack("<h", int(800 * math.sin(i / 10))) for i in range(int(8000 * seconds))))
    return out.getvalue()


def write_narrated_epub(path):
    """An EPUB 3 book of one chapter whose paragraphs p1 ... are narrated one
    clip each, one after the other, in one WAV file."""
    body = "<h1>%s</h1>\n" % NARRATED_TITLE + "".join(
        '<p id="p%d">%s</p>\n' % (n, text) for n, text in enumerate(NARRATED, 1))
    pars = "".join(
        '<par><text src="cap1.xhtml#p%d"/><audio src="cap1.wav" clipBegin="%.3fs" clipEnd="%.3fs"/></par>'
        % (n, (n - 1) * CLIP_SECONDS, n * CLIP_SECONDS) for n in range(1, len(NARRATED) + 1))
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip")
        z.writestr("META-INF/container.xml",
                   '<?xml version="1.0"?><container version="1.0" '
                   'xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>'
                   '<rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>'
                   "</rootfiles></container>")
        z.writestr("OEBPS/content.opf",
                   '<?xml version="1.0" encoding="utf-8"?><package xmlns="http://www.idpf.org/2007/opf" '
                   'version="3.0" unique-identifier="id"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/">'
                   '<dc:title>%s</dc:title><dc:creator>Carla Neri</dc:creator><dc:identifier id="id">n</dc:identifier>'
                   '<dc:language>it</dc:language><meta property="media:duration">0:00:%02d</meta></metadata>'
                   '<manifest><item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>'
                   '<item id="c1" href="cap1.xhtml" media-type="application/xhtml+xml" media-overlay="s1"/>'
                   '<item id="s1" href="cap1.smil" media-type="application/smil+xml"/>'
                   '<item id="a1" href="cap1.wav" media-type="audio/wav"/></manifest>'
                   '<spine><itemref idref="c1"/></spine></package>'
                   % (NARRATED_TITLE, len(NARRATED) * CLIP_SECONDS))
        z.writestr("OEBPS/nav.xhtml",
                   '<?xml version="1.0" encoding="utf-8"?><html xmlns="http://www.w3.org/1999/xhtml" '
                   'xmlns:epub="http://www.idpf.org/2007/ops"><head><title>Indice</title></head><body>'
                   '<nav epub:type="toc"><ol><li><a href="cap1.xhtml">%s</a></li></ol></nav></body></html>'
                   % NARRATED_TITLE)
        z.writestr("OEBPS/cap1.xhtml",
                   '<?xml version="1.0" encoding="utf-8"?>\n<html xmlns="http://www.w3.org/1999/xhtml">'
                   "<head><title>%s</title></head><body>\n%s</body></html>\n" % (NARRATED_TITLE, body))
        z.writestr("OEBPS/cap1.smil",
                   '<?xml version="1.0" encoding="UTF-8"?><smil xmlns="http://www.w3.org/ns/SMIL" '
                   'xmlns:epub="http://www.idpf.org/2007/ops" version="3.0"><body>%s</body></smil>' % pars)
        z.writestr("OEBPS/cap1.wav", wav_bytes(len(NARRATED) * CLIP_SECONDS))


class SpeechLog:
    """The speech service's log: the messages it queued, with their
    priority (2 the screen reader's, 3 a text read), and the marks of the
    program's messages (numbers, "end") it reported as it spoke them."""

    QUEUED = re.compile(r"Queueing message \|(.*)\| with priority (\d)")
    REPORTED = re.compile(r"speak_queue reporting index mark \|(\d+|end)\|")
    MARKED = re.compile(r'<mark name="([^"]*)"/>(.*?)(?:<|$)')

    def __init__(self, path):
        self.path = path
        self.start = 0

    def text(self):
        try:
            with open(self.path, errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def mark_here(self):
        """What comes after this is the next step's."""
        self.start = len(self.text())

    def events(self):
        """('queued', priority, mark, text) and ('reported', mark) since
        mark_here, in order."""
        out = []
        for line in self.text()[self.start:].splitlines():
            queued = self.QUEUED.search(line)
            if queued:
                marked = self.MARKED.search(queued.group(1))
                mark, text = (marked.group(1), marked.group(2).strip()) if marked else ("", queued.group(1))
                out.append(("queued", int(queued.group(2)), mark, text))
                continue
            reported = self.REPORTED.search(line)
            if reported:
                out.append(("reported", reported.group(1)))
        return out

    def ours(self):
        """The program's messages, (mark, text), in the order given."""
        return [(e[2], e[3]) for e in self.events() if e[0] == "queued" and e[1] == 3]

    def heard(self):
        """The texts of the program's messages whose marks were reported, in
        order: each mark is the one of the message given last with it."""
        given, out = {}, []
        for e in self.events():
            if e[0] == "queued" and e[1] == 3:
                given[e[2]] = e[3]
            elif e[0] == "reported" and e[1] in given:
                out.append(given[e[1]])
        return out

    def wait_for(self, condition, timeout=listening.TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition(self):
                return True
            time.sleep(0.1)
        return condition(self)


def highlight_rows():
    """The rows of the screen where the highlight's colour is, as a range
    (first, last); None where there is none."""
    root = Gdk.get_default_root_window()
    width, height = root.get_width(), root.get_height()
    shot = Gdk.pixbuf_get_from_window(root, 0, 0, width, height)
    if os.environ.get("SHOTS"):
        shot.savev(os.path.join(os.environ["SHOTS"], "shot-%f.png" % time.monotonic()), "png", [], [])
    pixels, stride, channels = shot.get_pixels(), shot.get_rowstride(), shot.get_n_channels()
    colour = bytes(HIGHLIGHT)
    rows = []
    for y in range(0, height, 2):
        row = pixels[y * stride:y * stride + width * channels]
        hits = sum(1 for x in range(0, width * channels, channels * 8) if row[x:x + 3] == colour)
        if hits >= 4:
            rows.append(y)
    return (rows[0], rows[-1]) if rows else None


def landed(said):
    """Whether Orca spoke a landing: the line where reading goes on, which
    the jump marker takes the focus with."""
    return bool(landing_line(said))


def landing_line(said):
    """The line of the last landing Orca spoke, the window's caption left
    out; empty when none."""
    for u in reversed(said):
        if " Pagina " not in u.text:
            return u.text
    return ""


def main(executable):
    failures = []
    log = SpeechLog(os.environ.get("SPEECH_LOG", ""))
    if not log.path:
        sys.exit("read_aloud_test: SPEECH_LOG is not set; run it through tests/listen/session.sh")
    # The recorded voice plays into GStreamer's silent output, which keeps
    # time as a sound card does: the machine has none.
    os.environ["GST_PLUGIN_FEATURE_RANK"] = "fakeaudiosink:MAX"

    def check(what, ok, detail):
        print("[%s] %-44s %s" % (" ok " if ok else "FAIL", what, detail), flush=True)
        if not ok:
            failures.append(what)

    with listening.Workdir() as work:
        epub = os.path.join(work.path, "voce.epub")
        listening.write_epub(epub, BOOK)
        narrated = os.path.join(work.path, "narrato.epub")
        write_narrated_epub(narrated)
        orca = listening.Orca(work.path)

        def step(key, expect, timeout=listening.TIMEOUT):
            if key:
                listening.press(key)
            held, said = orca.wait_for(expect, timeout)
            check(key or "(start)", held, joined(said) or "(nothing)")
            if not held:
                print("       expected: %s" % expect.expected, flush=True)
            return said

        program = listening.Program(executable, work.home, epub)
        try:
            step(None, says(BOOK.title, BOOK.author), timeout=30)
            chapter = BOOK.chapters[0]
            step("Return", lands_on(chapter.heading))
            step("Down", says(chapter.lines[0]))
            step("Down", says(chapter.lines[1]))

            # F8: the voice reads from the caret's sentence on, each sentence
            # a message of its own with its mark, at the priority of a text
            # read; Orca is told nothing, the highlight moves down the page.
            log.mark_here()
            orca.quiet(0.2)
            listening.press("F8")
            log.wait_for(lambda l: len(l.ours()) >= 8)
            ours = log.ours()
            expected = sentences(chapter)
            first = expected.index("Paragrafo 1, frase prima.")
            check("F8 reads from the caret's sentence", bool(ours) and ours[0] == (str(first), expected[first]),
                  " | ".join(t for _, t in ours[:3]))
            in_order = all(m == str(first + i) and t == expected[first + i] for i, (m, t) in enumerate(ours[:8]))
            check("sentence after sentence, each with its mark", in_order,
                  " ".join("%s:%s" % (m, t[:12]) for m, t in ours[:8]))
            reported = [e[1] for e in log.events() if e[0] == "reported"]
            check("the service reports the marks in order", reported[:4] == [str(first + i) for i in range(4)],
                  " ".join(reported[:8]))
            before = highlight_rows()
            time.sleep(1.5)
            after = highlight_rows()
            check("the highlight moves", before is not None and after is not None and before != after,
                  "%s then %s" % (before, after))
            held, said = orca.wait_for(lambda s: False, 1.0)
            check("Orca says nothing while the voice reads", not said, joined(said) or "(nothing)")

            # Orca speaks over the voice: a line read with the caret is
            # spoken at once, at the screen reader's priority, and the voice
            # goes on after it.
            log.mark_here()
            step("Down", says(chapter.lines[2]))
            events = log.events()
            orca_at = next((i for i, e in enumerate(events) if e[0] == "queued" and e[1] == 2), None)
            ours_after = orca_at is not None and any(e[0] == "queued" and e[1] == 3 for e in events[orca_at + 1:])
            check("Orca's line at its priority, the voice after it", ours_after,
                  " ".join("%s%s" % (e[0][0], e[1] if e[0] == "queued" else "") for e in events[:12]))

            # F8 again: the voice stops, and Orca speaks the line of the
            # sentence heard last, where the caret now is: the last one the
            # service reported begun, or the one before it, when the key
            # came as the next began.
            listening.press("F8")
            held, said = orca.wait_for(landed)
            heard = log.heard()[-2:]
            line = landing_line(said)
            check("F8 again: Orca speaks the line of the last sentence",
                  held and any(h.rstrip(".") in line for h in heard),
                  "%s (heard last: %s)" % (joined(said), " / ".join(heard)))
            log.mark_here()
            time.sleep(1.0)
            check("the voice has stopped", not log.ours(), " | ".join(t for _, t in log.ours()[:3]))
            check("the highlight is gone", highlight_rows() is None, str(highlight_rows()))
            step("alt+F4", says(BOOK.title, BOOK.author))
            program.stop()
            orca.quiet()

            # A book with a recorded voice: F8 plays it (the program's voice
            # says nothing), F8 again pauses, and Orca speaks the line of the
            # element heard last.
            program = listening.Program(executable, work.home, narrated)
            step(None, says(NARRATED_TITLE), timeout=30)
            step("Return", lands_on(NARRATED_TITLE))
            log.mark_here()
            listening.press("F8")
            playing = []
            for _ in range(int(2.5 * CLIP_SECONDS / 0.25)):
                playing.append(highlight_rows())
                time.sleep(0.25)
            shown = [r for r in playing if r is not None]
            check("F8 plays, the highlight on each element in turn", len(set(shown)) >= 2,
                  " ".join(str(r) for r in playing))
            listening.press("F8")
            held, said = orca.wait_for(landed)
            check("F8 again pauses: Orca speaks the element heard last",
                  held and any(n.rstrip(".") in landing_line(said) for n in NARRATED[1:4]), joined(said))
            check("the program's own voice said nothing", not log.ours(), " | ".join(t for _, t in log.ours()[:3]))
        finally:
            program.stop()
            orca.stop()

    print("read aloud: %d checks failed%s" % (len(failures), (": " + ", ".join(failures)) if failures else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
