// The recorded voice through the reading window, on a chapter of 400 clips
// (150 ms each, one WAV file), played through GStreamer's silent
// fakeaudiosink, which keeps time as a sound card does: the time from the
// key F8 to the first clip sounding (its element highlighted in the page),
// pressed as the book opens, once its landing is heard, at another paragraph
// and to resume; and for every clip the drift between its scheduled start
// and its highlight in the page. Goals: at most 300 ms and 40 ms. Then the
// memory of the program and of all its processes.
#include "bench_ui.h"

#include <algorithm>
#include <cstdio>

#include "speech/listening_ui.h"

namespace {

constexpr int kClips = 400;
constexpr int kClipMs = 150;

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

void run(const std::filesystem::path& home) {
    fixture::Book book = fixture::narratedBook(1, kClips, kClipMs);
    book.title = "Libro narrato";
    const std::filesystem::path folder = bench::installBook(home, "Libro.epub", book);
    ProgramWindows windows("");
    bench::showLibrary(windows);

    double atOnce = -1, cold = -1, elsewhere = -1, resumed = -1;
    std::vector<double> seenAt(kClips + 1, -1);
    bench::FamilyMemory memory;
    bench::readBook(windows, folder, [&](TShowBookForm& form) {
        viewer::HtmlView& view = *form.EmbeddedWB1;
        // F8 as soon as the window has opened the book and has the keyboard,
        // while the chapter loads and GStreamer starts: it plays once the
        // chapter is shown.
        while (!form.book || !form.IsActive()) bench::dispatch();
        auto pressed = bench::Clock::now();
        bench::pressKey(&view, WXK_F8);
        // The page is asked only once it has loaded: asked while loading, it
        // answers for the document being left.
        while (view.Busy()) bench::dispatch();
        atOnce = untilHighlighted(view, "p1", pressed);
        bench::pressKey(&view, WXK_F8);
        while (form.listening->listening()) bench::dispatch();
        // As a reader presses it: once the landing has been heard.
        view.landOnFirstText();
        for (const auto waited = bench::Clock::now(); bench::msSince(waited) < 1500;) bench::dispatch();
        pressed = bench::Clock::now();
        bench::pressKey(&view, WXK_F8);
        cold = untilHighlighted(view, "p1", pressed);
        bench::pressKey(&view, WXK_F8);  // pause on p1
        while (form.listening->listening()) bench::dispatch();
        view.landOnId("p200");
        pressed = bench::Clock::now();
        bench::pressKey(&view, WXK_F8);
        elsewhere = untilHighlighted(view, "p200", pressed);
        bench::pressKey(&view, WXK_F8);
        while (form.listening->listening()) bench::dispatch();
        pressed = bench::Clock::now();
        bench::pressKey(&view, WXK_F8);  // resumed in p200
        resumed = untilHighlighted(view, "p200", pressed);
        bench::pressKey(&view, WXK_F8);
        while (form.listening->listening()) bench::dispatch();

        // The whole chapter from its start, each highlight timed against the
        // first clip's: clip k is due (k - 1) * 150 ms after it.
        view.landOnFirstText();
        bench::pressKey(&view, WXK_F8);
        const auto start = bench::Clock::now();
        std::string last;
        while (bench::msSince(start) < kClips * kClipMs + 20000) {
            const std::string id = highlighted(view);
            if (id != last && !id.empty()) {
                const int k = std::atoi(id.c_str() + 1);
                if (k >= 1 && k <= kClips && seenAt[static_cast<size_t>(k)] < 0)
                    seenAt[static_cast<size_t>(k)] = bench::msSince(start);
                if (k == kClips / 2) memory = bench::familyMemory();
            }
            last = id;
            // Listening begins once the key has been handled: until a clip
            // has been seen, its not listening yet is no end.
            if (!last.empty() && !form.listening->listening()) break;
            bench::dispatch();
        }
    });

    std::printf("F8 to sound through the reading window (goal 300 ms): %.0f ms pressed as the book opens, %.0f ms "
                "once the landing is heard, %.0f ms at another paragraph, %.0f ms resumed\n",
                atOnce, cold, elsewhere, resumed);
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
    std::string children;
    for (const std::string& name : memory.children) children += (children.empty() ? "" : ", ") + name;
    std::printf("memory while narrating: %.0f MiB in all, %.0f MiB the program itself (%s)\n", memory.totalMiB,
                memory.ownMiB, children.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    fixture::useSilentAudioOutput();
    return bench::run(argc, argv, run);
}
