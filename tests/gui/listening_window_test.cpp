// The menu "Ascolta" of the reading window, with its keys: the program's
// own voice (a voice the tests drive in place of speech-dispatcher) and a
// book's recorded voice (played through GStreamer's silent fakeaudiosink,
// which keeps time), what the reader sees highlighted, where the caret and
// the focus are, and how every other command of the window goes with them.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gst/gst.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "answermessages.h"
#include "fakevoice.h"
#include "platform/fileio.h"
#include "platform/json.h"
#include "readingwindow.h"
#include "search/bookmarkform_ui.h"
#include "search/infobookform_ui.h"
#include "shell/settings.h"
#include "speech/listening_ui.h"
#include "speech/listeningplace.h"
#include "speech/readaloud.h"
#include "viewer/pageform_ui.h"
#include "viewer/pagination.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kClip = 400;            // milliseconds of every recorded clip
constexpr double kTolerance = 100;    // milliseconds, between a clip's start and its highlight

class Listening : public gui::ReadingWindowTest {
protected:
    static void SetUpTestSuite() {
        fixture::useSilentAudioOutput();
        gst_init(nullptr, nullptr);
    }

    // Chapters "Capitolo n" of paragraphs p0, p1 ... of two sentences each,
    // "Paragrafo k, frase prima." and "Frase k seconda.".
    static fixture::Book spokenBook(int chapters, int paragraphs) {
        fixture::Book book = fixture::sampleBook(chapters);
        for (int c = 0; c < chapters; ++c) {
            std::string body = "<h1 id=\"inizio\">Capitolo " + std::to_string(c + 1) + "</h1>\n";
            for (int k = 0; k < paragraphs; ++k)
                body += "<p id=\"p" + std::to_string(k) + "\">Paragrafo " + std::to_string(k) + ", frase prima. Frase " +
                        std::to_string(k) + " seconda.</p>\n";
            book.chapters[static_cast<size_t>(c)].body = body;
        }
        return book;
    }

    // A key in the book; what the voice was given before it is not said after it.
    void press(TShowBookForm& form, int key, int modifiers = 0) {
        heardUpTo_ = voice_.messages.size();
        gui::pressKey(form.EmbeddedWB1, key, modifiers);
    }

    // Whether the program's voice has been given this sentence last, since
    // the last key or the last time this was asked.
    bool said(const std::string& text) {
        const bool given = gui::waitFor(
            [&] { return voice_.messages.size() > heardUpTo_ && voice_.spoken(voice_.lastMessage()) == text; },
            std::chrono::seconds(5));
        heardUpTo_ = voice_.messages.size();
        return given;
    }
    std::string lastSaid() const { return voice_.messages.empty() ? "" : voice_.spoken(voice_.lastMessage()); }
    // The voice speaks the sentence it was given last to its end.
    void hearLast() {
        const int m = voice_.lastMessage();
        voice_.begin(m);
        voice_.end(m);
    }

