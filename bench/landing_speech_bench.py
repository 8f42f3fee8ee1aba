"""Time from a key to Orca speaking where reading goes on, on a book whose
chapters have 400 paragraphs each opened by a small numbered link (the shape
of a real manual) and on one with short chapters: the first opening from
the library, F7, Enter on an entry of the table of contents, and a
reopening. Beside each figure: its goal, how many children-changed events
Orca was sent on the way (each costs it 10-17 ms), and the memory of the
program with all its processes.

    tests/listen/session.sh /usr/bin/python3 bench/landing_speech_bench.py PATH/TO/ravelund
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "listen"))
import listening  # noqa: E402
from listening import Book, Chapter  # noqa: E402

CHAPTERS = 12
MEMORY_GOAL_MB = 600


def long_book():
    return Book("Manuale lungo", "Autore Prova", [
        Chapter("Parte %d" % n, ['<a href="#r%d-%d" id="r%d-%d"><small>%d</small></a> Riga %d della parte %d, '
                                 'con qualche parola in più per farne un paragrafo.' % (n, i, n, i, i, i, n)
                                 for i in range(1, 401)])
        for n in range(1, CHAPTERS + 1)])


def short_book():
    return Book("Libro breve", "Autore Prova", [
        Chapter("Capitolo %d" % n, ["Riga %d del capitolo %d." % (i, n) for i in range(1, 6)])
        for n in range(1, CHAPTERS + 1)])


def family_memory_mb(pid):
    """Resident memory of a process and all its descendants, in MB."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                pass
    family, grew = {pid}, True
    while grew:
        grew = False
        for child, parent in parents.items():
            if parent in family and child not in family:
                family.add(child)
                grew = True
    total = 0
    for member in family:
        try:
            with open("/proc/%d/status" % member) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024


def measure(orca, program, name, key, heading, goal):
    orca.quiet()
    pressed = listening.now_of_day()
    listening.press(key)
    # The landing is spoken as its line alone.
    def landing(u):
        return u.text.rstrip(".") == heading
    held, said = orca.wait_for(lambda said: any(landing(u) for u in said), 40, settle=0)
    if not held:
        sys.exit("landing_speech_bench: %s: no landing speech (%s)" % (name, " | ".join(u.text for u in said)))
    spoken = next(u.time for u in said if landing(u)) - pressed
    added = orca.objects_added()
    print("  %-15s %5.2f s (goal: at most %.1f s)  %4d children-changed events  %4.0f MB (goal: at most %d MB)" % (
        name, spoken, goal, added, family_memory_mb(program.process.pid), MEMORY_GOAL_MB), flush=True)


def run(executable, book, work):
    epub = os.path.join(work.path, book.title.replace(" ", "_") + ".epub")
    listening.write_epub(epub, book)
    orca = listening.Orca(work.path)
    program = listening.Program(executable, work.home, epub)
    try:
        held, _ = orca.wait_for(lambda said: any(book.title in u.text for u in said), 60)
        if not held:
            sys.exit("landing_speech_bench: the library was not spoken")
        first, second, last = book.chapters[0], book.chapters[1], book.chapters[-1]
        print("%s: %d chapters of %d paragraphs" % (book.title, len(book.chapters), len(first.lines)), flush=True)
        measure(orca, program, "first opening", "Return", first.heading, 1.5)
        measure(orca, program, "F7", "F7", second.heading, 1.0)
        listening.press("F4")
        orca.wait_for(lambda said: any("albero" in u.text for u in said))
        listening.press("End")
        orca.wait_for(lambda said: any(last.heading in u.text for u in said))
        measure(orca, program, "tree entry", "Return", last.heading, 1.0)
        orca.quiet()
        listening.press("alt+F4")
        orca.wait_for(lambda said: any(book.title in u.text for u in said), 30)
        measure(orca, program, "reopening", "Return", last.heading, 1.0)
    finally:
        program.stop()
        orca.stop()


def main(executable):
    for book in (long_book(), short_book()):
        with listening.Workdir() as work:
            run(executable, book, work)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
