// What the program holds while the library is shown: the memory of the
// program with all the processes it started, with the library shown before
// any book, while a 120-chapter book is open (its pages counted), and back
// in the library after it; the time from Enter to the first chapter shown,
// at the first opening and at a reopening; and the time from the start to
// the library shown with an empty library.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <wx/dataview.h>

#include "bench_ui.h"
#include "shell/mainform_ui.h"
#include "shell/program_ui.h"
#include "viewer/showbookform_ui.h"

namespace fs = std::filesystem;

namespace {

constexpr int kChapters = 120;

// Lets the processes the program started settle: a process that ends takes
// a moment to go.
bench::FamilyMemory settled() {
    const auto until = bench::Clock::now() + std::chrono::seconds(3);
    while (bench::Clock::now() < until) bench::dispatch();
    return bench::familyMemory();
}

void print(const char* when, const bench::FamilyMemory& memory) {
    std::string children;
    for (const std::string& name : memory.children) children += (children.empty() ? "" : ", ") + name;
    std::printf("%s: %.0f MiB in all, %.0f MiB of it the program's own process (%.2f times); other processes: %s\n",
                when, memory.totalMiB, memory.ownMiB, memory.totalMiB / memory.ownMiB,
                children.empty() ? "none" : children.c_str());
}

void run(const fs::path& home) {
    {
        const auto start = bench::Clock::now();
        ProgramWindows windows("");
        bench::showLibrary(windows);
        std::printf("from the start to the library shown, the library empty: %.0f ms\n", bench::msSince(start));
    }
    const fs::path folder = bench::installBook(home, "Centoventi.epub", bench::fillerBook(kChapters, 60));

    ProgramWindows windows("");
    bench::showLibrary(windows);
    const bench::FamilyMemory before = settled();
    print("the library shown, before any book", before);
    const double first = bench::timeToFirstChapter(windows, folder, [](TShowBookForm& form) {
        while (!form.paginated()) bench::dispatch();
        print("a book of 120 chapters open, its pages counted", settled());
    });
    const bench::FamilyMemory after = settled();
    print("back in the library after it", after);
    const double again = bench::timeToFirstChapter(windows, folder);
    std::printf("from Enter to the first chapter shown: %.0f ms at the first opening, %.0f ms at a reopening "
                "(goal: under 500 ms)\n", first, again);
    std::printf("goal with the library shown: no other process, and within 1.1 times the program's own process\n");
}

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, run); }