    static std::string highlighted(TShowBookForm& form) {
        return script(form, "(function () { var h = CSS.highlights.get('ravelund-reading');"
                            " var r = h && Array.from(h)[0]; return r ? r.toString() : ''; })()");
    }
    static bool highlightIs(TShowBookForm& form, const std::string& text) {
        return gui::waitFor([&] { return highlighted(form) == text; }, std::chrono::seconds(3));
    }
    // The element the recorded voice plays.
    static std::string narrated(TShowBookForm& form) {
        return script(form, "(function () { var e = document.querySelector('[data-ravelund-narrated]');"
                            " return e ? e.id : ''; })()");
    }
    // Where the caret is and what has the focus, as the screen reader finds them.
    static std::string caretAndFocus(TShowBookForm& form) {
        return script(form, "(function () { var s = getSelection(); var a = document.activeElement;"
                            " return (s.anchorNode ? s.anchorNode.textContent + '@' + s.anchorOffset : '') + '|' +"
                            " (a ? a.localName + '#' + a.id : ''); })()");
    }
    static void caretAt(TShowBookForm& form, const std::string& id, int n) {
        ASSERT_EQ(script(form, "(function () { var t = document.getElementById('" + id +
                                   "').firstChild; getSelection().collapse(t, " + std::to_string(n) +
                                   "); return 'ok'; })()"),
                  "ok");
    }
    // The ids highlighted by the recorded voice as they change, each with
    // the time it was first seen (ms from now) and the chapter shown, until
    // `count` have been seen or nothing changes for two seconds.
    struct Change {
        std::string id;
        double at;
        int chapter;
    };
    static std::vector<Change> watch(TShowBookForm& form, size_t count, std::string since = {}) {
        std::vector<Change> changes;
        const auto start = Clock::now();
        auto last = start;
        gui::waitFor(
            [&] {
                const std::string id = narrated(form);
                const auto now = Clock::now();
                if (id != since) {
                    since = id;
                    last = now;
                    if (!id.empty())
                        changes.push_back({id, std::chrono::duration<double, std::milli>(now - start).count(),
                                           form.place.currentSpine});
                }
                return changes.size() >= count || now - last > std::chrono::seconds(2);
            },
            std::chrono::seconds(30));
        return changes;
    }
    static std::vector<std::string> heard(const std::vector<Change>& changes) {
        std::vector<std::string> out;
        for (const Change& c : changes) out.push_back(std::to_string(c.chapter + 1) + ":" + c.id);
        return out;
    }
    speech::ListeningPlace keptPlace() {
        speech::ListeningPlace place{-1, -1, -1, "nessuno"};
        speech::readListeningPlace(fileio::fromPath(bookFolder()), 100, place);
        return place;
    }
    void writeSettings(const VoiceSettings& settings) {
        fs::create_directories(settingsFile().parent_path());
        IniFile ini(fileio::fromPath(settingsFile()));
        writeVoiceSettings(ini, settings);
    }

    fixture::FakeVoiceState voice_;
    size_t heardUpTo_ = 0;  // messages given before the last key, or when said() last looked
    gui::ScopedOverride<speech::ConnectSpeech> voiceUsed_{speech::readingVoice, fixture::connectFakeVoice(voice_)};
};

}  // namespace

TEST_F(Listening, F8ReadsFromTheCaretsSentenceTheHighlightFollowingTheMarksWhileCaretAndFocusStay) {
    installBook(spokenBook(2, 6));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        caretAt(form, "p2", 30);  // in "Frase 2 seconda."
        const std::string before = caretAndFocus(form);
        const wxString caption = form.GetTitle();
        press(form, WXK_F8);
        ASSERT_TRUE(said("Frase 2 seconda.")) << lastSaid();
        EXPECT_TRUE(form.listening->listening());
        for (const std::string sentence : {"Frase 2 seconda.", "Paragrafo 3, frase prima.", "Frase 3 seconda."}) {
            const int m = voice_.lastMessage();
            EXPECT_EQ(voice_.spoken(m), sentence);
            // The highlight follows the voice's notifications, a mark or the
            // message's begin, not the messages given.
            if (m % 2)
                voice_.events->reachedMark(m, std::to_string(m));
            else
                voice_.begin(m);
            EXPECT_TRUE(highlightIs(form, sentence)) << highlighted(form);
            voice_.end(m);
        }
        EXPECT_EQ(caretAndFocus(form), before);
        EXPECT_TRUE(pageHasFocus(form));
        EXPECT_EQ(landingText(form), "");
        EXPECT_EQ(form.GetTitle(), caption);
    });
}

