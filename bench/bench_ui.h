// What the benchmarks that open the program's windows share: an application
// that runs one function in the event loop and ends, a HOME of their own,
// and a book installed in its library.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/dataview.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "books.h"
#include "platform/textconv.h"
#include "shell/catalogue.h"
#include "shell/mainform_ui.h"
#include "shell/program_ui.h"
#include "viewer/htmlview_ui.h"
#include "viewer/showbookform_ui.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Handles what is waiting in the event loop, or waits a few milliseconds.
// The calls queued for the main loop are run too, as the program's own loop
// runs them: a benchmark's body is itself such a call, during which the
// loop would leave the others waiting.
inline void dispatch() {
    wxEventLoopBase::GetActive()->DispatchTimeout(5);
    wxTheApp->ProcessPendingEvents();
}

// Runs body(home) inside the event loop with a fresh HOME, then removes it
// and ends the program.
class App : public wxApp {
public:
    explicit App(std::function<void(const std::filesystem::path&)> body) : body_(std::move(body)) {}
    bool OnInit() override {
        SetExitOnFrameDelete(false);
        CallAfter([this] {
            std::string pattern = (std::filesystem::temp_directory_path() / "ravelund-bench-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) std::exit(1);
            const std::filesystem::path home = pattern;
            ::setenv("HOME", home.c_str(), 1);
            body_(home);
            std::filesystem::remove_all(home);
            ExitMainLoop();
        });
        return true;
    }

private:
    std::function<void(const std::filesystem::path&)> body_;
};

inline int run(int argc, char** argv, std::function<void(const std::filesystem::path&)> body) {
    wxApp::SetInstance(new App(std::move(body)));
    return wxEntry(argc, argv);
}

// A book of n chapters, each with `lines` paragraphs of filler text.
inline fixture::Book fillerBook(int chapters, int lines) {
    fixture::Book book = fixture::sampleBook(chapters);
    for (auto& chapter : book.chapters)
        for (int i = 0; i < lines; ++i)
            chapter.body += "<p>Testo di riempimento del capitolo, con qualche parola in pi\xC3\xB9, riga " +
                            std::to_string(i) + ".</p>\n";
    return book;
}

// A real key press through the X server into target's window: without a
// window manager the keyboard follows the pointer, which goes there first.
inline void pressKey(wxWindow* target, int keyCode, int modifiers = 0) {
    wxUIActionSimulator sim;
    const wxRect r = target->GetScreenRect();
    sim.MouseMove(r.GetLeft() + r.GetWidth() / 2, r.GetTop() + r.GetHeight() / 2);
    sim.Char(keyCode, modifiers);
}

// Unpacks the book into the library of home as folder `name` and makes it
// the catalogue's only entry; returns its folder.
inline std::filesystem::path installBook(const std::filesystem::path& home, const std::string& name,
                                         const fixture::Book& book) {
    const std::filesystem::path library = home / "ravelund" / "epub";
    const std::filesystem::path folder = library / name;
    fixture::writeTree(folder, fixture::epubFiles(book));
    TlibRecordList list;
    auto record = std::make_unique<TlibRecord>();
    record->Title = text::utf8ToUtf16(book.title);
    record->Folder = text::utf8ToUtf16(folder.string());
    list.Add(std::move(record));
    saveLibraryFile(list, (library / "library.bin").string());
    return folder;
}

// Shows the library window and waits until it is on screen.
inline void showLibrary(ProgramWindows& windows) {
    windows.MainForm->Show();
    while (!windows.MainForm->IsShownOnScreen()) dispatch();
}

// Opens the book of the library's first row, at `folder`, and runs body in
// the reading window's loop as soon as the window is shown; closes the book
// after it, back to the library.
inline void readBook(ProgramWindows& windows, const std::filesystem::path& folder,
                     const std::function<void(TShowBookForm&)>& body) {
    TShowBookForm& form = *windows.ShowBookForm;
    auto onShow = [&](wxShowEvent& e) {
        e.Skip();
        if (!e.IsShown()) return;
        form.CallAfter([&] {
            body(form);
            form.Close();
        });
    };
    form.Bind(wxEVT_SHOW, onShow);
    windows.MainForm->ListView1->SelectRow(0);
    windows.MainForm->openBook(folder.string());
    form.Unbind(wxEVT_SHOW, onShow);
}

// Reads the book as readBook does; the milliseconds from Enter to its first
// chapter shown.
inline double timeToFirstChapter(ProgramWindows& windows, const std::filesystem::path& folder,
                                 const std::function<void(TShowBookForm&)>& body = {}) {
    double shownMs = -1;
    const auto start = Clock::now();
    readBook(windows, folder, [&](TShowBookForm& form) {
        while (!form.book || form.EmbeddedWB1->Busy()) dispatch();
        shownMs = msSince(start);
        if (body) body(form);
    });
    return shownMs;
}

// Resident memory of this process and of every process it started.
struct FamilyMemory {
    double ownMiB = 0;
    double totalMiB = 0;
    std::vector<std::string> children;  // the names of the processes it started
};

inline FamilyMemory familyMemory() {
    std::map<int, int> parentOf;
    std::map<int, long> residentKiB;
    std::map<int, std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(entry.path() / "status");
        std::string line;
        const int pid = std::stoi(name);
        int ppid = 0;
        long rss = 0;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0) names[pid] = line.substr(line.find_first_not_of(" \t", 5));
            if (line.rfind("PPid:", 0) == 0) ppid = std::atoi(line.c_str() + 5);
            if (line.rfind("VmRSS:", 0) == 0) rss = std::atol(line.c_str() + 6);
        }
        parentOf[pid] = ppid;
        residentKiB[pid] = rss;
    }
    const int self = static_cast<int>(::getpid());
    std::set<int> family = {self};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, ppid] : parentOf)
            if (family.count(ppid) && family.insert(pid).second) grew = true;
    }
    FamilyMemory memory;
    memory.ownMiB = residentKiB[self] / 1024.0;
    for (const int pid : family) {
        memory.totalMiB += residentKiB[pid] / 1024.0;
        if (pid != self) memory.children.push_back(names[pid]);
    }
    return memory;
}

// Milliseconds to make a bare view of this size, in a window of its own,
// and load every chapter of a book made by fixture::sampleBook once into it,
// one after another; with readHeight, reading each one's height too, which
// no measuring can do without.
inline double loadEveryChapter(const std::filesystem::path& packageFolder, int chapters, const wxSize& size,
                               bool readHeight) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, size);
    frame->Show();
    // Without a window manager a window is active only when raised, and a
    // view shows its documents in an active window only.
    frame->Raise();
    while (!frame->IsShownOnScreen() || !frame->IsActive()) dispatch();
    const auto start = Clock::now();
    auto* view = new viewer::HtmlView(frame, wxID_ANY, wxDefaultPosition, size);
    int completed = 0;
    view->setDocumentCompleteHandler([&](viewer::HtmlView& sender) {
        if (readHeight) sender.runScript("document.body.scrollHeight");
        ++completed;
    });
    for (int i = 1; i <= chapters; ++i) {
        view->Navigate((packageFolder / ("Text/cap" + std::to_string(i) + ".xhtml")).string());
        while (completed < i) dispatch();
    }
    const double ms = msSince(start);
    frame->Destroy();
    return ms;
}

}  // namespace bench
