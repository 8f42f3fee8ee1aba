// Read aloud on a chapter of 400 paragraphs in a real view, with a
// speech-dispatcher of the benchmark's own (espeak-ng, libao's null output):
// the time from "Leggi ad alta voce" (F8) to the voice's first notification
// of the sentence at the caret, and from each notification to its sentence
// highlighted in the page. Goals: at most 300 ms and 50 ms.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_ui.h"
#include "platform/fileio.h"
#include "speech/readaloud.h"
#include "speech/readaloud_ui.h"
#include "speechserver.h"

namespace {

constexpr int kParagraphs = 400;
constexpr int kStarts = 12;         // F8 pressed at as many places of the chapter
constexpr int kSentencesEach = 6;   // sentences heard after each

std::string chapter() {
    std::string body;
    for (int k = 0; k < kParagraphs; ++k)
        body += "<p id=\"p" + std::to_string(k) + "\">Paragrafo " + std::to_string(k) +
                " del capitolo, con una prima frase di qualche parola. La seconda frase lo chiude.</p>\n";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
           "<title>t</title></head><body>" +
           body + "</body></html>";
}

struct Owner : speech::ReadAloud::Owner {
    bool showNextChapter() override { return false; }
    void tellUnavailable() override { std::fprintf(stderr, "la voce non risponde\n"); }
    void keepVoiceSettings(const VoiceSettings&) override {}
};

// The voice, with the moment each notification reaches the main loop taken
// before the reading hears of it, and the page asked at once whether the
// highlight is there: the page handles its operations in order, so the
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
        reader_->began(message);
        if (view_.runScript("CSS.highlights.has('ravelund-reading') ? 'si' : 'no'") == "si")
            toHighlight.push_back(bench::msSince(at));
        ++begun;
    }
    void ended(int message) override { reader_->ended(message); }
    void cancelled(int message) override { reader_->cancelled(message); }
    void reachedMark(int message, const std::string& mark) override { reader_->reachedMark(message, mark); }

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

}  // namespace

int main(int argc, char** argv) {
    return bench::run(argc, argv, [](const std::filesystem::path& home) {
        fixture::SpeechServer server(home / "speechd");
        if (!server.running()) {
            std::printf("%s\n", server.error().c_str());
            return;
        }
        const std::filesystem::path file = home / "capitolo.xhtml";
        fileio::writeWholeFileAtomic(file, chapter());
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1000, 700));
        auto* view = new viewer::HtmlView(frame, wxID_ANY, wxDefaultPosition, wxSize(1000, 700));
        frame->Show();
        frame->Raise();
        bool loaded = false;
        view->setDocumentCompleteHandler([&](viewer::HtmlView&) { loaded = true; });
        view->Navigate(file.string());
        while (!loaded) bench::dispatch();

        speech::ViewReadingPage page(*view);
        Owner owner;
        Timed* timed = nullptr;
        const speech::ConnectSpeech desktop = speech::connectDesktopVoice();
        speech::ReadAloud reader(owner, page, [&]() -> std::unique_ptr<speech::SpeechService> {
            auto voice = desktop();
            if (!voice) return nullptr;
            auto wrapped = std::make_unique<Timed>(std::move(voice), *view);
            timed = wrapped.get();
            return wrapped;
        }, {});
        reader.documentShown(0);

        std::vector<double> toFirst, textMs;
        for (int start = 0; start < kStarts; ++start) {
            const int paragraph = (start * 37 + 11) % kParagraphs;
            view->runScript("getSelection().collapse(document.getElementById('p" + std::to_string(paragraph) +
                            "').firstChild, 0); 1");
            const auto textStart = bench::Clock::now();
            page.text(std::nullopt);
            textMs.push_back(bench::msSince(textStart));
            if (timed) timed->firstBegin.reset();
            const int begunBefore = timed ? timed->begun : 0;
            const auto pressed = bench::Clock::now();
            reader.toggle();
            if (!timed) return;
            while (timed->begun < begunBefore + kSentencesEach) bench::dispatch();
            toFirst.push_back(std::chrono::duration<double, std::milli>(*timed->firstBegin - pressed).count());
            reader.toggle();
            for (int i = 0; i < 20; ++i) bench::dispatch();
        }
        const bench::FamilyMemory memory = bench::familyMemory();
        std::printf("Capitolo di %d paragrafi, %d partenze da F8, %zu frasi evidenziate\n", kParagraphs, kStarts,
                    timed ? timed->toHighlight.size() : 0);
        std::printf("  testo del capitolo dalla pagina: mediana %.1f ms, massimo %.1f ms\n", percentile(textMs, 0.5),
                    percentile(textMs, 1));
        std::printf("  da F8 alla prima notifica della voce: mediana %.1f ms, massimo %.1f ms (obiettivo 300 ms)\n",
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
        frame->Destroy();
    });
}
