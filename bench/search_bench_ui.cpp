// Searching a generated book of 120 chapters (about 3 MB of text) for a word
// with about a thousand hits: the time until the result list is complete
// (the first search of a run also asks the view for its case folding), and
// the time from choosing a hit to its anchor marked and focused in its
// chapter; beside them, the time to load every chapter once into a bare
// view, which a search that loaded the chapters again could not go below.
#include <cstdio>
#include <filesystem>
#include <string>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "bench_ui.h"
#include "platform/listrows_ui.h"
#include "search/searchinbookform_ui.h"
#include "shell/mainform_ui.h"
#include "shell/program_ui.h"
#include "viewer/showbookform_ui.h"

namespace fs = std::filesystem;

namespace {

constexpr int kChapters = 120;

fixture::Book book() {
    fixture::Book b = fixture::sampleBook(kChapters);
    for (auto& chapter : b.chapters)
        for (int i = 0; i < 200; ++i)
            chapter.body += "<p>Riga " + std::to_string(i) + " del capitolo, con parole comuni e qualche " +
                            (i % 25 == 0 ? "lanterna" : "candela") +
                            " accesa lungo la strada che porta al paese, prima di sera.</p>\n";
    return b;
}

// Searches for the word in the search window, twice, and follows one hit;
// prints the times.
void searchAndFollow(TShowBookForm& form, TSearchInBookForm& search) {
    double first = -1, second = -1;
    int rows = 0;
    size_t textUnits = 0;
    for (const pagination::TMyChapter& c : form.pages.MyChapterList) textUnits += c.content.text.size();
    search.CallAfter([&] {
        while (!search.IsShownOnScreen()) bench::dispatch();
        search.Edit1->ChangeValue(wxS("lanterna"));
        wxCommandEvent click(wxEVT_BUTTON, search.Button1->GetId());
        auto start = bench::Clock::now();
        search.Button1->ProcessWindowEvent(click);
        first = bench::msSince(start);
        start = bench::Clock::now();
        search.Button1->ProcessWindowEvent(click);
        second = bench::msSince(start);
        rows = static_cast<int>(search.ListView1->GetItemCount());
        focusRow(search.ListView1, rows / 2);
        search.EndModal(wxID_OK);
    });
    form.itemfind = 0;
    form.ProcessCommand(form.GetMenuBar()->FindMenuItem(wxS("Cerca"), wxS("Trova nel libro")));
    const auto chosen = bench::Clock::now();
    // What the window manager does when the window closes: the chapter is
    // shown, and landed in, once the reading window is active again.
    form.Raise();
    while (form.itemfind == 0) bench::dispatch();
    const double follow = bench::msSince(chosen);
    std::printf("%d chapters, %.1f million characters of text, %d hits: list complete in %.0f ms (first search of the run, with "
                "the case folding) and %.0f ms (again); goal: under 150 ms\n",
                kChapters, textUnits / 1e6, rows, first, second);
    std::printf("a hit followed, marked and focused in %.0f ms (goal: under 150 ms)\n", follow);
}

void run(const fs::path& home) {
    const fs::path folder = bench::installBook(home, "Lanterne.epub", book());
    wxSize viewSize;
    {
        ProgramWindows windows("");
        bench::showLibrary(windows);
        bench::readBook(windows, folder, [&](TShowBookForm& form) {
            while (!form.paginated()) bench::dispatch();
            viewSize = form.EmbeddedWB1->GetSize();
            searchAndFollow(form, *windows.SearchInBookForm);
        });
    }
    std::printf("every chapter loaded once into a bare view: %.0f ms\n",
                bench::loadEveryChapter(folder / "OEBPS", kChapters, viewSize, false));
}

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, run); }