TEST_F(Listening, F8AgainStopsAtTheSentenceHeardLastTellsItsLineAndResumesThere) {
    installBook(spokenBook(1, 5));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        caretAt(form, "p1", 0);
        press(form, WXK_F8);
        ASSERT_TRUE(said("Paragrafo 1, frase prima."));
        hearLast();
        voice_.begin(voice_.lastMessage());  // "Frase 1 seconda." is being heard
        press(form, WXK_F8);
        ASSERT_TRUE(gui::waitFor([&] { return !form.listening->listening(); }));
        // The caret at the sentence's start, its line spoken as the landing's.
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Frase 1 seconda."); })) << landingText(form);
        EXPECT_EQ(highlighted(form), "");
        const speech::ListeningPlace kept = keptPlace();
        EXPECT_EQ(kept.spine, 0);
        EXPECT_EQ(kept.character, 26);
        EXPECT_EQ(kept.id, "");
        // Again without moving: from the same sentence.
        press(form, WXK_F8);
        EXPECT_TRUE(said("Frase 1 seconda.")) << lastSaid();
        const size_t given = voice_.messages.size();
        press(form, WXK_F8);
        ASSERT_TRUE(gui::waitFor([&] { return !form.listening->listening(); }));
        // The reader moved a line down, to the same column: from the
        // caret's sentence there.
        press(form, WXK_DOWN);
        press(form, WXK_F8);
        EXPECT_TRUE(said("Frase 2 seconda.")) << lastSaid();
        EXPECT_EQ(voice_.messages.size(), given + 1);
    });
}

// Read on into the next chapter: loaded with no landing, the focus where it
// was, nothing added to "Torna indietro", the caption still while the
// voice reads; at the end "Fine del libro." and the reader on the last
// sentence.
TEST_F(Listening, ReadingGoesOnIntoTheNextChapterQuietlyToTheEndOfTheBook) {
    installBook(spokenBook(2, 2));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        ASSERT_TRUE(gui::waitFor([&] { return form.GetTitle().EndsWith(wxS("Pagina 1 di 2")); })) << form.GetTitle();
        caretAt(form, "p1", 0);
        press(form, WXK_F8);
        ASSERT_TRUE(said("Paragrafo 1, frase prima."));
        hearLast();
        hearLast();
        ASSERT_TRUE(said("Capitolo 2")) << lastSaid();
        EXPECT_EQ(form.place.currentSpine, 1);
        EXPECT_EQ(form.place.historySize(), 0u);
        EXPECT_EQ(landingText(form), "");
        EXPECT_TRUE(gui::hasFocus(form.EmbeddedWB1->webView()));
        hearLast();
        voice_.begin(voice_.lastMessage());
        EXPECT_TRUE(highlightIs(form, "Paragrafo 0, frase prima."));
        // The caption keeps its page while the voice reads.
        gui::waitFor([] { return false; }, std::chrono::milliseconds(1500));
        EXPECT_TRUE(form.GetTitle().EndsWith(wxS("Pagina 1 di 2"))) << form.GetTitle();
        voice_.end(voice_.lastMessage());
        for (int i = 0; i < 3; ++i) hearLast();
        ASSERT_EQ(lastSaid(), "Fine del libro.");
        hearLast();
        EXPECT_FALSE(form.listening->listening());
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Frase 1 seconda."); })) << landingText(form);
        EXPECT_TRUE(gui::waitFor([&] { return form.GetTitle().EndsWith(wxS("Pagina 2 di 2")); })) << form.GetTitle();
    });
}

