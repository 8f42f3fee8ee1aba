// Counting the pages of books of 30 and 300 generated chapters: the time to
// measure the whole book and the peak memory of the program with all its web
// processes, beside the time to load every chapter once into a bare view
// (what measuring cannot go below).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <unistd.h>

#include <wx/app.h>
#include <wx/dataview.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

#include "books.h"
#include "platform/textconv.h"
#include "shell/catalogue.h"
#include "shell/mainform_ui.h"
#include "shell/program_ui.h"
#include "viewer/htmlview_ui.h"
#include "viewer/showbookform_ui.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

void dispatch() { wxEventLoopBase::GetActive()->DispatchTimeout(5); }

class BenchApp : public wxApp {
public:
    bool OnInit() override {
        SetExitOnFrameDelete(false);
        CallAfter([this] { run(); });
        return true;
    }

private:
    static fixture::Book book(int chapters) {
        fixture::Book b = fixture::sampleBook(chapters);
        for (auto& chapter : b.chapters)
            for (int i = 0; i < 60; ++i)
                chapter.body += "<p>Testo di riempimento del capitolo, con qualche parola in più, riga " +
                                std::to_string(i) + ".</p>\n";
        return b;
    }

    // Milliseconds to make a bare view hidden as the measuring view is, of
    // the reading view's size, and load every chapter once into it, one
    // after another; with readHeight, reading each one's height too (its
    // layout), which no measuring can do without.
    static double loadEveryChapter(const fs::path& packageFolder, int chapters, const wxSize& size, bool readHeight) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, size);
        frame->Show();
        while (!frame->IsShownOnScreen()) dispatch();
        const auto start = Clock::now();
        viewer::HtmlView* view = viewer::HtmlView::createMeasuringView(frame, size);
        int completed = 0;
        view->setDocumentCompleteHandler([&](viewer::HtmlView& sender) {
            if (readHeight) sender.bodyScrollHeight();
            ++completed;
        });
        for (int i = 1; i <= chapters; ++i) {
            view->Navigate((packageFolder / ("Text/cap" + std::to_string(i) + ".xhtml")).string());
            while (completed < i) dispatch();
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        frame->Destroy();
        return ms;
    }

    void measure(const fs::path& home, int chapters) {
        const fs::path library = home / "ravelund" / "epub";
        const fs::path folder = library / ("Libro" + std::to_string(chapters) + ".epub");
        fixture::writeTree(folder, fixture::epubFiles(book(chapters)));
        TlibRecordList list;
        auto record = std::make_unique<TlibRecord>();
        record->Title = u"Libro";
        record->Folder = text::utf8ToUtf16(folder.string());
        list.Add(std::move(record));
        saveLibraryFile(list, (library / "library.bin").string());

        double paginationMs = -1, peak = 0;
        wxSize viewSize;
        {
            ProgramWindows windows("");
            windows.MainForm->Show();
            while (!windows.MainForm->IsShownOnScreen()) dispatch();
            TShowBookForm& form = *windows.ShowBookForm;
            auto onShow = [&](wxShowEvent& e) {
                e.Skip();
                if (!e.IsShown()) return;
                form.CallAfter([&] {
                    // From the moment the pages can be counted: the window
                    // is on screen and active.
                    while (!form.IsShownOnScreen() || !form.IsActive()) dispatch();
                    const auto start = Clock::now();
                    auto sampled = start;
                    while (!form.paginated()) {
                        dispatch();
                        if (Clock::now() - sampled > std::chrono::milliseconds(100)) {
                            peak = std::max(peak, familyMemoryMiB());
                            sampled = Clock::now();
                        }
                    }
                    paginationMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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
        peaks_[chapters] = peak;
    }

    void run() {
        std::string pattern = (fs::temp_directory_path() / "ravelund-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::exit(1);
        const fs::path home = pattern;
        ::setenv("HOME", home.c_str(), 1);
        for (const int chapters : {30, 300}) measure(home, chapters);
        std::printf("peak memory of 300 chapters / 30 chapters: %.2f (goal: within 1.2)\n", peaks_[300] / peaks_[30]);
        fs::remove_all(home);
        ExitMainLoop();
    }

    std::map<int, double> peaks_;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
