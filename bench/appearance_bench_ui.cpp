// "Aspetto del testo" over a chapter of 400 paragraphs: the time from a key
// that changes a field of the dialog to the book shown with the change (laid
// out anew, the reader's place kept, the next frame painted), for every
// field, and the memory of the program with the processes it started.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include "bench_ui.h"
#include "shell/settings.h"
#include "viewer/appearanceform_ui.h"
#include "viewer/readerstyle_ui.h"
#include "viewer/htmlview_ui.h"

namespace fs = std::filesystem;

namespace {

constexpr int kParagraphs = 400;
constexpr int kRounds = 6;  // keys per field, forward and back again
constexpr double kGoalMs = 150;

struct Field {
    const char* name;
    wxWindow* control;
    int forward, back;  // the keys that change it one way and the other
};


// The keyboard to the control: without a window manager it follows the
// pointer.
void pointAt(wxWindow* control) {
    const wxRect r = control->GetScreenRect();
    wxUIActionSimulator().MouseMove(r.GetLeft() + r.GetWidth() / 2, r.GetTop() + r.GetHeight() / 2);
    control->SetFocus();
    while (!control->HasFocus()) bench::dispatch();
}

void run(const fs::path& home) {
    const fixture::Book book = bench::fillerBook(1, kParagraphs);
    fixture::writeTree(home / "libro", fixture::epubFiles(book));
    const fs::path chapter = home / "libro" / book.packageFolder / book.chapters.front().href;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Libro", wxDefaultPosition, wxSize(1280, 971));
    auto* view = new viewer::HtmlView(frame);
    bool loaded = false;
    view->setDocumentCompleteHandler([&](viewer::HtmlView&) { loaded = true; });
    frame->Show();
    frame->Raise();
    view->Navigate(chapter.string());
    while (!loaded) bench::dispatch();
    view->SetFocus();
    // The reader in the middle of the chapter.
    view->landOnId("p1");
    view->runScript("window.scrollTo(0, document.body.scrollHeight / 2)");

    bench::Clock::time_point pressed;
    auto* form = new TappearanceForm(frame);
    // The time runs from the key as the program gets it from the X server:
    // the toolkit's simulator that sends it takes some 70 ms to return, the
    // key sent at some moment within them.
    g_signal_add_emission_hook(g_signal_lookup("key-press-event", GTK_TYPE_WIDGET), 0,
                               +[](GSignalInvocationHint*, guint, const GValue*, gpointer at) -> gboolean {
                                   *static_cast<bench::Clock::time_point*>(at) = bench::Clock::now();
                                   return TRUE;
                               },
                               &pressed, nullptr);
    std::vector<double>* times = nullptr;
    bool applied = false;
    auto apply = [&](const ReaderSettings& settings) {
        view->setReaderStyle(readerStyleFor(settings));
        // Shown once the next frame, the change in it, has been painted: a
        // task queued from its animation frame runs after its paint.
        view->runScript("window.benchPainted = false; requestAnimationFrame(function () {"
                        " setTimeout(function () { window.benchPainted = true; }, 0); }); 0");
        while (view->runScript("String(window.benchPainted)") != "true") bench::dispatch();
        if (times) times->push_back(bench::msSince(pressed));
        applied = true;
    };
    const std::vector<Field> fields = {
        {"Carattere", form->Choice1, WXK_DOWN, WXK_UP},
        {"Interlinea", form->Choice2, WXK_DOWN, WXK_UP},
        {"Spaziatura parole", form->Choice3, WXK_DOWN, WXK_UP},
        {"Spaziatura lettere", form->Choice4, WXK_DOWN, WXK_UP},
        {"Giustificato", form->CheckBox1, WXK_SPACE, WXK_SPACE},
        {"Margini", form->Choice5, WXK_DOWN, WXK_UP},
        {"Larghezza massima della riga", form->Choice6, WXK_DOWN, WXK_UP},
        {"Colori", form->Choice7, WXK_DOWN, WXK_UP},
    };
    form->CallAfter([&] {
        while (!form->IsShownOnScreen()) bench::dispatch();
        // Figures taken on a busy machine are longer: its load is told.
        std::ifstream loadFile("/proc/loadavg");
        double load = 0;
        loadFile >> load;
        std::printf("chapter of %d paragraphs, view %dx%d, load average %.1f on %u cores; from the key to the book"
                    " shown (goal: at most %.0f ms)\n",
                    kParagraphs, view->GetSize().x, view->GetSize().y, load, std::thread::hardware_concurrency(),
                    kGoalMs);
        double worst = 0;
        for (const Field& field : fields) {
            pointAt(field.control);
            std::vector<double> measured;
            times = &measured;
            for (int round = 0; round < kRounds; ++round) {
                applied = false;
                wxUIActionSimulator().Char(round % 2 == 0 ? field.forward : field.back);
                const auto deadline = bench::Clock::now() + std::chrono::seconds(5);
                while (!applied && bench::Clock::now() < deadline) bench::dispatch();
                if (!applied) std::printf("  %s: a key changed nothing\n", field.name);
            }
            times = nullptr;
            std::sort(measured.begin(), measured.end());
            if (measured.empty()) continue;
            const double median = measured[measured.size() / 2], most = measured.back();
            worst = std::max(worst, most);
            std::printf("  %-30s median %6.1f ms, slowest %6.1f ms%s\n", field.name, median, most,
                        most <= kGoalMs ? "" : "  (over the goal)");
        }
        std::printf("slowest of all: %.1f ms (%s)\n", worst, worst <= kGoalMs ? "within the goal" : "OVER THE GOAL");
        const bench::FamilyMemory memory = bench::familyMemory();
        std::printf("memory: %.0f MiB in the program, %.0f MiB with its %zu processes\n", memory.ownMiB,
                    memory.totalMiB, memory.children.size());
        form->EndModal(wxID_CANCEL);
    });
    form->ShowModal(ReaderSettings{}, apply);
    frame->Destroy();
    while (!wxTopLevelWindows.empty()) bench::dispatch();
}

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, run); }
