// Loads and saves a catalogue of 10,000 books, then starts the program's
// windows on it and measures how long until the library list shows them.
#include <cstdio>
#include <filesystem>

#include <wx/dataview.h>

#include "bench_ui.h"
#include "shell/catalogue.h"
#include "shell/mainform_ui.h"
#include "shell/program_ui.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::msSince;

namespace {

// Entries written, loaded, and the row count the start-up wait below must reach.
constexpr int kBooks = 10000;

void run(const fs::path& home) {
    // The catalogue goes under the fresh HOME at the same path installBook in bench_ui.h uses,
    // which is where the windows started below find their list.
    const fs::path library = home / "ravelund" / "epub";
    fs::create_directories(library);
    const std::string file = (library / "library.bin").string();

    TlibRecordList list;
    for (int i = 0; i < kBooks; ++i) {
        auto r = std::make_unique<TlibRecord>();
        // Titles repeat every 26 entries and folders every 10, e.g. i = 27 gives letter B and i =
        // 13 gives libro3.epub; Newbook alternates 0 and 1, and ReadDate climbs by 0.37 a step, up
        // to 41000 + 9999 × 0.37 = 44699.63.
        r->Title = u"Titolo del libro numero " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        r->Author = u"Autore di prova";
        r->Folder = u"/libreria/libro" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u".epub";
        r->Newbook = i % 2;
        r->ReadDate = 41000.0 + i * 0.37;
        list.Add(std::move(r));
    }
    auto start = Clock::now();
    saveLibraryFile(list, file);
    std::printf("save %d entries: %.1f ms (%ju bytes)\n", kBooks, msSince(start),
                static_cast<uintmax_t>(fs::file_size(file)));
    TlibRecordList loaded;
    start = Clock::now();
    loadLibraryFile(loaded, file);
    std::printf("load %zu entries: %.1f ms (goal: under 50 ms)\n", loaded.Count(), msSince(start));

    start = Clock::now();
    ProgramWindows windows("");
    windows.MainForm->Show();
    // Both the full row count and the form on screen are needed; either one alone could end the
    // wait early.
    while (windows.MainForm->ListView1->GetItemCount() < kBooks || !windows.MainForm->IsShownOnScreen())
        bench::dispatch();
    std::printf("start-up until the list shows %d books: %.1f ms (goal: within 1000 ms)\n",
                windows.MainForm->ListView1->GetItemCount(), msSince(start));
}

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, run); }