// Every jump while reading goes on reading where it lands, those through a
// dialog too; a dialog that ends without a jump stops reading, the caret at
// the sentence.
TEST_F(Listening, AJumpWhileReadingGoesOnWhereItLandsADialogStopsIt) {
    fixture::Book book = spokenBook(3, 6);
    book.chapters[0].body += "<p><a id=\"to3\" href=\"cap3.xhtml#p4\">Al terzo</a></p>\n";
    installBook(book);
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        // A bookmark at the start of the second chapter.
        form.openIndexEntry(1);
        ASSERT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 2"); }));
        gui::menuCommand(form, wxS("Segnalibri"), wxS("Aggiungi segnalibro"));
        struct Case {
            const char* what;
            std::function<void()> jump;
            std::string goesOnWith;
        };
        const Case cases[] = {
            {"F7", [&] { press(form, WXK_F7); }, "Capitolo 2"},
            {"the tree", [&] { form.openIndexEntry(2); }, "Capitolo 3"},
            {"a link",
             [&] {
                 // Reached as the reader reaches a link: Tab from the caret before it.
                 script(form, "var r = document.createRange(); r.setStartBefore(document.getElementById('to3'));"
                              " getSelection().collapse(r.startContainer, r.startOffset); 1");
                 press(form, WXK_TAB);
                 ASSERT_TRUE(gui::waitFor([&] { return script(form, "document.activeElement.id") == "to3"; }));
                 press(form, WXK_RETURN);
             },
             "Paragrafo 4, frase prima."},
            {"Vai a pagina",
             [&] {
                 TpageForm& dialog = *windows_->pageForm;
                 // The page where the third chapter begins.
                 const int page = pagination::currentPage(form.pages.MyChapterList.Get(2).startSize, 0,
                                                          form.pageHeight());
                 inWindow(form, dialog, wxS("Cerca"), wxS("Vai a pagina"), nullptr, [&] {
                     dialog.Edit1->ChangeValue(wxString::Format("%d", page));
                     gui::click(dialog.Button1);
                 });
             },
             "Capitolo 3"},
            {"a bookmark",
             [&] {
                 TbookmarkForm& marks = *windows_->bookmarkForm;
                 inWindow(form, marks, wxS("Segnalibri"), wxS("Apri segnalibri"), marks.ListView1,
                          [&] { gui::pressKey(marks.ListView1, WXK_RETURN); });
             },
             "Capitolo 2"},
        };
        for (const Case& c : cases) {
            form.openIndexEntry(0);
            ASSERT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 1"); })) << c.what;
            caretAt(form, "p0", 0);
            press(form, WXK_F8);
            ASSERT_TRUE(said("Paragrafo 0, frase prima.")) << c.what;
            voice_.begin(voice_.lastMessage());
            const int cancels = voice_.cancels;
            c.jump();
            EXPECT_TRUE(said(c.goesOnWith)) << c.what << ": " << lastSaid();
            EXPECT_GT(voice_.cancels, cancels) << c.what;
            EXPECT_TRUE(form.listening->listening()) << c.what;
            // Where it landed is what the screen reader was told.
            EXPECT_FALSE(landingText(form).empty()) << c.what;
            press(form, WXK_F8);
            ASSERT_TRUE(gui::waitFor([&] { return !form.listening->listening(); })) << c.what;
        }
        // "Torna indietro" from the bookmark: back where the reader was in
        // the first chapter.
        press(form, WXK_F8);
        ASSERT_TRUE(said("Capitolo 2")) << lastSaid();
        press(form, WXK_LEFT, wxMOD_ALT);
        EXPECT_TRUE(said("Paragrafo 0, frase prima.")) << lastSaid();
        EXPECT_TRUE(form.listening->listening());

        // A dialog without a jump: reading stops, the caret at the sentence.
        voice_.begin(voice_.lastMessage());
        const std::string sentence = lastSaid();
        TinfobookForm& info = *windows_->infobookForm;
        inWindow(form, info, wxS("Leggi"), wxS("Informazioni libro"), nullptr,
                 [&] { info.EndModal(wxID_CANCEL); });
        EXPECT_FALSE(form.listening->listening());
        EXPECT_TRUE(gui::waitFor([&] { return pageHasFocus(form) && landingText(form).rfind(sentence, 0) == 0; }))
            << landingText(form) << " / " << sentence;
        // And a later jump does not start it again.
        const size_t given = voice_.messages.size();
        press(form, WXK_F7);
        ASSERT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 2"); })) << landingText(form);
        EXPECT_EQ(voice_.messages.size(), given);
        EXPECT_FALSE(form.listening->listening());
    });
}

