// Time from opening a book in the library to the first chapter's completion,
// for a generated book of 500 chapters: the first opening (which prepares
// every chapter) and a second one.
#include <cstdio>
#include <filesystem>

#include <wx/dataview.h>

#include "bench_ui.h"
#include "shell/mainform_ui.h"
#include "shell/program_ui.h"
#include "viewer/htmlview_ui.h"
#include "viewer/showbookform_ui.h"

namespace fs = std::filesystem;

namespace {

constexpr int kChapters = 500;

void run(const fs::path& home) {
    fixture::Book book = bench::fillerBook(kChapters, 40);
    book.title = "Grande";
    const fs::path folder = bench::installBook(home, "Grande.epub", book);

    ProgramWindows windows("");
    bench::showLibrary(windows);
    std::printf("first opening of %d chapters (with preparation): %.0f ms (goal: under 1500 ms)\n", kChapters,
                bench::timeToFirstChapter(windows, folder));
    std::printf("second opening: %.0f ms (goal: under 500 ms)\n", bench::timeToFirstChapter(windows, folder));
}

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, run); }
