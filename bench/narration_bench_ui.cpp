// The recorded voice on a chapter of 400 clips (150 ms each, one WAV file),
// played through GStreamer's silent fakeaudiosink, which keeps time as a
// sound card does: the time from F8 to the first clip sounding (its element
// highlighted in the page), cold and warm, and for every clip the drift
// between its scheduled start and its highlight in the page. Goals: at most
// 300 ms and 40 ms. Then the memory of the program and its processes.
#include "bench_ui.h"

#include <algorithm>
#include <cstdio>

#include <gst/gst.h>

#include "epub/chapterprep.h"
#include "epub/package.h"
#include "platform/fileio.h"
#include "speech/narration_ui.h"

namespace {

constexpr int kClips = 400;
constexpr int kClipMs = 150;

struct Owner : speech::NarrationOwner {
    int chapterShown() const override { return 0; }
    bool showChapter(int) override { return false; }
    void readOnWithOwnVoice() override {}
    void bookEnded() override { ended = true; }
    void narrationFailed(const std::string& message) override { std::printf("%s\n", message.c_str()); }
    bool ended = false;
};

std::string highlighted(viewer::HtmlView& view) {
    return view
        .runScript("(function(){var e=document.querySelector('[data-ravelund-narrated]');return e?e.id:''})()")
        .value_or("");
}

// Milliseconds until the highlight shows `id`, polling the page.
double untilHighlighted(viewer::HtmlView& view, const std::string& id, bench::Clock::time_point from) {
    while (highlighted(view) != id) {
        bench::dispatch();
        if (bench::msSince(from) > 10000) return -1;
    }
    return bench::msSince(from);
}

void body(const std::filesystem::path& home) {
    const std::string bookFolder = (home / "Libro.epub").string();
    fixture::writeTree(bookFolder, fixture::epubFiles(fixture::narratedBook(1, kClips, kClipMs)));
    const std::string packageFolder = bookFolder + "/OEBPS/";

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 600));
    auto* view = new viewer::HtmlView(frame);
    frame->Show();
    frame->Raise();
    bool loaded = false;
    view->setDocumentCompleteHandler([&](viewer::HtmlView& v) {
        v.landOnFirstText();
        loaded = true;
    });
    view->Navigate(chapterprep::chapterFilePath(packageFolder, "Text/cap1.xhtml"));
    while (!loaded) bench::dispatch();
    view->SetFocus();

    Owner owner;
    speech::NarrationController narration(*view, owner);
    auto openBook = [&] {
        const auto opening = bench::Clock::now();
        narration.openBook(bookFolder, packageFolder, {"Text/cap1.xhtml"},
                           epub::readMediaOverlays(packageFolder + "content.opf"));
        return bench::msSince(opening);
    };
    const double opening = openBook();

    // F8 at once: it waits for GStreamer, which the opening started on a
    // thread of its own, then reads the overlay and loads the file.
    auto pressed = bench::Clock::now();
    narration.toggle();
    const double atOnce = untilHighlighted(*view, "p1", pressed);
    narration.closeBook();
    view->landOnFirstText();
    // As a reader presses it: once the landing has been heard.
    openBook();
    for (const auto waited = bench::Clock::now(); bench::msSince(waited) < 1500;) bench::dispatch();
    pressed = bench::Clock::now();
    narration.toggle();
    const double cold = untilHighlighted(*view, "p1", pressed);
    narration.toggle();  // pause on p1
    view->landOnId("p200");
    pressed = bench::Clock::now();
    narration.toggle();
    const double elsewhere = untilHighlighted(*view, "p200", pressed);
    narration.toggle();
    pressed = bench::Clock::now();
    narration.toggle();  // resumed in p200
    const double resumed = untilHighlighted(*view, "p200", pressed);
    narration.toggle();
    std::printf("the book's opening spends %.1f ms on the recorded voice\n", opening);
    std::printf("F8 to sound (goal 300 ms): %.0f ms at the opening itself, %.0f ms once the landing is heard, "
                "%.0f ms at another paragraph, %.0f ms resumed\n",
                atOnce, cold, elsewhere, resumed);

    // The whole chapter from its start, each highlight timed against the
    // first clip's: clip k is due k * 150 ms after it.
    view->landOnFirstText();
    narration.toggle();
    std::vector<double> seenAt(kClips + 1, -1);
    const auto start = bench::Clock::now();
    std::string last;
    while (!owner.ended && bench::msSince(start) < kClips * kClipMs + 20000) {
        const std::string id = highlighted(*view);
        if (id != last && !id.empty()) {
            const int k = std::atoi(id.c_str() + 1);
            if (k >= 1 && k <= kClips && seenAt[static_cast<size_t>(k)] < 0) seenAt[static_cast<size_t>(k)] = bench::msSince(start);
        }
        last = id;
        bench::dispatch();
    }
    std::vector<double> drift;
    int missed = 0;
    for (int k = 1; k <= kClips; ++k) {
        if (seenAt[static_cast<size_t>(k)] < 0) {
            ++missed;
            continue;
        }
        drift.push_back(seenAt[static_cast<size_t>(k)] - seenAt[1] - (k - 1) * kClipMs);
    }
    std::sort(drift.begin(), drift.end());
    auto at = [&](double q) { return drift.empty() ? 0.0 : drift[static_cast<size_t>(q * (drift.size() - 1))]; };
    std::printf("clip start to highlight, %zu of %d clips seen (%d missed): median %.1f ms, 95%% %.1f ms, "
                "largest %.1f ms, earliest %.1f ms (goal 40 ms)\n",
                drift.size(), kClips, missed, at(0.5), at(0.95), drift.empty() ? 0.0 : drift.back(),
                drift.empty() ? 0.0 : drift.front());

    const bench::FamilyMemory memory = bench::familyMemory();
    std::string children;
    for (const std::string& name : memory.children) children += (children.empty() ? "" : ", ") + name;
    std::printf("memory while narrating: %.0f MiB in all, %.0f MiB the program itself (%s)\n", memory.totalMiB,
                memory.ownMiB, children.c_str());
    narration.closeBook();
    frame->Destroy();
    bench::dispatch();
}

}  // namespace

int main(int argc, char** argv) {
    fixture::useSilentAudioOutput();
    return bench::run(argc, argv, body);
}