// Closed while reading and reopened: the reading position is at the
// sentence heard, and F8 reads on from it; once the reader has moved, from
// the caret.
TEST_F(Listening, ThePlaceIsKeptWhenTheBookClosesAndReadOnAfterReopening) {
    installBook(spokenBook(2, 40));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        form.openIndexEntry(1);
        ASSERT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 2"); }));
        caretAt(form, "p30", 0);
        press(form, WXK_F8);
        ASSERT_TRUE(said("Paragrafo 30, frase prima."));
        hearLast();
        voice_.begin(voice_.lastMessage());  // "Frase 30 seconda."
    });
    EXPECT_EQ(keptPlace().spine, 1);
    EXPECT_EQ(keptPlace().character, 27);
    for (const bool moved : {false, true}) {
        read([&](TShowBookForm& form) {
            ASSERT_TRUE(ready(form));
            EXPECT_TRUE(showsChapter(form, 2));
            EXPECT_TRUE(landingText(form).rfind("Paragrafo 30", 0) == 0) << landingText(form);
            if (moved) press(form, WXK_DOWN);
            press(form, WXK_F8);
            EXPECT_TRUE(said(moved ? "Paragrafo 31, frase prima." : "Frase 30 seconda.")) << moved << lastSaid();
            press(form, WXK_F8);
        });
    }
}

TEST_F(Listening, WithoutTheSpeechServiceTheMessageAndNothingElse) {
    installBook(spokenBook(1, 4));
    voice_.reachable = false;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        caretAt(form, "p2", 0);
        gui::AnswerMessages messages;
        press(form, WXK_F8);
        ASSERT_TRUE(gui::waitFor([&] { return !messages.seen.empty(); }));
        EXPECT_EQ(messages.seen[0].text, wxString::FromUTF8(speech::kUnavailableMessage.data()));
        EXPECT_EQ(messages.seen[0].caption, wxS("Attenzione"));
        EXPECT_FALSE(form.listening->listening());
        EXPECT_EQ(highlighted(form), "");
        // Back where the reader was.
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Paragrafo 2, frase prima. Frase 2 seconda."); }))
            << landingText(form);
        EXPECT_FALSE(fs::exists(bookFolder() / "listening.bin"));
    });
}

// A book with a recorded voice in its first two chapters: played in order
// from the caret's element, the highlight on each element within 100 ms of
// its clip's start, the next chapter loaded quietly; the third chapter,
// without one, is read by the program's voice from its start.
TEST_F(Listening, TheRecordedVoicePlaysInOrderAcrossChaptersThenTheProgramsVoiceGoesOn) {
    fixture::Book book = fixture::narratedBook(3, 3, kClip);
    book.chapters[2].overlay.clear();
    installBook(book);
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        ASSERT_TRUE(form.EmbeddedWB1->landOnId("p2"));
        press(form, WXK_F8);
        const std::vector<Change> changes = watch(form, 5);
        EXPECT_EQ(heard(changes), (std::vector<std::string>{"1:p2", "1:p3", "2:p1", "2:p2", "2:p3"}));
        ASSERT_EQ(changes.size(), 5u);
        EXPECT_NEAR(changes[1].at - changes[0].at, kClip, kTolerance);
        EXPECT_NEAR(changes[4].at - changes[3].at, kClip, kTolerance);
        EXPECT_NEAR(changes[3].at - changes[2].at, kClip, kTolerance);
        EXPECT_EQ(form.place.historySize(), 0u);
        EXPECT_TRUE(voice_.messages.empty());
        ASSERT_TRUE(said("Capitolo 3")) << lastSaid();
        EXPECT_EQ(form.place.currentSpine, 2);
        EXPECT_EQ(landingText(form), "");
        EXPECT_TRUE(gui::hasFocus(form.EmbeddedWB1->webView()));
        press(form, WXK_F8);
    });
}

