// Time to prepare a chapter of 200 formulas at a book's first opening, on
// top of preparing the same chapter without them (goal: at most 300 ms
// more), and the memory of the program and the engine's helper process
// meanwhile. The formulas are a textbook's mix, each one different, so that
// no two are spoken alike: a third small inline ones (x_i, x^2), the rest
// fractions, roots, sums, equations of a line and 2x2 matrices. The first
// chapter pays for starting the engine; a second one shows a chapter's own
// cost.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_ui.h"
#include "epub/chapterprep.h"
#include "epub/mathspeech.h"
#include "platform/fileio.h"

namespace {

constexpr int kFormulas = 200;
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

std::string chapter(bool withFormulas, int seed) {
    std::string body;
    for (int i = 0; i < kFormulas; ++i)
        body += "<p>Passo " + std::to_string(i) + ": " +
                (withFormulas ? formula(seed + i) : "una riga di testo di lunghezza simile") + ".</p>\n";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
           "<title>Formule</title></head><body>\n" + body + "</body></html>\n";
}

// Milliseconds to prepare a book of one chapter, written afresh.
double prepare(const std::filesystem::path& book, const std::string& text, mathspeech::Engine& engine) {
    std::filesystem::remove_all(book);
    std::filesystem::create_directories(book / "OEBPS" / "Text");
    fileio::writeWholeFileAtomic(book / "OEBPS" / "Text" / "cap.xhtml", text);
    chapterprep::TextEncoding last = chapterprep::TextEncoding::Ansi;
    const auto start = std::chrono::steady_clock::now();
    chapterprep::setUTF8(fileio::fromPath(book / "OEBPS") + "/", {"Text/cap.xhtml"}, last, engine);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    const std::filesystem::path book =
        std::filesystem::temp_directory_path() / ("ravelund-formulas-bench-" + std::to_string(::getpid()));
    mathspeech::Engine engine{mathspeech::Engine::InHelper{}};
    const double plain = prepare(book, chapter(false, 0), engine);
    const double first = prepare(book, chapter(true, 0), engine);
    const bench::FamilyMemory memory = bench::familyMemory();
    const double second = prepare(book, chapter(true, kFormulas), engine);
    std::filesystem::remove_all(book);
    std::printf("engine available: %s\n", engine.available() ? "yes" : "NO (formulas get only the book's words)");
    std::printf("chapter of %d lines without formulas: %.1f ms\n", kFormulas, plain);
    std::printf("chapter of %d formulas, the engine started for it: %.1f ms (%.1f ms more; goal at most 300 ms more)\n",
                kFormulas, first, first - plain);
    std::printf("another chapter of %d formulas, the engine running: %.1f ms (%.1f ms more, %.2f ms a formula)\n",
                kFormulas, second, second - plain, (second - plain) / kFormulas);
    std::string children;
    for (const std::string& name : memory.children) children += (children.empty() ? "" : ", ") + name;
    std::printf("memory after the first chapter: %.1f MiB in all, %.1f MiB the program, processes: %s\n",
                memory.totalMiB, memory.ownMiB, children.empty() ? "none" : children.c_str());
}
