"""What a blind reader hears of a book's formulas, with the real Orca: a
chapter in the shape of the DAISY mathematics test book (a paragraph, the
point-slope form of a line as a block formula, a formula inside a line, a
list item). Down onto the block formula speaks it once, in words, as a
formula; the next Down speaks the line after it; a formula inside a line is
spoken with its line; "Esplora formula" steps into the fraction's numerator
and denominator, and Esc comes back. The formulas' words are made while the
book is read: the screen reader must not be flooded with their arrival.

    tests/listen/session.sh python3 tests/listen/formulas_listening_test.py PATH/TO/ravelund
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import listening  # noqa: E402
from listening import Book, Chapter  # noqa: E402
from listening_test import joined, lands_on, reads, says  # noqa: E402

MATH = '<math xmlns="http://www.w3.org/1998/Math/MathML"'
MINUS = "<mo>&#x2212;</mo>"


def sub(base, index):
    return "<msub><mi>%s</mi><mn>%s</mn></msub>" % (base, index)


POINT_SLOPE = (MATH + ' display="block"><mi>y</mi>' + MINUS + sub("y", 1) + "<mo>=</mo><mfrac><mrow>" + sub("y", 2) +
               MINUS + sub("y", 1) + "</mrow><mrow>" + sub("x", 2) + MINUS + sub("x", 1) + "</mrow></mfrac>"
               "<mo>&#x2062;</mo><mo>(</mo><mi>x</mi>" + MINUS + sub("x", 1) + "<mo>)</mo></math>")
POINT_SLOPE_WORDS = ("y meno y pedice 1 uguale a frazione con numeratore y pedice 2 meno y pedice 1 e denominatore "
                     "x pedice 2 meno x pedice 1 per parentesi tonda aperta x meno x pedice 1 parentesi tonda chiusa")
BEFORE = "La forma punto-pendenza dell'equazione di una retta:"
AFTER = "Qui la pendenza della retta sta nella frazione."
INLINE = ("Il quadrato " + MATH + "><msup><mi>x</mi><mn>2</mn></msup></math> sta dentro la riga.",
          ["Il quadrato", "x quadrato", "sta dentro la riga"])
# Exercises after it, each with a formula of its own: words for every one
# come to the chapter shown.
EXERCISES = "".join("<p>Esercizio %d: %s<mfrac><mi>a</mi><mn>%d</mn></mfrac></math>.</p>\n" % (n, MATH + ">", n)
                    for n in range(1, 121))
BOOK = Book("Matematica per tutti", "Autrice Prova", [
    Chapter("La retta", [BEFORE],
            tail=POINT_SLOPE + "\n<p>%s</p>\n<p>%s</p>\n" % (AFTER, INLINE[0]) +
            "<ul><li>Un dispositivo di input principale come tastiera o schermo tattile.</li></ul>\n" + EXERCISES),
])
# A formula's words are spoken with its role.
FORMULA = ", formula"
# Orca may be told of a few objects changed as the words come, not of each
# formula: it handles every such event in turn, and a key would wait behind
# them.
TOLD_AT_MOST = 10


def formula_once(words):
    """The formula spoken whole, once, with its role."""
    def check(said):
        text = joined(said)
        return text.count(words) == 1 and words + FORMULA in text and "frazione" in words and "uguale" in words
    check.expected = "%s%s, once" % (words, FORMULA)
    return check


def main(executable):
    failures = []
    with listening.Workdir() as work:
        epub = os.path.join(work.path, "matematica.epub")
        listening.write_epub(epub, BOOK)
        marker = os.path.join(work.home, "ravelund", "epub", "matematica.epub", "OEBPS", "formulas.ok")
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
            step(None, says(BOOK.title), timeout=30)
            step("Return", lands_on("La retta"))
            # The words come while the chapter is shown; Orca is told of
            # them without being held up: nothing it must say waits.
            deadline = time.monotonic() + 60
            while not os.path.exists(marker) and time.monotonic() < deadline:
                time.sleep(0.1)
            orca.wait_for(lambda said: False, timeout=1.0)
            told = sum(("object:property-change:accessible-name" in line or "object:children-changed" in line)
                       and "EVENT MANAGER" in line for line in orca.last_lines)
            made = os.path.exists(marker) and told <= TOLD_AT_MOST
            print("[%s] %-10s the formulas' words made; Orca told of %d objects changed meanwhile (at most %d)" %
                  (" ok " if made else "FAIL", "(words)", told, TOLD_AT_MOST), flush=True)
            if not made:
                failures.append("(words)")
            step("Down", reads(BEFORE))
            step("Down", formula_once(POINT_SLOPE_WORDS))
            step("Down", reads(AFTER))
            step("Down", says(*INLINE[1]))
            step("Up", reads(AFTER))
            step("Up", formula_once(POINT_SLOPE_WORDS))
            step("Up", reads(BEFORE))
            # Exploring the formula after the caret: its parts, the fraction's
            # numerator and denominator, and back to reading with Esc.
            step("ctrl+m", says(POINT_SLOPE_WORDS + " collegamento"))
            step("Down", says("y meno y pedice 1"))
            step("Right", says("uguale a"))
            step("Right", says("frazione con numeratore"))
            step("Down", says("frazione con numeratore y pedice 2 meno y pedice 1 e denominatore x pedice 2 meno x "
                              "pedice 1"))
            step("Down", says("numeratore y pedice 2 meno y pedice 1"))
            step("Right", says("denominatore x pedice 2 meno x pedice 1"))
            step("Escape", lands_on(POINT_SLOPE_WORDS + FORMULA))
            step("Down", reads(AFTER))
        finally:
            program.stop()
            orca.stop()

    print("formulas listening: %d steps failed%s" % (len(failures), (": " + ", ".join(failures)) if failures else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
