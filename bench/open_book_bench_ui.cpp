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

// Opens the book and returns the milliseconds until the reading window's
// first chapter has loaded.
double openOnce(ProgramWindows& windows, const std::string& folder) {
    TShowBookForm& form = *windows.ShowBookForm;
    double elapsed = -1;
    const auto start = bench::Clock::now();
    auto onShow = [&](wxShowEvent& e) {
        e.Skip();
        if (!e.IsShown()) return;
        form.CallAfter([&] {
            while (form.EmbeddedWB1->Busy() || !form.book) bench::dispatch();
            elapsed = bench::msSince(start);
            form.Close();
        });
    };
    form.Bind(wxEVT_SHOW, onShow);
    windows.MainForm->ListView1->SelectRow(0);
    windows.MainForm->openBook(folder);
    form.Unbind(wxEVT_SHOW, onShow);
    return elapsed;
}

void run(const fs::path& home) {
    fixture::Book book = fixture::sampleBook(kChapters);
    book.title = "Grande";
    for (auto& chapter : book.chapters)
        for (int i = 0; i < 40; ++i)
            chapter.body += "<p>Testo di riempimento del capitolo, riga " + std::to_string(i) + ".</p>\n";
    const fs::path folder = bench::installBook(home, "Grande.epub", book);

    ProgramWindows windows("");
    windows.MainForm->Show();
    while (!windows.MainForm->IsShownOnScreen()) bench::dispatch();
    std::printf("first opening of %d chapters (with preparation): %.0f ms (goal: under 1500 ms)\n", kChapters,
                openOnce(windows, folder.string()));
    std::printf("second opening: %.0f ms (goal: under 500 ms)\n", openOnce(windows, folder.string()));
}

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, run); }
