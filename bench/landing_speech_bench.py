"""Time from Enter on a book of 190 chapters in the library to Orca speaking
where reading begins: the first opening (which prepares every chapter) and a
reopening at the remembered place. Orca's own part, from the focus event it
receives to its speech, is printed apart.

    tests/listen/session.sh /usr/bin/python3 bench/landing_speech_bench.py PATH/TO/ravelund
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "listen"))
import listening  # noqa: E402
from listening import Book, Chapter  # noqa: E402

CHAPTERS = 190


def main(executable):
    book = Book("Libro grande", "Autore Prova", [
        Chapter("Capitolo %d" % n, ["Riga %d del capitolo %d, con qualche parola in più." % (i, n)
                                    for i in range(1, 120)])
        for n in range(1, CHAPTERS + 1)])
    with listening.Workdir() as work:
        epub = os.path.join(work.path, "grande.epub")
        listening.write_epub(epub, book)
        orca = listening.Orca(work.path)
        program = listening.Program(executable, work.home, epub)
        try:
            held, _ = orca.wait_for(lambda said: any(book.title in u.text for u in said), 60)
            if not held:
                sys.exit("landing_speech_bench: the library was not spoken")
            orca.quiet()
            for name, goal in (("first opening", 2.0), ("reopening", 1.0)):
                pressed = listening.now_of_day()
                listening.press("Return")
                expected = book.chapters[0].heading + " collegamento"
                held, said = orca.wait_for(lambda said: any(expected in u.text for u in said), 30, settle=0)
                if not held:
                    sys.exit("landing_speech_bench: %s: no landing speech (%s)" % (name, said))
                spoken = next(u.time for u in said if expected in u.text)
                event = orca.stamp_of(r"EVENT MANAGER: object:state-changed:focused for \[link")
                line = "%s of %d chapters: %.2f s from Enter to the landing speech (goal: under %.0f s)" % (
                    name, CHAPTERS, spoken - pressed, goal)
                if event is not None:
                    line += "; Orca's part %.2f s" % (spoken - event)
                print(line, flush=True)
                orca.quiet()
                listening.press("alt+F4")
                held, _ = orca.wait_for(lambda said: any(book.title in u.text for u in said), 30)
                orca.quiet()
        finally:
            program.stop()
            orca.stop()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
