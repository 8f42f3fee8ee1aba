"""Every line heard and brailled whole: a book with links at the start, in
the middle and as the whole of a line, lists of links, a list item that
wraps, a table with links in its cells, a note with its reference and back
link, and a long chapter of many pages is read with Down and Up, and what
Orca says and puts on the braille display after each key is compared with
the line. Tab still reaches every link as a link and Enter follows it; the
page caption is never spoken between lines, and Orca's command that reads
the window's title still tells the page.

    tests/listen/session.sh /usr/bin/python3 tests/listen/lines_test.py PATH/TO/ravelund
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import listening  # noqa: E402
from listening import Book, Chapter  # noqa: E402
from listening_test import all_of, joined, lands_on, says  # noqa: E402

# Long enough to wrap over two lines of the window.
LONG_ITEM = ("Una voce di elenco molto lunga, che va a capo sullo schermo perché racconta del viaggio lungo la "
             "costa, dei paesi attraversati, delle persone incontrate alle stazioni e dei pranzi consumati in "
             "fretta sui treni regionali del sud, fino all'ultima fermata.")
NOTE = "1 La nota sul capo della tribù."
BACK = "[torna al richiamo 1]"
EPUB_NS = 'xmlns:epub="http://www.idpf.org/2007/ops"'
LINKS = Chapter("Note e collegamenti", [
    '<a href="#fine">Riga 20.</a> Cfr. Ezechiele 2:1.',
    '<a href="#fine"><small>1</small></a> Paragrafo uno del manuale.',
    'Un collegamento <a href="#fine">nel mezzo</a> della riga.',
    '<a href="#fine">Una riga che è solo un collegamento</a>',
], tail=('<ul><li><a href="#fine">Primo</a></li><li><a href="#fine">Secondo</a></li></ul>\n'
         '<ul><li>%s</li><li>Voce breve.</li></ul>\n'
         '<table><tr><td><a href="#fine">Cella uno</a></td><td>Cella due</td></tr>'
         '<tr><td>Cella tre</td><td><a href="#fine">Cella quattro</a></td></tr></table>\n'
         '<p>Il capo<a %s epub:type="noteref" role="doc-noteref" href="#nota1" id="rif1">1</a> parlò.</p>\n'
         '<p id="fine">Ultima riga del capitolo.</p>\n'
         '<aside %s epub:type="footnote" role="doc-footnote" id="nota1"><p><a role="doc-backlink" '
         'href="#rif1">%s</a></p><p>%s</p></aside>\n') % (LONG_ITEM, EPUB_NS, EPUB_NS, BACK, NOTE))
LONG = Chapter("Capitolo lungo", ["Riga %d del capitolo lungo, che si legge una riga alla volta." % n
                                  for n in range(1, 201)])
BOOK = Book("Righe intere", "Lia Conti", [LINKS, LONG])

# What Down speaks from the heading on, line by line (a table cell by
# cell); the long item is read in two lines.
READ = ["Riga 20. Cfr. Ezechiele 2:1.", "1 Paragrafo uno del manuale.", "Un collegamento nel mezzo della riga.",
        "Una riga che è solo un collegamento", "Primo", "Secondo", (LONG_ITEM,), "Voce breve.",
        "Cella uno", "Cella due", "Cella tre", "Cella quattro", "Il capo1 parlò.", "Ultima riga del capitolo.",
        BACK, NOTE]
# Tab from the top: every link with its role, in order.
TABBED = ["Riga 20.", "1", "nel mezzo", "Una riga che è solo un collegamento", "Primo", "Secondo", "Cella uno",
          "Cella quattro", "1", BACK]


def normal(text):
    return re.sub(r"\s+", " ", text).strip().rstrip(".")


def caption_spoken(said):
    return [u.text for u in said if u.text.startswith(BOOK.title + " Pagina ")]


def shows(braille, text):
    """Whether the braille display shows the line (a list item is shown
    whole), before the role marks Orca adds after it (" $l", " h1")."""
    shown, text = normal(braille.split(" $")[0]), normal(text)
    return bool(shown) and text in shown


# Orca's own word that a selection it remembers is gone: it remembers one
# for an object of an earlier chapter and, now and then, takes an object
# of the next chapter for it.
UNSELECTED = "Testo non selezionato."


def spoken_line(said):
    """What a key made Orca say, as one line; the caption of a new page
    would be there too."""
    return normal(" ".join(u.text for u in said if u.text != UNSELECTED))


def main(executable):
    failures = []

    with listening.Workdir() as work:
        epub = os.path.join(work.path, "righe.epub")
        listening.write_epub(epub, BOOK)
        orca = listening.Orca(work.path)

        def report(ok, key, said, why, braille=None):
            print("[%s] %-14s %s%s" % (" ok " if ok else "FAIL", key or "(start)", joined(said) or "(nothing)",
                                       "   [braille: %s]" % braille if braille is not None else ""), flush=True)
            if not ok:
                print("       %-14s %s" % ("", why), flush=True)
                failures.append(key or "(start)")

        def step(key, expect):
            if key:
                listening.press(key)
            held, said = orca.wait_for(expect)
            report(held, key, said, "expected: %s" % expect.expected)
            return said

        def line(key, expected, role=""):
            """A key that moves the caret a line: it speaks exactly the line
            (and the role of a heading), the braille display shows it, and no
            caption is spoken."""
            listening.press(key)
            held, said = orca.wait_for(lambda s: spoken_line(s).startswith(normal(expected)))
            heard, braille = spoken_line(said), orca.braille() or ""
            captions = caption_spoken(said)
            spoken = normal(expected + " " + role)
            ok = held and heard == spoken and shows(braille, expected) and not captions
            why = ("caption spoken: %s" % captions if captions else
                   "expected: %s" % spoken if heard != spoken else
                   "braille shows: %s" % braille)
            report(ok, key, said, why, braille)
            return said

        def wrapped(key, item):
            """Two keys over an item that wraps: each speaks one of its lines,
            once, and the two make the item."""
            pieces = []
            for _ in range(2):
                listening.press(key)
                held, said = orca.wait_for(lambda s: bool(spoken_line(s)))
                pieces.append(spoken_line(said))
                braille = orca.braille() or ""
                report(held and not caption_spoken(said) and shows(braille, pieces[-1]), key, said,
                       "caption spoken, or braille shows: %s" % braille, braille)
            if key == "Up":
                pieces.reverse()
            ok = pieces[0] != pieces[1] and normal(" ".join(pieces)) == normal(item)
            report(ok, key + " " + key, [], "the two lines %s do not make the item" % pieces)

        def read(key, lines):
            for text in lines:
                if isinstance(text, tuple):
                    wrapped(key, text[0])
                else:
                    line(key, text)

        program = listening.Program(executable, work.home, epub)
        try:
            step(None, says(BOOK.title, BOOK.author))
            # The caption's first page is told once, with the landing.
            step("Return", all_of(lands_on(LINKS.heading), says(BOOK.title + " Pagina")))
            # Down through every shape of line, and Up back.
            read("Down", READ)
            read("Up", list(reversed(READ[:-1])))
            line("Up", LINKS.heading, "intestazione livello 1")
            # Through a link by character.
            line("Down", READ[0])
            step("Right", says("i"))
            step("Right", says("g"))
            step("Left", says("i"))
            # Tab reaches every link as a link; Enter follows one.
            listening.press("ctrl+Home")
            orca.quiet()
            for link in TABBED[:3]:
                step("Tab", says(link + " collegamento"))
            step("Return", lands_on("Ultima riga del capitolo."))
            # The note's reference leads to the note's text, and its back
            # link, where the landing left the focus, back to the reference.
            listening.press("ctrl+Home")
            orca.quiet()
            for link in TABBED:
                step("Tab", says(link + " collegamento"))
            step("shift+Tab", says("1 collegamento"))
            step("Return", lands_on(NOTE))
            step("Return", lands_on("Il capo1 parlò."))
            # A long chapter read across pages: no caption between lines, the
            # caption names each new page, and Orca's title command says it.
            # After a jump the new page is told, once.
            step("F7", all_of(lands_on(LONG.heading), says(BOOK.title + " Pagina")))
            pages = set()
            for text in LONG.lines[:150]:
                line("Down", text)
                pages.add(listening.active_window())
            late = caption_spoken(orca.wait_for(lambda s: False, timeout=1.5)[1])
            report(not late and len(pages) >= 4, "(pages)", [], "captions %s, spoken late: %s" % (sorted(pages), late))
            title = listening.active_window()
            step("Insert+KP_Enter", says(title))
            read("Up", list(reversed(LONG.lines[110:149])))
        finally:
            program.stop()
            orca.stop()

    print("lines: %d steps failed%s" % (len(failures), (": " + ", ".join(failures)) if failures else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
