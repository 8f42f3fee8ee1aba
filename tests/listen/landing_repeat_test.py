"""Every landing spoken, every time: each kind of landing is repeated ten
times in a row on a book with long chapters (so that a load takes a while),
and the landings Orca spoke are counted. Every one of them must be.

    tests/listen/session.sh python3 tests/listen/landing_repeat_test.py PATH/TO/ravelund
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import listening  # noqa: E402
from listening import Book, Chapter  # noqa: E402
from listening_test import lands_on, says  # noqa: E402

TIMES = 10
BOOK = Book("Racconti lunghi", "Bruno Verdi", [
    Chapter("Primo racconto", ["Riga %d del primo racconto." % i for i in range(1, 101)],
            section=("svolta", "La svolta del primo", ["Dopo la svolta venne la sera."])),
    Chapter("Secondo racconto", ["Riga %d del secondo racconto." % i for i in range(1, 101)]),
])
ONE, TWO = BOOK.chapters


def main(executable):
    counts = {}
    with listening.Workdir() as work:
        epub = os.path.join(work.path, "racconti.epub")
        listening.write_epub(epub, BOOK)
        orca = listening.Orca(work.path)
        program = listening.Program(executable, work.home, epub)

        def key(name, expect, settle=0.2):
            listening.press(name)
            return orca.wait_for(expect, settle=settle)

        def landing(kind, keys, expect):
            """Presses the keys that lead to the landing (each waited for
            what it should say), then the last one, and counts the landing
            if it was spoken."""
            for name, heard in keys:
                key(name, heard)
            held, said = key(expect[0], lands_on(expect[1]), settle=listening.SETTLE)
            counts.setdefault(kind, [0, 0])
            counts[kind][1] += 1
            if held:
                counts[kind][0] += 1
            print("[%s] %-28s %s" % (" ok " if held else "FAIL", kind, " | ".join(u.text for u in said) or "(nothing)"),
                  flush=True)

        try:
            orca.wait_for(says(BOOK.title), timeout=30)
            landing("apertura", [], ("Return", ONE.heading))
            # A bookmark in the second story, and the pages counted, for the
            # landings that need them.
            key("F7", lands_on(TWO.heading))
            # The pages are counted in a process of their own, slower on a
            # busy machine: until they are, the bookmark is refused, and
            # asked for again.
            for _ in range(30):
                _, said = key("F9", lambda said: any("Segnalibro inserito" in u.text or "in conteggio" in u.text
                                                     for u in said))
                added = any("Segnalibro inserito" in u.text for u in said)
                listening.wait_active("Informazione" if added else "Attenzione")
                key("Return", lands_on(TWO.heading))
                if added:
                    break
                time.sleep(1)
            key("F6", lands_on(ONE.heading))
            for _ in range(TIMES):
                landing("indice, altro capitolo", [("F4", says("livello albero")), ("End", says(TWO.heading))],
                        ("Return", TWO.heading))
                landing("indice, prima voce", [("F4", says("livello albero")), ("Up", says(ONE.section[1])),
                                               ("Up", says(ONE.heading))], ("Return", ONE.heading))
                landing("indice, stesso capitolo", [("F4", says("livello albero")), ("Down", says(ONE.section[1]))],
                        ("Return", ONE.section[1]))
            for _ in range(TIMES):
                landing("F7", [], ("F7", TWO.heading))
                landing("F6", [], ("F6", ONE.heading))
            for _ in range(TIMES):
                landing("segnalibro", [("shift+F9", says("Segnalibri", TWO.heading))], ("Return", TWO.heading))
                key("F6", lands_on(ONE.heading))
            for _ in range(TIMES):
                listening.press("ctrl+shift+f")
                listening.wait_active("Ricerca in tutto il libro")
                orca.quiet(0.5)
                listening.press("ctrl+a")
                listening.type_text("sera")
                landing("risultato di ricerca", [("Return", says("sera", "Pagina"))],
                        ("Return", ONE.section[2][0]))
            for _ in range(TIMES):
                landing("riapertura", [("alt+F4", says("Libreria", BOOK.title))], ("Return", ONE.section[2][0]))
        finally:
            program.stop()
            orca.stop()

    missed = 0
    for kind, (spoken, tried) in counts.items():
        print("%-28s %d di %d pronunciati" % (kind, spoken, tried))
        missed += tried - spoken
    print("landing_repeat: %d landings not spoken" % missed)
    return 1 if missed else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
