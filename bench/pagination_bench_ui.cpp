// Counting the pages of books of 30 and 300 generated chapters: the time to
// measure the whole book and the peak memory of the program with all its
// processes (the measuring process and the web processes), beside the time
// to load every chapter once into a bare view (what measuring cannot go
// below).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <unistd.h>

#include <wx/dataview.h>
#include <wx/frame.h>

#include "bench_ui.h"
#include "shell/mainform_ui.h"
#include "shell/program_ui.h"
#include "viewer/htmlview_ui.h"
#include "viewer/showbookform_ui.h"

namespace fs = std::filesystem;

namespace {

// Resident memory of this process and every process it started, in MiB.
double familyMemoryMiB() {
    std::map<int, int> parentOf;
    std::map<int, long> residentKiB;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(entry.path() / "status");
        std::string line;
        int pid = std::stoi(name), ppid = 0;
        long rss = 0;
        while (std::getline(status, line)) {
            if (line.rfind("PPid:", 0) == 0) ppid = std::atoi(line.c_str() + 5);
            if (line.rfind("VmRSS:", 0) == 0) rss = std::atol(line.c_str() + 6);
        }
        parentOf[pid] = ppid;
        residentKiB[pid] = rss;
    }
    std::set<int> family = {static_cast<int>(::getpid())};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, ppid] : parentOf)
            if (family.count(ppid) && family.insert(pid).second) grew = true;
    }
    long total = 0;
    for (const int pid : family) total += residentKiB[pid];
    return total / 1024.0;
}

fixture::Book book(int chapters) {
    fixture::Book b = fixture::sampleBook(chapters);
    for (auto& chapter : b.chapters)
        for (int i = 0; i < 60; ++i)
            chapter.body += "<p>Testo di riempimento del capitolo, con qualche parola in più, riga " +
                            std::to_string(i) + ".</p>\n";
    return b;
}

// Milliseconds to make a bare view of the reading view's size, in a window
// of its own, and load every chapter once into it, one after another; with
// readHeight, reading each one's height too, which no measuring can do
// without.
double loadEveryChapter(const fs::path& packageFolder, int chapters, const wxSize& size, bool readHeight) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, size);
    frame->Show();
    while (!frame->IsShownOnScreen()) bench::dispatch();
    const auto start = bench::Clock::now();
    auto* view = new viewer::HtmlView(frame, wxID_ANY, wxDefaultPosition, size);
    int completed = 0;
    view->setDocumentCompleteHandler([&](viewer::HtmlView& sender) {
        if (readHeight) sender.bodyScrollHeight();
        ++completed;
    });
    for (int i = 1; i <= chapters; ++i) {
        view->Navigate((packageFolder / ("Text/cap" + std::to_string(i) + ".xhtml")).string());
        while (completed < i) bench::dispatch();
    }
    const double ms = bench::msSince(start);
    frame->Destroy();
    return ms;
}

// Counts the pages of a book of this many chapters; returns the peak memory.
double measure(const fs::path& home, int chapters) {
    const fs::path folder = bench::installBook(home, "Libro" + std::to_string(chapters) + ".epub", book(chapters));
    double paginationMs = -1, peak = 0;
    wxSize viewSize;
    {
        ProgramWindows windows("");
        windows.MainForm->Show();
        while (!windows.MainForm->IsShownOnScreen()) bench::dispatch();
        TShowBookForm& form = *windows.ShowBookForm;
        auto onShow = [&](wxShowEvent& e) {
            e.Skip();
            if (!e.IsShown()) return;
            form.CallAfter([&] {
                // From the moment the pages can be counted: the window is on
                // screen and active.
                while (!form.IsShownOnScreen() || !form.IsActive()) bench::dispatch();
                const auto start = bench::Clock::now();
                auto sampled = start;
                while (!form.paginated()) {
                    bench::dispatch();
                    if (bench::Clock::now() - sampled > std::chrono::milliseconds(100)) {
                        peak = std::max(peak, familyMemoryMiB());
                        sampled = bench::Clock::now();
                    }
                }
                paginationMs = bench::msSince(start);
                peak = std::max(peak, familyMemoryMiB());
                viewSize = form.EmbeddedWB1->GetSize();
                form.Close();
            });
        };
        form.Bind(wxEVT_SHOW, onShow);
        windows.MainForm->ListView1->SelectRow(0);
        windows.MainForm->openBook(folder.string());
    }
    const double loadMs = loadEveryChapter(folder / "OEBPS", chapters, viewSize, false);
    const double limitMs = loadEveryChapter(folder / "OEBPS", chapters, viewSize, true);
    std::printf("%d chapters: pages counted in %.0f ms; every chapter loaded once in %.0f ms, and with its height "
                "read in %.0f ms (the limit): %.2f times the limit (goal: within 1.3); peak memory %.0f MiB with "
                "the web processes\n",
                chapters, paginationMs, loadMs, limitMs, paginationMs / limitMs, peak);
    return peak;
}

void run(const fs::path& home) {
    const double small = measure(home, 30);
    const double large = measure(home, 300);
    std::printf("peak memory of 300 chapters / 30 chapters: %.2f (goal: within 1.2)\n", large / small);
}

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, run); }
