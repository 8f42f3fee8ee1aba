"""Highlights heard: a word selected with Shift and the arrows is
highlighted with "Evidenzia" (Ctrl+H), the reader back on its line; the
caret moved onto the line hears where the highlight ends (and where one
inside a line begins), and a step by character in it only the character;
"Evidenziazione successiva" (Ctrl+J) from the chapter's start lands on the
highlight's line and speaks it; "Apri evidenziazioni" (Ctrl+Shift+H) reads
the list row by row.

    tests/listen/session.sh /usr/bin/python3 tests/listen/highlights_test.py PATH/TO/ravelund
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import listening  # noqa: E402
from listening import Book, Chapter  # noqa: E402
from listening_test import all_of, joined, lands_on, says  # noqa: E402

LINES = ["Prima riga del capitolo.", "Seconda riga con la parola da ricordare.", "Terza riga del capitolo.",
         "Quarta riga del capitolo."]
ONE = Chapter("Evidenziare", LINES)
BOOK = Book("Passi segnati", "Ada Neri", [ONE])
WORD = "Seconda"
# The line as Orca reads it with the highlight at its start: the words
# where the highlight begins come before the line's first character, and
# the caret browsing's line begins there; where it ends, with its colour.
MARKED_LINE = WORD + ", fine evidenziazione gialla"
# A highlight inside a line: heard where it begins and where it ends.
INSIDE = "capitolo"
AFTER = LINES[1][len(WORD):].strip()


def selects(word):
    """The selection grown letter by letter to the whole word: the letters
    Orca speaks as it grows (one or several at a time, as the keys come)
    make the word."""
    def check(said):
        return word in "".join(u.text for u in said if u.text.rstrip(".") != "selezionato")
    check.expected = word + " (selected)"
    return check


def first_is(text):
    """The first thing spoken is exactly this."""
    def check(said):
        return bool(said) and said[0].text.rstrip(".") == text
    check.expected = text + " (alone)"
    return check


def main(executable):
    failures = []

    with listening.Workdir() as work:
        epub = os.path.join(work.path, "evidenziare.epub")
        listening.write_epub(epub, BOOK)
        orca = listening.Orca(work.path)

        def step(key, expect, inside=None, timeout=listening.TIMEOUT):
            if inside:
                listening.wait_active(inside)
            if key:
                listening.press(key)
            held, said = orca.wait_for(expect, timeout)
            print("[%s] %-14s %s" % (" ok " if held else "FAIL", key or "(start)", joined(said) or "(nothing)"),
                  flush=True)
            if not held:
                print("       %-14s expected: %s" % ("", expect.expected), flush=True)
                failures.append(key or "(start)")
            return said

        program = listening.Program(executable, work.home, epub)
        try:
            step(None, says(BOOK.title, BOOK.author), timeout=30)
            step("Return", lands_on(ONE.heading))
            step("Down", says(LINES[0]))
            step("Down", says(LINES[1]))
            # The caret at the line's start: the word selected letter by letter.
            listening.press("Home")
            orca.quiet()
            for letter in WORD[:-1]:
                listening.press("shift+Right")
            step("shift+Right", selects(WORD))
            # The dialog on its first colour; Enter keeps it, and the reader is
            # back on the line.
            step("ctrl+h", says("Evidenzia", "Giallo"))
            step("Return", says(LINES[1]), inside="Evidenzia")
            # Onto the line again: it is read whole, with where the highlight
            # begins and ends; a step by character inside it is only the
            # character, the words taking no place of the caret.
            step("Up", says(LINES[0]))
            step("Down", all_of(says(MARKED_LINE), says(AFTER)))
            listening.press("Home")
            orca.quiet()
            step("Right", first_is(WORD[1]))
            # A word inside a line, in green: heard where it begins and ends.
            step("Down", says(LINES[2]))
            step("Down", says(LINES[3]))
            listening.press("End")
            listening.press("Left")
            orca.quiet()
            for letter in INSIDE[1:]:
                listening.press("shift+Left")
            step("shift+Left", says(INSIDE[0]))
            step("ctrl+h", says("Evidenzia", "Giallo"))
            step("Down", says("Verde"))
            step("Return", says(LINES[3]), inside="Evidenzia")
            step("Up", says(LINES[2]))
            step("Down", says("Quarta riga del", "inizio evidenziazione verde", INSIDE, "fine evidenziazione verde"))
            # From the chapter's start, the next highlight: its line.
            listening.press("ctrl+Home")
            orca.quiet()
            step("ctrl+j", lands_on(LINES[1]))
            # The list: its row, with the colour.
            step("ctrl+shift+h", says("Evidenziazioni", WORD, "Giallo"))
            step("Down", says(INSIDE, "Verde"))
            step("alt+F4", says(LINES[1]), inside="Evidenziazioni")
        finally:
            program.stop()
            orca.stop()

    print("highlights: %d steps failed%s" % (len(failures), (": " + ", ".join(failures)) if failures else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
