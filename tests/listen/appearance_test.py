"""What a reader hears of the dialog "Aspetto del testo", with the real Orca:
every field spoken with its label and its value as Tab reaches it, a value
changed with the arrows spoken as it changes, the contrast of each colour
scheme and of each colour of one's own spoken as the reader goes through
them, and Esc back to the line of the book where reading goes on.

    tests/listen/session.sh python3 tests/listen/appearance_test.py PATH/TO/ravelund
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import listening  # noqa: E402
from listening import Book, Chapter  # noqa: E402
from listening_test import joined, lands_on, says  # noqa: E402

BOOK = Book("Aspetto", "Lia Conti", [Chapter("Capitolo 1", ["Riga %d del capitolo." % n for n in range(1, 30)])])
COMBO = "casella combinata"

# Key, then what Orca says: from the dialog's opening, field by field.
STEPS = [
    ("shift+F12", says("Aspetto del testo", "Carattere " + COMBO, "Quello del libro")),
    ("Down", says("Con grazie")),
    ("Tab", says("Interlinea " + COMBO, "Quella del libro")),
    ("Down", says("1,0")),
    ("Tab", says("Spaziatura parole " + COMBO, "Quella del libro")),
    ("Tab", says("Spaziatura lettere " + COMBO, "Quella del libro")),
    ("Tab", says("Giustificato casella di spunta", "spuntata")),
    ("Tab", says("Margini " + COMBO, "Quelli del libro")),
    ("Tab", says("Larghezza massima della riga " + COMBO, "Nessuna")),
    ("Down", says("30 caratteri")),
    ("Tab", says("Colori " + COMBO, "Bianco, contrasto 21 a 1")),
    ("Down", says("Nero, contrasto 21 a 1")),
    ("Down", says("Seppia, contrasto")),
    ("Down", says("Colori personalizzati, contrasto")),
    ("Tab", says("Colore del testo " + COMBO, ", contrasto")),
    ("Down", says(", contrasto")),
    ("Tab", says("Colore dello sfondo " + COMBO, ", contrasto")),
    ("Tab", says("Segui il contrasto elevato del sistema casella di spunta")),
    # Esc puts everything back and reading goes on where it was.
    ("Escape", lands_on("Capitolo 1")),
]


def main(executable):
    failures = []
    with listening.Workdir() as work:
        epub = os.path.join(work.path, "aspetto.epub")
        listening.write_epub(epub, BOOK)
        orca = listening.Orca(work.path)

        def step(key, expect, timeout=listening.TIMEOUT):
            if key:
                listening.press(key)
            held, said = orca.wait_for(expect, timeout)
            print("[%s] %-10s %s" % (" ok " if held else "FAIL", key or "(start)", joined(said) or "(nothing)"),
                  flush=True)
            if not held:
                print("       %-10s expected: %s" % ("", expect.expected), flush=True)
                failures.append(key or "(start)")

        program = listening.Program(executable, work.home, epub)
        try:
            step(None, says(BOOK.title, BOOK.author), timeout=30)
            step("Return", lands_on("Capitolo 1"))
            for key, expect in STEPS:
                step(key, expect)
        finally:
            program.stop()
            orca.stop()

    print("appearance listening: %d steps failed%s" % (len(failures), (": " + ", ".join(failures)) if failures else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
