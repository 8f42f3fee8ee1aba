"""What a blind reader hears: the program is used from the keyboard with the
real Orca screen reader, and after every key what Orca says is checked
against the book the test built. Each step is printed with what Orca said,
so a failure tells what a user would have heard.

    tests/listen/session.sh python3 tests/listen/listening_test.py PATH/TO/ravelund
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import listening  # noqa: E402
from listening import Book, Chapter  # noqa: E402

BOOK = Book("Viaggio in Italia", "Anna Rossi", [
    Chapter("Capitolo primo: la partenza", [
        "Il treno lasciò Milano all'alba.",
        "Marta guardava i campi dal finestrino.",
        "A Bologna salì un vecchio con un cane.",
        "Il cane si addormentò sotto il sedile.",
    ]),
    Chapter("Capitolo secondo: Firenze", [
        "Firenze la accolse con la pioggia.",
        "L'albergo stava dietro il Duomo.",
        "Dalla finestra si vedeva la cupola.",
        "La sera mangiò da sola in una trattoria.",
        "Il cameriere le consigliò la ribollita.",
    ], pages=[("xii", 2)], section=("ponte", "Il Ponte Vecchio", [
        "Sul ponte le botteghe erano ancora chiuse.",
        "Un orafo alzava la serranda.",
    ])),
    Chapter("Capitolo terzo: Roma", [
        "A Roma faceva già caldo.",
        "Marta camminò fino al Tevere.",
    ]),
])
ONE, TWO, THREE = BOOK.chapters
# A long book, whose pages are counted while it is read: the screen reader
# must not be kept busy by the counting.
LONG = Book("Cronache lunghe", "Autore Prova", [
    Chapter("Cronaca %d" % n, ["Riga %d della cronaca %d." % (i, n) for i in range(1, 101)]) for n in range(1, 121)])
# A book with a note and a link into its second chapter.
LINKED = Book("Note di viaggio", "Carla Neri", [
    Chapter("Il fiume", [
        "Una riga prima della nota.",
        'Il fiume<a id="rif1" href="#nota1">1</a> scorre lento verso il mare.',
        'Vedi <a href="cap2.xhtml#meta">la meta del viaggio</a> nel secondo capitolo.',
    ], tail='<p id="nota1">1. Il fiume qui nominato è il Po.</p>\n<p><a href="#rif1">Torna al testo</a></p>\n'),
    Chapter("La laguna", ["Riga %d della laguna." % n for n in range(1, 41)],
            tail='<p id="meta">La meta del viaggio era Venezia.</p>\n'),
])
# A book that opens on its cover, a picture with its text alternative, and
# has a plate without one.
PICTURED = Book("Libro illustrato", "Pia Bianchi", [
    Chapter("", [], label="Copertina",
            tail='<div><img src="copertina.png" alt="Copertina: Libro illustrato, di Pia Bianchi"/></div>\n'),
    Chapter("", [], label="Tavola", tail='<div><img src="tavola.png"/></div>\n'),
    Chapter("Capitolo uno", ["La prima riga del racconto."]),
])
# A manual whose chapters have 400 paragraphs, each opened by a small
# numbered link: a chapter the screen reader must not be told of block by block.
MANUAL = Book("Manuale tecnico", "Ufficio Tecnico", [
    Chapter("Sezione %d" % n, ['<a href="#r%d-%d" id="r%d-%d"><small>%d</small></a> Paragrafo %d della sezione %d.'
                               % (n, i, n, i, i, i, n) for i in range(1, 401)]) for n in range(1, 4)])


def picture(attributes="", content=""):
    """An SVG document: a picture shown as a page of its own."""
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="300" '
            'height="200" %s>%s<rect x="10" y="10" width="200" height="100" fill="#447"/></svg>\n'
            % (attributes, content))


# A picture book: its chapters are SVG documents, each spoken by its title or
# text alternative, or said to be a picture without one.
ALBUM = Book("Album di viaggio", "Anna Rossi", [
    Chapter("Copertina", [], picture=picture(content="<title>Il treno alla stazione</title>")),
    Chapter("Tavola 2", [], picture=picture()),
    Chapter("Tavola 3", [], picture=picture('aria-label="La cupola del Duomo"')),
])
# What the screen reader must never say alone for a place of the book.
NAMELESS = ("non disponibile", "riquadro a scorrimento")


def joined(said):
    return " | ".join(u.text for u in said)


def says(*texts):
    """Every text is spoken, in this order."""
    def check(said):
        rest = joined(said)
        for t in texts:
            at = rest.find(t)
            if at < 0:
                return False
            rest = rest[at + len(t):]
        return True
    check.expected = " … ".join(texts)
    return check


def lands_on(text):
    """A landing: the jump marker takes the focus, spoken as the text where
    reading goes on, and not called a link."""
    def check(said):
        after = joined(said).split(text)[1:]
        return bool(after) and not any(rest.lstrip(" .|").startswith("collegamento") for rest in after)
    check.expected = text + " (not a link)"
    return check


def all_of(*checks):
    """Every check holds, in any order."""
    def check(said):
        return all(c(said) for c in checks)
    check.expected = " and ".join(c.expected for c in checks)
    return check


def caption(text):
    """Whether an utterance is the reading window's caption, spoken when the
    page it names changes."""
    return text.startswith(BOOK.title + " Pagina ")


def reads(line):
    """A line read with the caret: the first thing spoken (the caption of a
    new page aside) is exactly it."""
    def check(said):
        lines = [u.text for u in said if not caption(u.text)]
        return bool(lines) and lines[0].rstrip(".") == line.rstrip(".")
    check.expected = line
    return check


def first_line(path):
    with open(path, encoding="utf-8-sig") as f:
        return f.readline().strip()


def main(executable):
    folder = os.path.dirname(os.path.abspath(executable))
    help_library = first_line(os.path.join(folder, "libcmd.txt"))
    help_book = first_line(os.path.join(folder, "bookcmd.txt"))
    failures = []

    with listening.Workdir() as work:
        epub = os.path.join(work.path, "viaggio.epub")
        listening.write_epub(epub, BOOK)
        long_epub = os.path.join(work.path, "cronache.epub")
        listening.write_epub(long_epub, LONG)
        linked_epub = os.path.join(work.path, "note.epub")
        listening.write_epub(linked_epub, LINKED)
        manual_epub = os.path.join(work.path, "manuale.epub")
        listening.write_epub(manual_epub, MANUAL)
        pictured_epub = os.path.join(work.path, "illustrato.epub")
        listening.write_epub(pictured_epub, PICTURED)
        album_epub = os.path.join(work.path, "album.epub")
        listening.write_epub(album_epub, ALBUM)
        not_a_book = os.path.join(work.path, "appunti.epub")
        with open(not_a_book, "w") as f:
            f.write("Non sono un libro.\n")
        orca = listening.Orca(work.path)

        def step(key, expect, timeout=listening.TIMEOUT, inside=None, added_at_most=None):
            # A key meant for a window that has just opened waits for it.
            if inside:
                listening.wait_active(inside)
            if key:
                listening.press(key)
            held, said = orca.wait_for(expect, timeout)
            nameless = [u.text for u in said if u.text.rstrip(".") in NAMELESS]
            added = orca.objects_added()
            told_block_by_block = added_at_most is not None and added > added_at_most
            ok = held and not nameless and not told_block_by_block
            print("[%s] %-14s %s" % (" ok " if ok else "FAIL", key or "(start)", joined(said) or "(nothing)"),
                  flush=True)
            if not ok:
                why = ("expected: %s" % expect.expected if not held else
                       "nameless: %s" % ", ".join(nameless) if nameless else
                       "Orca was told of %d objects added, at most %d expected" % (added, added_at_most))
                print("       %-14s %s" % ("", why), flush=True)
                failures.append(key or "(start)")

        program = listening.Program(executable, work.home, epub)
        try:
            # The library, with the book added from the command line.
            step(None, says(BOOK.title, BOOK.author, "Nuovo"), timeout=30)
            # Opening: the first entry, then the chapter line by line.
            step("Return", lands_on(ONE.heading))
            for line in ONE.lines[:3]:
                step("Down", reads(line))
            # The table of contents, and a jump into a chapter.
            step("F4", says("livello albero"))
            step("Down", says(ONE.heading))
            step("Down", says(TWO.heading))
            step("Down", says(TWO.section[1]))
            step("Return", lands_on(TWO.section[1]))
            step("Down", reads(TWO.section[2][0]))
            # Next and previous chapter.
            step("F7", lands_on(THREE.heading))
            step("Down", reads(THREE.lines[0]))
            step("F6", lands_on(TWO.heading))
            step("Down", reads(TWO.lines[0]))
            step("Down", reads(TWO.lines[1]))
            # To the tree and back to the place in the chapter.
            step("F4", says("livello albero"))
            step("F5", lands_on(TWO.lines[1]))
            step("Down", reads(TWO.lines[2]))
            # The command help, and back.
            step("alt+question", says("Aiuto comandi"))
            step("Return", says("Aiuto", "dialogo", "Comandi sola lettura testo", help_book))
            step("Escape", lands_on(TWO.lines[2]), inside="Aiuto")
            # Back to the library, and the book reopens where reading stopped.
            # Orca names the list ("Libreria") only when the window's
            # activation reaches it before the list's focus: the row is what
            # tells where the reader is.
            step("alt+F4", says(BOOK.title, BOOK.author))
            step("Return", lands_on(TWO.lines[2]))
            step("Down", reads(TWO.lines[3]))
            # Pages: every chapter of this book fits in one, the last one
            # counted at its own height: three pages.
            step("ctrl+p", says("Vai a pagina dialogo", "Inserisci numero pagina : testo"))
            listening.wait_active("Vai a pagina")
            listening.press("2")
            step("BackSpace", says("2"))
            listening.press("1")
            # The new page is spoken in the caption: as the window comes back,
            # or after the landing when the caption changes later.
            step("Return", all_of(lands_on(ONE.heading), says(BOOK.title + " Pagina 1 di 3")))
            step("F10", says("Informazioni libro dialogo", "Pagine totali del libro : 3", "Pagina attuale nel libro : 1",
                             "Sezione attuale : " + ONE.heading))
            step("Down", says("Pagina attuale nel libro : 1"), inside="Informazioni libro")
            step("Escape", lands_on(ONE.heading), inside="Informazioni libro")
            # Bookmarks: one at the start, one in the second chapter.
            step("F9", says("Informazione", "Segnalibro inserito", "OK pulsante"))
            step("Return", lands_on(ONE.heading), inside="Informazione")
            step("F7", lands_on(TWO.heading))
            step("Down", reads(TWO.lines[0]))
            step("F9", says("Segnalibro inserito"))
            step("Return", lands_on(TWO.lines[0]), inside="Informazione")
            step("Up", reads(TWO.heading))
            # Listed by page; the one followed speaks the text at its place.
            step("shift+F9", says("Segnalibri", ONE.heading, "1"))
            step("Down", says(TWO.heading, "2"), inside="Segnalibri")
            step("Return", lands_on(TWO.lines[0]))
            # Renamed, then deleted: the list keeps the focus.
            step("shift+F9", says("Segnalibri", ONE.heading, "1"))
            step("F2", says("Modifica segnalibro", "Inserisci testo da modificare", ONE.heading), inside="Segnalibri")
            listening.wait_active("Modifica segnalibro")
            listening.type_text("Partenza")
            step("Return", says("Partenza", "1"))
            step("Delete", says(TWO.heading), inside="Segnalibri")
            step("alt+F4", lands_on(TWO.lines[0]))
            # A larger font erases the bookmarks after the warning; the reader
            # stays where reading goes on, and the smaller font brings it back.
            step("F12", says("Attenzione", "Tutti i segnalibri verranno cancellati", "OK pulsante"))
            step("Return", lands_on(TWO.lines[0]), inside="Attenzione")
            step("F11", lands_on(TWO.lines[0]))
            step("Down", reads(TWO.lines[1]))
            # Find in the chapter: each match is spoken with its line, "Cerca
            # ancora" goes to the next one and then asks; "Cancella ricerca"
            # and a find without a match leave the reader where the caret is.
            step("F6", lands_on(ONE.heading))
            step("ctrl+f", says("Trova nel capitolo dialogo", "Inserisci testo da cercare"))
            listening.wait_active("")
            listening.type_text("cane")
            step("Return", lands_on(ONE.lines[2]))
            step("ctrl+g", lands_on(ONE.lines[3]))
            step("ctrl+g", says("Nessun altro elemento da cercare", "Sì pulsante"))
            step("Return", lands_on(ONE.lines[2]), inside="Attenzione")
            step("ctrl+e", lands_on(ONE.lines[2]))
            step("Down", reads(ONE.lines[3]))
            step("ctrl+f", says("Trova nel capitolo dialogo", "cane"))
            listening.wait_active("")
            listening.type_text("treno merci")
            step("Return", says("Attenzione", "Nessuna corrispondenza trovata", "OK pulsante"))
            step("Return", lands_on(ONE.lines[3]), inside="Attenzione")
            # The whole book searched: each hit spoken in its row (the match
            # and the 31 characters after it) with its page, and Enter lands
            # on it in its chapter.
            step("ctrl+shift+f", says("Ricerca in tutto il libro", "Testo da cercare"))
            listening.wait_active("Ricerca in tutto il libro")
            listening.type_text("marta")
            step("Return", says(ONE.lines[1][:36], "Pagina 1"))
            step("Down", says(THREE.lines[1], "Pagina"))
            step("Return", lands_on(THREE.lines[1]))
            # Where am I: the page, the section, the printed page before it.
            step("F10", says("Informazioni libro dialogo", "Pagina attuale nel libro : 3",
                             "Sezione attuale : " + THREE.heading, "Pagina stampata attuale : xii"))
            step("Escape", lands_on(THREE.lines[1]), inside="Informazioni libro")
            # A printed page by its label: the text at the page break.
            step("ctrl+shift+p", says("Vai a pagina stampata dialogo", "Inserisci numero pagina stampata"))
            listening.wait_active("Vai a pagina stampata")
            listening.type_text("xii")
            step("Return", lands_on(TWO.lines[2]))
            # A note at the caret, listed with its page, and followed back.
            step("ctrl+F9", says("Aggiungi nota dialogo", "Testo della nota"))
            listening.wait_active("Aggiungi nota")
            listening.type_text("Da rileggere")
            step("ctrl+Return", lands_on(TWO.lines[2]))
            step("F7", lands_on(THREE.heading))
            step("ctrl+shift+F9", says("Note", "Da rileggere", "2"))
            step("Return", lands_on(TWO.lines[2]), inside="Note")
            step("alt+F4", says(BOOK.title, BOOK.author))
            # The options dialog, every control with its label and role.
            step("alt+f", says("File", "Aggiungi"))
            step("Down", says("Elimina"))
            step("Down", says("Esporta annotazioni"))
            step("Down", says("Opzioni"))
            step("Return", says("Opzioni dialogo", "OK pulsante"))
            step("Tab", says("Annulla pulsante"), inside="Opzioni")
            step("Tab", says("Cambia cartella libreria pulsante"))
            step("Tab", says("Cartella libreria", "testo", work.home))
            step("Tab", says("Percentuale zoom font", "testo", "100"))
            step("Tab", says("Colore sfondo", "Bianco", "pulsante radio"))
            step("Tab", says("OK pulsante"))
            step("Escape", says(BOOK.title, BOOK.author))
            # The library's help and the about box.
            step("alt+question", says("Aiuto"))
            step("Return", says("Aiuto dialogo", "Comandi sola lettura testo", help_library))
            step("Escape", says(BOOK.title, BOOK.author))
            step("alt+question", says("Aiuto"))
            step("Down", says("Informazioni"))
            step("Return", says("Informazioni dialogo", "Chiudi pulsante"))
            step("Escape", says(BOOK.title, BOOK.author))
            # A question, with its Italian buttons; cancelled, the book stays.
            step("alt+f", says("File", "Aggiungi"))
            step("Down", says("Elimina"))
            step("Return", says("Attenzione", "Vuoi cancellare il libro", "OK pulsante"))
            step("Tab", says("Annulla pulsante"), inside="Attenzione")
            step("Return", says(BOOK.title, BOOK.author))
            program.stop()
            orca.quiet()
            # A file that is no book is refused, and the message is spoken.
            program = listening.Program(executable, work.home, not_a_book)
            step(None, says("Attenzione", "File non valido", "OK pulsante"), timeout=30)
            step("Return", says(BOOK.title, BOOK.author))
            program.stop()
            orca.quiet()
            # The book's own links: a note's reference lands on the note, its
            # back link on the line of the reference, a link on its target in
            # another chapter, and Alt+Left back on the line of the link.
            program = listening.Program(executable, work.home, linked_epub)
            step(None, says(LINKED.title), timeout=30)
            step("Return", lands_on(LINKED.chapters[0].heading))
            step("Down", reads(LINKED.chapters[0].lines[0]))
            step("Tab", says("1 collegamento"))
            step("Return", lands_on("1. Il fiume qui nominato è il Po."))
            step("Tab", says("Torna al testo collegamento"))
            step("Return", lands_on("Il fiume1 scorre lento verso il mare."))
            step("Tab", says("la meta del viaggio collegamento"))
            step("Return", lands_on("La meta del viaggio era Venezia."))
            step("alt+Left", lands_on("Vedi la meta del viaggio nel secondo capitolo."))
            program.stop()
            orca.quiet()
            # A book that opens on its cover is heard by the cover's text
            # alternative, a plate without one as a picture.
            program = listening.Program(executable, work.home, pictured_epub)
            step(None, says(PICTURED.title), timeout=30)
            step("Return", lands_on("Copertina: Libro illustrato, di Pia Bianchi"))
            step("F7", lands_on("Immagine senza descrizione"))
            step("F7", lands_on(PICTURED.chapters[2].heading))
            program.stop()
            orca.quiet()
            # Chapters of hundreds of blocks: the landing is spoken at once,
            # at the opening and at the next chapter, and Orca is not told of
            # the chapter block by block (800 objects here) before it.
            program = listening.Program(executable, work.home, manual_epub)
            step(None, says(MANUAL.title), timeout=30)
            step("Return", lands_on(MANUAL.chapters[0].heading), added_at_most=20)
            step("F7", lands_on(MANUAL.chapters[1].heading), added_at_most=20)
            program.stop()
            orca.quiet()
            # A long book opens and is read while its pages are counted.
            program = listening.Program(executable, work.home, long_epub)
            step(None, says(LONG.title), timeout=30)
            step("Return", lands_on(LONG.chapters[0].heading))
            for line in LONG.chapters[0].lines[:3]:
                step("Down", reads(line))
            # A reading position that cannot be written (a folder stands where
            # its file goes): the unexpected error is spoken whole as its box
            # opens, and the library comes back.
            os.makedirs(os.path.join(work.home, "ravelund", "epub", "cronache.epub", "autobookmark.bin"))
            step("alt+F4", says("raveLund", "Impossibile creare il file", "OK pulsante"))
            step("Return", says(LONG.title))
            program.stop()
            orca.quiet()
            # A picture book: every picture is reached and spoken.
            program = listening.Program(executable, work.home, album_epub)
            step(None, says(ALBUM.title), timeout=30)
            step("Return", lands_on("Il treno alla stazione"))
            step("F7", lands_on("Immagine senza descrizione"))
            step("F7", lands_on("La cupola del Duomo"))
            step("F6", lands_on("Immagine senza descrizione"))
        finally:
            program.stop()
            orca.stop()

    print("listening: %d steps failed%s" % (len(failures), (": " + ", ".join(failures)) if failures else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
