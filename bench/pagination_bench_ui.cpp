// Counting the pages of books of 30 and 300 generated chapters: the time to
// measure the whole book and the peak memory of the program with all its
// processes (the measuring process and the web processes), beside the time
// to load every chapter once into a bare view (what measuring cannot go
// below).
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
#include "viewer/showbookform_ui.h"

namespace fs = std::filesystem;

namespace {

struct Counting {
    double ms = -1;
    double peakMiB = 0;
    wxSize viewSize;
};

// Opens the book in the library and counts its pages, from the moment they
// can be counted: the reading window on screen and active.
Counting countPages(const fs::path& folder) {
    Counting counting;
    ProgramWindows windows("");
    bench::showLibrary(windows);
    bench::readBook(windows, folder, [&](TShowBookForm& form) {
        while (!form.IsShownOnScreen() || !form.IsActive()) bench::dispatch();
        const auto start = bench::Clock::now();
        auto sampled = start;
        while (!form.paginated()) {
            bench::dispatch();
            if (bench::Clock::now() - sampled > std::chrono::milliseconds(100)) {
                counting.peakMiB = std::max(counting.peakMiB, bench::familyMemory().totalMiB);
                sampled = bench::Clock::now();
            }
        }
        counting.ms = bench::msSince(start);
        counting.peakMiB = std::max(counting.peakMiB, bench::familyMemory().totalMiB);
        counting.viewSize = form.EmbeddedWB1->GetSize();
    });
    return counting;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Counts the pages of a book of this many chapters, and loads its chapters
// into a bare view, a few times each, one after the other: this machine's
// timings vary from one run to the next, and their medians are compared.
// Returns the peak memory.
double measure(const fs::path& home, int chapters, int repetitions) {
    const fs::path folder = bench::installBook(home, "Libro" + std::to_string(chapters) + ".epub", bench::fillerBook(chapters, 60));
    std::vector<double> counted, limits;
    double peak = 0;
    for (int r = 0; r < repetitions; ++r) {
        const Counting counting = countPages(folder);
        counted.push_back(counting.ms);
        peak = std::max(peak, counting.peakMiB);
        limits.push_back(bench::loadEveryChapter(folder / "OEBPS", chapters, counting.viewSize, true));
    }
    std::printf("%d chapters, median of %d runs: pages counted in %.0f ms (%.0f to %.0f); every chapter loaded once "
                "with its height read in %.0f ms (%.0f to %.0f, the limit): %.2f times the limit (goal: within 1.3); "
                "peak memory %.0f MiB with the web processes\n",
                chapters, repetitions, median(counted), *std::min_element(counted.begin(), counted.end()),
                *std::max_element(counted.begin(), counted.end()), median(limits),
                *std::min_element(limits.begin(), limits.end()), *std::max_element(limits.begin(), limits.end()),
                median(counted) / median(limits), peak);
    return peak;
}

void run(const fs::path& home) {
    const double small = measure(home, 30, 7);
    const double large = measure(home, 300, 3);
    std::printf("peak memory of 300 chapters / 30 chapters: %.2f (goal: within 1.2)\n", large / small);
}

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, run); }