TEST_F(Listening, F8PausesTheRecordedVoiceOnTheElementHeardLastAndResumesInTheClip) {
    installBook(fixture::narratedBook(1, 4, 600));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        const std::string before = caretAndFocus(form);
        press(form, WXK_F8);
        ASSERT_EQ(watch(form, 2).back().id, "p2");
        EXPECT_EQ(caretAndFocus(form), before);
        gui::waitFor([] { return false; }, std::chrono::milliseconds(200));
        press(form, WXK_F8);
        ASSERT_TRUE(gui::waitFor([&] { return !form.listening->listening(); }));
        EXPECT_EQ(narrated(form), "");
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Paragrafo 2 del capitolo 1."); })) << landingText(form);
        EXPECT_EQ(keptPlace().id, "p2");
        press(form, WXK_F8);
        const std::vector<Change> changes = watch(form, 2);
        ASSERT_EQ(heard(changes), (std::vector<std::string>{"1:p2", "1:p3"}));
        // Some 200 ms of the clip's 600 had been heard: not the whole clip again.
        EXPECT_LT(changes[1].at - changes[0].at, 600 - kTolerance);
        press(form, WXK_F8);
    });
}

// A jump while the recorded voice plays goes on from the first clip at or
// after the landing; closed while playing, the book reopens there and F8
// plays on from that clip.
TEST_F(Listening, TheRecordedVoiceGoesOnAfterAJumpAndAfterReopening) {
    installBook(fixture::narratedBook(2, 5, kClip));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        press(form, WXK_F8);
        ASSERT_EQ(watch(form, 1).back().id, "p1");
        press(form, WXK_F7);
        const std::vector<Change> changes = watch(form, 3, "p1");
        EXPECT_EQ(heard(changes), (std::vector<std::string>{"2:p1", "2:p2", "2:p3"}));
        EXPECT_TRUE(landedOn(form, "Capitolo 2") || !landingText(form).empty());
    });
    const speech::ListeningPlace kept = keptPlace();
    EXPECT_EQ(kept.spine, 1);
    EXPECT_TRUE(kept.id == "p3" || kept.id == "p4") << kept.id;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        press(form, WXK_F8);
        const std::vector<Change> changes = watch(form, 1);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(heard(changes)[0], "2:" + kept.id);
        press(form, WXK_F8);
    });
}

// "Più veloce" and "Più lento" change the voice heard and are kept; the
// recorded voice at one and a half times its speed plays each clip in
// two thirds of its time.
TEST_F(Listening, TheSpeedOfEitherVoiceChangesAtOnceAndIsKept) {
    installBook(fixture::narratedBook(1, 6, 600));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        press(form, WXK_F8);
        ASSERT_EQ(watch(form, 1).back().id, "p1");
        auto keptSettings = [&] { return readVoiceSettings(IniFile(fileio::fromPath(settingsFile()))); };
        press(form, WXK_F12, wxMOD_CONTROL);
        press(form, WXK_F12, wxMOD_CONTROL);
        EXPECT_TRUE(gui::waitFor([&] { return keptSettings().recordedSpeed == 150; }));
        const std::vector<Change> changes = watch(form, 3, "p1");
        ASSERT_EQ(changes.size(), 3u);
        EXPECT_NEAR(changes[2].at - changes[1].at, 600 / 1.5, kTolerance);
        press(form, WXK_F11, wxMOD_CONTROL);
        EXPECT_TRUE(gui::waitFor([&] { return keptSettings().recordedSpeed == 125; }));
        press(form, WXK_F8);
        // The program's voice where the recorded one is off.
        VoiceSettings settings = keptSettings();
        settings.useRecordedVoice = false;
        writeSettings(settings);
    });
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        press(form, WXK_F8);
        ASSERT_TRUE(gui::waitFor([&] { return !voice_.messages.empty(); }));
        press(form, WXK_F12, wxMOD_CONTROL);
        EXPECT_TRUE(gui::waitFor([&] { return voice_.rate == 10; }));
        const VoiceSettings kept = readVoiceSettings(IniFile(fileio::fromPath(settingsFile())));
        EXPECT_EQ(kept.rate, 10);
        EXPECT_EQ(kept.recordedSpeed, 125);
        EXPECT_EQ(narrated(form), "");
        press(form, WXK_F8);
    });
}

