// Counting the pages of books of 30, 120, 300 and 2000 generated chapters:
// the time to count them at a first opening beside the time to load every
// chapter once into a bare view (what counting cannot go below); the memory
// of the program with all the processes it started 5 s after the count, and
// 5 s after a reopening that takes the pages from the book's folder with no
// count running; and the time from Enter to the page in the caption at that
// reopening.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/dataview.h>

#include "bench_ui.h"
#include "shell/mainform_ui.h"
#include "shell/program_ui.h"
#include "viewer/htmlview_ui.h"
#include "viewer/pagecache.h"
#include "viewer/showbookform_ui.h"

namespace fs = std::filesystem;

namespace {

bool measuring(const bench::FamilyMemory& memory) {
    return std::find(memory.children.begin(), memory.children.end(), "ravelund-measur") != memory.children.end();
}

// Lets 5 s pass in the event loop, then takes the memory.
bench::FamilyMemory fiveSecondsLater() {
    const auto until = bench::Clock::now() + std::chrono::seconds(5);
    while (bench::Clock::now() < until) bench::dispatch();
    return bench::familyMemory();
}

struct Counting {
    double ms = -1;
    wxSize viewSize;
    bench::FamilyMemory after;  // 5 s after the count
};

// Opens the book in the library with no pages remembered and counts them,
// from the moment they can be counted: the reading window on screen and
// active.
Counting countPages(const fs::path& folder) {
    fs::remove(pagecache::pageFilePath(folder.string()));
    Counting counting;
    ProgramWindows windows("");
    bench::showLibrary(windows);
    bench::readBook(windows, folder, [&](TShowBookForm& form) {
        while (!form.IsShownOnScreen() || !form.IsActive()) bench::dispatch();
        const auto start = bench::Clock::now();
        while (!form.paginated()) bench::dispatch();
        counting.ms = bench::msSince(start);
        counting.viewSize = form.EmbeddedWB1->GetSize();
        counting.after = fiveSecondsLater();
    });
    return counting;
}

struct Reopening {
    double ms = -1;        // from Enter to the page in the caption
    bool counted = false;  // a measuring process was seen
    bench::FamilyMemory after;
};

// Opens the book again, its pages remembered.
Reopening reopen(const fs::path& folder) {
    Reopening reopening;
    ProgramWindows windows("");
    bench::showLibrary(windows);
    const auto start = bench::Clock::now();
    bench::readBook(windows, folder, [&](TShowBookForm& form) {
        while (!form.GetTitle().Contains(wxS(" Pagina "))) {
            bench::dispatch();
            reopening.counted = reopening.counted || measuring(bench::familyMemory());
        }
        reopening.ms = bench::msSince(start);
        reopening.after = fiveSecondsLater();
        reopening.counted = reopening.counted || measuring(reopening.after);
    });
    return reopening;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string range(const std::vector<double>& values) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f to %.0f", *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    return text;
}

// Counts the pages of a book of this many chapters, loads its chapters into
// a bare view, and reopens it, a few times each: this machine's timings vary
// from one run to the next, and their medians are compared.
void measure(const fs::path& home, int chapters, int repetitions) {
    const fs::path folder =
        bench::installBook(home, "Libro" + std::to_string(chapters) + ".epub", bench::fillerBook(chapters, 60));
    std::vector<double> counted, limits, reopened, memoryCounted, memoryReopened;
    bool countedAgain = false, measuringLeft = false;
    for (int r = 0; r < repetitions; ++r) {
        const Counting counting = countPages(folder);
        counted.push_back(counting.ms);
        memoryCounted.push_back(counting.after.totalMiB);
        measuringLeft = measuringLeft || measuring(counting.after);
        limits.push_back(bench::loadEveryChapter(folder / "OEBPS", chapters, counting.viewSize, true));
        const Reopening reopening = reopen(folder);
        reopened.push_back(reopening.ms);
        memoryReopened.push_back(reopening.after.totalMiB);
        countedAgain = countedAgain || reopening.counted;
    }
    std::printf("%d chapters, median of %d runs:\n", chapters, repetitions);
    std::printf("  pages counted in %.0f ms (%s), %.1f ms a chapter; every chapter loaded once with its height read "
                "in %.0f ms (%s), %.1f ms a chapter: %.2f times (goal: within 1.15 on 300 chapters)\n",
                median(counted), range(counted).c_str(), median(counted) / chapters, median(limits),
                range(limits).c_str(), median(limits) / chapters, median(counted) / median(limits));
    std::printf("  memory 5 s after the count: %.0f MiB with every process (%s)%s; 5 s after a reopening with the "
                "pages remembered: %.0f MiB (%s); %.2f times (goal: within 1.1%s)\n",
                median(memoryCounted), range(memoryCounted).c_str(),
                measuringLeft ? ", the measuring process STILL RUNNING" : ", no measuring process",
                median(memoryReopened), range(memoryReopened).c_str(),
                median(memoryCounted) / median(memoryReopened), chapters == 120 ? ", and at most 600 MiB" : "");
    std::printf("  reopening: from Enter to the page in the caption %.0f ms (%s; goal: within 1000 ms), %s\n",
                median(reopened), range(reopened).c_str(),
                countedAgain ? "the measuring process STARTED" : "no measuring process started");
    std::fflush(stdout);
}

void run(const fs::path& home) {
    measure(home, 30, 5);
    measure(home, 120, 3);
    measure(home, 300, 3);
    measure(home, 2000, 1);
}

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, run); }
