// Read aloud through the reading window, on a chapter of 400 paragraphs,
// with a speech-dispatcher of the benchmark's own (espeak-ng, libao's null
// output): the time from the key F8 to the voice's first notification of the
// sentence at the caret, and from each notification to its sentence
// highlighted in the page. Goals: at most 300 ms and 50 ms. Then the memory
// of the program and of all its processes.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_ui.h"
#include "speech/listening_ui.h"
#include "speech/readaloud_ui.h"
#include "speechserver.h"

namespace {

constexpr int kParagraphs = 400;
constexpr int kStarts = 12;        // F8 pressed at as many places of the chapter
constexpr int kSentencesEach = 6;  // sentences heard after each

fixture::Book book() {
    fixture::Book book = fixture::sampleBook(1);
    std::string& body = book.chapters[0].body;
    body = "<h1>Capitolo 1</h1>\n";
    for (int k = 0; k < kParagraphs; ++k)
        body += "<p id=\"p" + std::to_string(k) + "\">Paragrafo " + std::to_string(k) +
                " del capitolo, con una prima frase di qualche parola. La seconda frase lo chiude.</p>\n";
    return book;
}

// The desktop's voice, with the moment each notification reaches the main
// loop taken before reading hears of it, and the page asked at once whether
// the highlight is there: the page handles its operations in order, so the
// answer comes once the highlight sent has been made.
class Timed : public speech::SpeechService, public speech::SpeechEvents {
public:
    Timed(std::unique_ptr<speech::SpeechService> voice, viewer::HtmlView& view) : voice_(std::move(voice)), view_(view) {
        voice_->setEvents(this);
    }
    void setEvents(speech::SpeechEvents* events) override { reader_ = events; }
    std::optional<int> speak(const std::string& ssml) override { return voice_->speak(ssml); }
    void cancel() override { voice_->cancel(); }
    void setRate(int rate) override { voice_->setRate(rate); }
    void setLanguage(const std::string& language) override { voice_->setLanguage(language); }
    void setVoice(const std::string& name) override { voice_->setVoice(name); }
    std::vector<speech::Voice> voices() override { return voice_->voices(); }

    void began(int message) override {
        const auto at = bench::Clock::now();
        if (!firstBegin) firstBegin = at;
        if (reader_) reader_->began(message);
        if (view_.runScript("(CSS.highlights.get('ravelund-reading') || {size: 0}).size ? 'si' : 'no'") == "si")
            toHighlight.push_back(bench::msSince(at));
        ++begun;
    }
    void ended(int message) override {
        if (reader_) reader_->ended(message);
    }
    void cancelled(int message) override {
        if (reader_) reader_->cancelled(message);
    }
    void reachedMark(int message, const std::string& mark) override {
        if (reader_) reader_->reachedMark(message, mark);
    }

    std::optional<bench::Clock::time_point> firstBegin;
    std::vector<double> toHighlight;
    int begun = 0;

private:
    std::unique_ptr<speech::SpeechService> voice_;
    viewer::HtmlView& view_;
    speech::SpeechEvents* reader_ = nullptr;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * (values.size() - 1))];
}

void run(const std::filesystem::path& home) {
    fixture::SpeechServer server(home / "speechd");
    if (!server.running()) {
        std::printf("%s\n", server.error().c_str());
        return;
    }
    const std::filesystem::path folder = bench::installBook(home, "Libro.epub", book());
    ProgramWindows windows("");
    Timed* timed = nullptr;
    const speech::ConnectSpeech desktop = speech::connectDesktopVoice();
    speech::readingVoice = [&]() -> std::unique_ptr<speech::SpeechService> {
        auto voice = desktop();
        if (!voice) return nullptr;
        auto wrapped = std::make_unique<Timed>(std::move(voice), *windows.ShowBookForm->EmbeddedWB1);
        timed = wrapped.get();
        return wrapped;
    };
    bench::showLibrary(windows);

    std::vector<double> toFirst, textMs;
    bench::FamilyMemory memory;
    bench::readBook(windows, folder, [&](TShowBookForm& form) {
        viewer::HtmlView& view = *form.EmbeddedWB1;
        while (!form.book || view.Busy() || view.caretPlace() == std::nullopt) bench::dispatch();
        speech::ViewReadingPage page(view);
        for (int start = 0; start < kStarts; ++start) {
            const int paragraph = (start * 37 + 11) % kParagraphs;
            view.landOnId("p" + std::to_string(paragraph));
            const auto textStart = bench::Clock::now();
            page.text(std::nullopt);
            textMs.push_back(bench::msSince(textStart));
            if (timed) timed->firstBegin.reset();
            const int begunBefore = timed ? timed->begun : 0;
            const auto pressed = bench::Clock::now();
            bench::pressKey(&view, WXK_F8);
            while (!timed || timed->begun < begunBefore + kSentencesEach) {
                bench::dispatch();
                if (bench::msSince(pressed) > 60000) {
                    std::printf("la voce non ha letto dopo F8\n");
                    return;
                }
            }
            toFirst.push_back(std::chrono::duration<double, std::milli>(*timed->firstBegin - pressed).count());
            if (start == kStarts - 1) memory = bench::familyMemory();  // while reading
            bench::pressKey(&view, WXK_F8);
            while (form.listening->listening()) bench::dispatch();
        }
    });
    speech::readingVoice = desktop;
    std::printf("Capitolo di %d paragrafi nella finestra di lettura, %d partenze da F8, %zu frasi evidenziate\n",
                kParagraphs, kStarts, timed ? timed->toHighlight.size() : 0);
    std::printf("  testo del capitolo dalla pagina: mediana %.1f ms, massimo %.1f ms\n", percentile(textMs, 0.5),
                percentile(textMs, 1));
    std::printf("  dal tasto F8 alla prima notifica della voce: mediana %.1f ms, massimo %.1f ms (obiettivo 300 ms)\n",
                percentile(toFirst, 0.5), percentile(toFirst, 1));
    if (timed)
        std::printf("  dalla notifica alla frase evidenziata: mediana %.1f ms, 95%% %.1f ms, massimo %.1f ms "
                    "(obiettivo 50 ms)\n",
                    percentile(timed->toHighlight, 0.5), percentile(timed->toHighlight, 0.95),
                    percentile(timed->toHighlight, 1));
    std::printf("  memoria: programma %.0f MiB, con i suoi processi %.0f MiB (", memory.ownMiB, memory.totalMiB);
    for (size_t i = 0; i < memory.children.size(); ++i)
        std::printf("%s%s", i ? ", " : "", memory.children[i].c_str());
    std::printf(")\n");
}

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, run); }