// "Esci dalla struttura" leaves a list for the clip after it; outside one
// it does nothing.
TEST_F(Listening, TheRecordedVoiceLeavesAStructure) {
    fixture::Book book = fixture::narratedBook(1, 5, kClip);
    auto par = [](int p) {
        return fixture::smilPar("../Text/cap1.xhtml#p" + std::to_string(p), "cap1.wav",
                                std::to_string((p - 1) * kClip) + "ms", std::to_string(p * kClip) + "ms");
    };
    book.chapters[0].overlay =
        fixture::smilDocument(par(1) + "<seq epub:type=\"list\">" + par(2) + par(3) + par(4) + "</seq>" + par(5));
    installBook(book);
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        ASSERT_TRUE(form.EmbeddedWB1->landOnId("p2"));
        press(form, WXK_F8);
        ASSERT_EQ(watch(form, 1).back().id, "p2");
        press(form, WXK_F7, wxMOD_CONTROL | wxMOD_SHIFT);
        EXPECT_EQ(heard(watch(form, 1, "p2")), (std::vector<std::string>{"1:p5"}));
        press(form, WXK_F8);
    });
}

// No decoder for the book's audio: the message once, then the program's
// own voice reads on from the element the recorded one stopped at.
TEST_F(Listening, WithoutADecoderTheMessageOnceThenTheProgramsVoice) {
    installBook(fixture::narratedBook(2, 3, kClip));
    GstPluginFeature* wav = gst_registry_lookup_feature(gst_registry_get(), "wavparse");
    ASSERT_TRUE(wav);
    const guint rank = gst_plugin_feature_get_rank(wav);
    gst_plugin_feature_set_rank(wav, GST_RANK_NONE);
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        ASSERT_TRUE(form.EmbeddedWB1->landOnId("p2"));
        press(form, WXK_F8);
        ASSERT_TRUE(gui::waitFor([&] { return !messages.seen.empty(); }));
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_TRUE(messages.seen[0].text.StartsWith(
            wxS("La voce registrata non pu\u00F2 essere riprodotta: manca il decodificatore")))
            << messages.seen[0].text;
        EXPECT_EQ(messages.seen[0].caption, wxS("Attenzione"));
        EXPECT_TRUE(said("Paragrafo 2 del capitolo 1.")) << lastSaid();
        hearLast();
        hearLast();
        EXPECT_TRUE(said("Capitolo 2")) << lastSaid();
        EXPECT_EQ(messages.seen.size(), 1u);
        press(form, WXK_F8);
    });
    gst_plugin_feature_set_rank(wav, rank);
    gst_object_unref(wav);
}

// Read aloud comes to a chapter with a recorded voice: that voice goes on.
TEST_F(Listening, TheProgramsVoiceHandsOverToTheRecordedOne) {
    fixture::Book book = fixture::narratedBook(2, 3, kClip);
    book.chapters[0].overlay.clear();
    installBook(book);
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        ASSERT_TRUE(form.EmbeddedWB1->landOnId("p3"));
        press(form, WXK_F8);
        ASSERT_TRUE(said("Paragrafo 3 del capitolo 1.")) << lastSaid();
        hearLast();
        EXPECT_EQ(heard(watch(form, 2)), (std::vector<std::string>{"2:p1", "2:p2"}));
        EXPECT_EQ(voice_.messages.size(), 1u);
        press(form, WXK_F8);
    });
}
