// Formulas and a book's first opening. The goal: a chapter of 200 formulas
// costs at most 300 ms on top of preparing the same chapter without them.
// Printed: the preparation of such a chapter with and without formulas; in
// the real reading window, the first opening of a book whose chapters have
// 200 formulas each (from Enter to the first chapter shown) against the same
// book without formulas; the time from Enter until the chapter shown has its
// formulas' words (made afterwards by the engine's helper), until every
// chapter has them, and the second opening; the memory of the program and
// of all its processes while the words are made. The formulas are a
// textbook's mix, each one different, so that no two are spoken alike: a
// third small inline ones (x_i, x^2), the rest fractions, roots, sums,
// equations of a line and 2x2 matrices.
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_ui.h"
#include "epub/chapterprep.h"
#include "epub/formulawords.h"
#include "platform/fileio.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFormulas = 200;
constexpr int kChapters = 3;
const std::string kMath = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"";

std::string formula(int i) {
    const std::string n = std::to_string(i);
    switch (i % 6) {
        case 0: return kMath + "><msub><mi>x</mi><mn>" + n + "</mn></msub></math>";
        case 1: return kMath + "><msup><mi>x</mi><mn>" + n + "</mn></msup></math>";
        case 2:
            return kMath + " display=\"block\"><mi>y</mi><mo>=</mo><mfrac><mrow><mi>a</mi><mo>+</mo><mn>" + n +
                   "</mn></mrow><msqrt><mi>b</mi></msqrt></mfrac></math>";
        case 3:
            return kMath + " display=\"block\"><munderover><mo>\xE2\x88\x91</mo><mrow><mi>k</mi><mo>=</mo><mn>1</mn>"
                           "</mrow><mn>" + n + "</mn></munderover><msup><mi>k</mi><mn>2</mn></msup></math>";
        case 4:
            return kMath + " display=\"block\"><mi>y</mi><mo>\xE2\x88\x92</mo><msub><mi>y</mi><mn>1</mn></msub>"
                           "<mo>=</mo><mfrac><mrow><msub><mi>y</mi><mn>2</mn></msub><mo>\xE2\x88\x92</mo><mn>" + n +
                   "</mn></mrow><mrow><msub><mi>x</mi><mn>2</mn></msub><mo>\xE2\x88\x92</mo><msub><mi>x</mi>"
                   "<mn>1</mn></msub></mrow></mfrac><mo>(</mo><mi>x</mi><mo>\xE2\x88\x92</mo><msub><mi>x</mi>"
                   "<mn>1</mn></msub><mo>)</mo></math>";
        default:
            return kMath + "><mrow><mo>(</mo><mtable><mtr><mtd><mn>" + n + "</mn></mtd><mtd><mn>2</mn></mtd></mtr>"
                           "<mtr><mtd><mn>3</mn></mtd><mtd><mn>4</mn></mtd></mtr></mtable><mo>)</mo></mrow></math>";
    }
}

// The body of chapter `seed`: 200 steps, each with a formula or a line of
// text of about the same length.
std::string body(bool withFormulas, int seed) {
    std::string text;
    for (int i = 0; i < kFormulas; ++i)
        text += "<p>Passo " + std::to_string(i) + ": " +
                (withFormulas ? formula(seed * kFormulas + i) : "una riga di testo di lunghezza simile") + ".</p>\n";
    return text;
}

fixture::Book book(bool withFormulas) {
    fixture::Book b = fixture::sampleBook(kChapters);
    b.title = withFormulas ? "Formule" : "Senza formule";
    for (int c = 0; c < kChapters; ++c) b.chapters[static_cast<size_t>(c)].body += body(withFormulas, c);
    return b;
}

// Milliseconds to prepare the chapters of a book unpacked afresh.
double prepare(const fs::path& home, bool withFormulas) {
    const fs::path folder = home / "preparazione";
    fs::remove_all(folder);
    const fixture::Book b = book(withFormulas);
    fixture::writeTree(folder, fixture::epubFiles(b));
    std::vector<std::string> hrefs;
    for (const fixture::Chapter& chapter : b.chapters) hrefs.push_back(chapter.href);
    chapterprep::TextEncoding last = chapterprep::TextEncoding::Ansi;
    const auto start = bench::Clock::now();
    chapterprep::setUTF8(fileio::fromPath(folder / "OEBPS") + "/", hrefs, last);
    const double ms = bench::msSince(start);
    fs::remove_all(folder);
    return ms;
}

// How many formulas of the document shown are still heard by their text
// alone; -1 while it cannot be told.
int formulasWithoutWords(TShowBookForm& form) {
    const std::optional<std::string> count = form.EmbeddedWB1->runScript(
        "(function () { var all = document.getElementsByTagNameNS('http://www.w3.org/1998/Math/MathML', 'math');"
        " var n = 0; for (var i = 0; i < all.length; i++) if (all[i].__ravelundTextOnly) n++;"
        " return all.length ? String(n) : '-1'; })()");
    return count ? std::stoi(*count) : -1;
}

void run(const fs::path& home) {
    // A first preparation loads what every later one finds loaded.
    prepare(home, false);
    const double plainPrep = prepare(home, false);
    const double formulaPrep = prepare(home, true);
    std::printf("preparing %d chapters of %d lines: %.1f ms without formulas, %.1f ms with a formula on each line "
                "(%.1f ms more; goal at most 300 ms more)\n",
                kChapters, kFormulas, plainPrep, formulaPrep, formulaPrep - plainPrep);

    // Each book is opened by its folder from the library's one row. The
    // second is unpacked once the program has started: at its start the
    // program clears away folders that its catalogue does not list.
    const fs::path plain = bench::installBook(home, "Senza.epub", book(false));
    ProgramWindows windows("");
    bench::showLibrary(windows);
    const double plainOpening = bench::timeToFirstChapter(windows, plain);
    const fs::path withFormulas = bench::installBook(home, "Formule.epub", book(true));
    const std::string marker = fileio::fromPath(withFormulas / "OEBPS" / formulawords::kMarkerFileName);
    double wordsMs = -1, everyChapterMs = -1;
    bench::FamilyMemory memory;
    const auto enter = bench::Clock::now();
    const double formulaOpening = bench::timeToFirstChapter(windows, withFormulas, [&](TShowBookForm& form) {
        while (formulasWithoutWords(form) != 0) bench::dispatch();
        wordsMs = bench::msSince(enter);
        memory = bench::familyMemory();
        while (!fs::exists(marker)) bench::dispatch();
        everyChapterMs = bench::msSince(enter);
    });
    std::printf("first opening, Enter to the first chapter shown: %.0f ms without formulas, %.0f ms with them "
                "(%.0f ms more; goal at most 300 ms more)\n",
                plainOpening, formulaOpening, formulaOpening - plainOpening);
    std::printf("Enter to the chapter shown having its %d formulas' words: %.0f ms; every chapter: %.0f ms\n",
                kFormulas, wordsMs, everyChapterMs);
    std::string children;
    for (const std::string& name : memory.children) children += (children.empty() ? "" : ", ") + name;
    std::printf("memory while the words are made: %.1f MiB in all, %.1f MiB the program, processes: %s\n",
                memory.totalMiB, memory.ownMiB, children.empty() ? "none" : children.c_str());
    std::printf("second opening, Enter to the first chapter shown with its words: %.0f ms\n",
                bench::timeToFirstChapter(windows, withFormulas, [](TShowBookForm& form) {
                    if (formulasWithoutWords(form) != 0) std::printf("  (the chapter came without its words)\n");
                }));
}

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, run); }
