// Pages of the open book: counted in the measuring view, shown in the
// caption, reached with "Vai a pagina" and told by "Informazioni libro".
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "answermessages.h"
#include "readingwindow.h"
#include "platform/fileio.h"
#include "search/infobookform_ui.h"
#include "search/searchinbookform_ui.h"
#include "viewer/pageform_ui.h"
#include "viewer/pagecache.h"
#include "viewer/pagination.h"

namespace fs = std::filesystem;

namespace {

// Fixture over the reading window that waits for the page count and computes the expected number
// of pages the same way the program's pagination does.
class Pages : public gui::ReadingWindowTest {
protected:
    // The first counting of a run also starts the measuring process, which
    // under the sanitizers takes its time.
    static bool paginated(TShowBookForm& form) {
        // Polls form.paginated() for up to 40 seconds before giving up.
        return gui::waitFor([&] { return form.paginated(); }, std::chrono::seconds(40));
    }
    // Uses pagination::totalPages on the summed chapter sizes and the current page height, so it
    // follows any resize or font change.
    static int pages(TShowBookForm& form) { return pagination::totalPages(form.pages.totalBookSize, form.pageHeight()); }
};

// Watches the measuring process and everything it started, from the moment
// it is first seen running.
struct MeasuringProcesses {
    // Process ids of the measuring process, found by its name, and of every process started under
    // one already seen.
    std::set<int> seen;
    void look() {
        // The map is walked in pid order, so a child whose pid is below its parent's is added only
        // on a later call. Calling look repeatedly, as the waits below do, catches it. Only
        // processes that still run are added.
        const std::map<int, gui::Process> family = gui::descendantProcesses();
        for (const auto& [pid, process] : family)
            if ((process.name == "ravelund-measur" || seen.count(process.parent)) && gui::processRuns(pid))
                seen.insert(pid);
    }
    // Waits until the measuring process of an earlier count, if any, has gone.
    static bool noneLeft() {
        // Uses a fresh watcher on each poll and succeeds once no measuring process or child of one
        // runs. A later watcher then cannot mistake an earlier count's process for a new one.
        return gui::waitFor([] {
            MeasuringProcesses now;
            now.look();
            return now.seen.empty();
        });
    }
    bool anyRuns() const {
        // seen keeps ids of processes that have since ended, so each one is asked again.
        return std::any_of(seen.begin(), seen.end(), [](int pid) { return gui::processRuns(pid); });
    }
};

}  // namespace

// The chapters follow one another without gaps: each starts where the one before stops and stops
// at its start plus its size. Every chapter but the last fills whole pages, and the book's size is
// the last chapter's stop.
TEST_F(Pages, EveryChapterIsMeasuredInOneViewAndTheCaptionShowsThePage) {
    installBook(longBook(3));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(paginated(form));
        const int h = form.pageHeight();
        const pagination::TMyChapterList& chapters = form.pages.MyChapterList;
        ASSERT_EQ(chapters.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            const pagination::TMyChapter& c = chapters.Get(i);
            EXPECT_EQ(c.startSize, i == 0 ? 0 : chapters.Get(i - 1).stopsize) << i;
            EXPECT_EQ(c.stopsize, c.startSize + c.totalSize) << i;
            if (i < 2) {
                EXPECT_EQ(c.totalSize % h, 0) << i;
            }
            // What the search will read of it.
            EXPECT_NE(c.content.text.find(u"Riga 59 di Capitolo " + text::utf8ToUtf16(std::to_string(i + 1))),
                      std::u16string::npos) << i;
            // The content kept for the search holds the chapter's 59th line and more than 60
            // elements.
            EXPECT_GT(c.content.elements.size(), 60u) << i;
        }
        EXPECT_EQ(form.pages.totalBookSize, chapters.Get(2).stopsize);
        // The measuring process lays the chapters out as the visible view
        // does: the last chapter counts at its own height, as shown.
        gui::pressKey(form.EmbeddedWB1, WXK_F7);
        gui::pressKey(form.EmbeddedWB1, WXK_F7);
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 3); }));
        EXPECT_EQ(documentHeight(form), chapters.Get(2).totalSize);
        // A chapter before it is shown with the blank rest of its last page.
        gui::pressKey(form.EmbeddedWB1, WXK_F6);
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 2); }));
        EXPECT_EQ(documentHeight(form), chapters.Get(1).totalSize);

        // The caption gives the page where chapter 2 starts: if chapter 1 fills 5 pages of height
        // h, startSize / h + 1 is page 6.
        const wxString expected = wxS("Libro di prova Pagina ") +
                                  wxString::Format("%d di %d", chapters.Get(1).startSize / h + 1, pages(form));
        EXPECT_TRUE(gui::waitFor([&] { return form.GetTitle() == expected; })) << form.GetTitle();
    });
}

TEST_F(Pages, AOneChapterBookIsCountedAsShown) {
    installBook(longBook(1, 120));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(paginated(form));
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); }));
        EXPECT_EQ(documentHeight(form), form.pages.MyChapterList.Get(0).totalSize);
        // A book of 120 lines in one chapter spans more than two pages, and its single chapter is
        // counted at the height shown.
        EXPECT_GT(form.pages.totalBookSize, 2 * form.pageHeight());
    });
}

TEST_F(Pages, GoingToAPageLandsThereAndAnInvalidPageKeepsTheDialogOpen) {
    installBook(longBook(3));
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(paginated(form));
        TpageForm* dialog = windows_->pageForm;
        // The last page but one, so landing there needs a real scroll inside a chapter.
        const int target = pages(form) - 1;
        inWindow(form, *dialog, wxS("Cerca"), wxS("Vai a pagina"), nullptr, [&] {
            EXPECT_EQ(dialog->GetTitle(), wxS("Vai a pagina"));
            EXPECT_TRUE(gui::hasFocus(dialog->Edit1));
            EXPECT_EQ(dialog->maxpage, pages(form));
            // An empty field, 0, and one past the last page each get "Pagina non valida" and leave
            // the dialog open.
            for (const wxString& refused : {wxString(), wxString(wxS("0")), wxString::Format("%d", pages(form) + 1)}) {
                dialog->Edit1->ChangeValue(refused);
                gui::click(dialog->Button1);
                EXPECT_TRUE(dialog->IsShown()) << refused;
            }
            // A number with a letter gets its own message asking for digits only, the fourth one
            // seen.
            dialog->Edit1->ChangeValue(wxS("12x"));
            gui::click(dialog->Button1);
            EXPECT_TRUE(dialog->IsShown());
            dialog->Edit1->ChangeValue(wxString::Format("%d", target));
            gui::click(dialog->Button1);
        });
        ASSERT_EQ(messages.seen.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(messages.seen[i].text, wxS("Pagina non valida"));
            EXPECT_EQ(messages.seen[i].caption, wxS("Attenzione"));
            EXPECT_EQ(messages.seen[i].icon, wxICON_WARNING);
        }
        EXPECT_EQ(messages.seen[3].text, wxS("Scrivi il numero della pagina con le sole cifre"));

        // pageTarget turns the page into a spine index and a scroll offset. The wait holds until
        // the view shows that chapter at that offset, has finished loading and has the focus.
        const auto where = pagination::pageTarget(form.pages.MyChapterList, form.pages.totalBookSize, target, form.pageHeight());
        ASSERT_TRUE(where);
        ASSERT_TRUE(gui::waitFor([&] {
            return form.place.currentSpine == where->spine && !form.EmbeddedWB1->Busy() && pageHasFocus(form) &&
                   form.EmbeddedWB1->verticalScrollPosition() == where->offset;
        }));
        // The reader lands on the first line of the page, which is spoken.
        const std::string landed = landingText(form);
        EXPECT_TRUE(landed.starts_with("Riga ")) << landed;
        // The landing text is the one right after the element with id hitlink.
        EXPECT_EQ(landed, script(form, "document.getElementById('hitlink').nextElementSibling.textContent"));
        EXPECT_TRUE(gui::waitFor([&] {
            return form.GetTitle() == wxString::Format("Libro di prova Pagina %d di %d", target, pages(form));
        })) << form.GetTitle();

        // The page of the last use stays in the field, selected.
        inWindow(form, *dialog, wxS("Cerca"), wxS("Vai a pagina"), nullptr, [&] {
            // The dialog opens again with the last page used in the field, all of it selected, so
            // typing replaces it.
            EXPECT_EQ(dialog->Edit1->GetValue(), wxString::Format("%d", target));
            EXPECT_EQ(dialog->Edit1->GetStringSelection(), dialog->Edit1->GetValue());
            gui::click(dialog->Button2);
        });
    });
}

// The information window opens at a fixed size with the page total, the current page and the
// section. The caret starts at the beginning of the text, and Esc closes it.
TEST_F(Pages, TheInformationWindowTellsThePagesAndClosesWithEsc) {
    installBook(longBook(2));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(paginated(form));
        ASSERT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 1"); }));
        TinfobookForm* info = windows_->infobookForm;
        inWindow(form, *info, wxS("Leggi"), wxS("Informazioni libro"), nullptr, [&] {
            EXPECT_EQ(info->GetTitle(), wxS("Informazioni libro"));
            EXPECT_EQ(info->GetSize(), wxSize(480, 503));
            EXPECT_EQ(info->Memo1->GetValue(),
                      wxString::Format("Pagine totali del libro : %d\nPagina attuale nel libro : 1\n"
                                       "Sezione attuale : Capitolo 1",
                                       pages(form)));
            EXPECT_TRUE(gui::waitFor([&] { return gui::hasFocus(info->Memo1); }));
            EXPECT_EQ(info->Memo1->GetInsertionPoint(), 0);
            gui::pressKey(info->Memo1, WXK_ESCAPE);
        });
        // Back in the chapter, where reading goes on.
        form.Raise();
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 1"); })) << landingText(form);
    });
}

// Forty chapters keep the count running while chapter 1 already shows. Both page commands only
// warn, and the page dialog never opens.
TEST_F(Pages, PageCommandsWhileThePagesAreBeingCountedSaySo) {
    installBook(longBook(40));
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); }));
        ASSERT_FALSE(form.paginated());
        gui::menuCommand(form, wxS("Cerca"), wxS("Vai a pagina"));
        gui::menuCommand(form, wxS("Leggi"), wxS("Informazioni libro"));
        EXPECT_FALSE(windows_->pageForm->IsShown());
        ASSERT_EQ(messages.seen.size(), 2u);
        for (const auto& m : messages.seen) {
            EXPECT_EQ(m.text, wxS("Le pagine del libro sono ancora in conteggio: riprova tra qualche secondo."));
            EXPECT_EQ(m.caption, wxS("Attenzione"));
        }
    });
    // Closing while counting stopped it; a later completion touches nothing.
    gui::processPending();
    EXPECT_FALSE(windows_->ShowBookForm->book);
    EXPECT_FALSE(windows_->ShowBookForm->Timer2.IsRunning());
}

TEST_F(Pages, AResizedWindowCountsItsPagesAgain) {
    installBook(longBook(3));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(paginated(form));
        const int before = form.pages.totalBookSize;
        form.SetSize(form.GetSize() + wxSize(-200, -100));
        // A resize throws the old count away within two seconds and starts a new one. The new
        // total differs, and the chapter count stays the same.
        ASSERT_TRUE(gui::waitFor([&] { return !form.paginated(); }, std::chrono::seconds(2)));
        ASSERT_TRUE(paginated(form));
        EXPECT_NE(form.pages.totalBookSize, before);
        EXPECT_EQ(form.pages.MyChapterList.Count(), 3);
    });
}

TEST_F(Pages, TheMeasuringProcessEndsWithItsWebEngineOnceThePagesAreCounted) {
    installBook(longBook(3));
    read([&](TShowBookForm& form) {
        MeasuringProcesses measuring;
        ASSERT_TRUE(gui::waitFor([&] {
            measuring.look();
            return form.paginated();
        }, std::chrono::seconds(40)));
        // It was there, with a web process of its own.
        EXPECT_GE(measuring.seen.size(), 2u);
        EXPECT_TRUE(gui::waitFor([&] { return !measuring.anyRuns(); }, std::chrono::seconds(5)));
        // The reader's own view is still there to read in.
        EXPECT_TRUE(showsChapter(form, 1));
    });
}

TEST_F(Pages, AReopeningTakesThePagesFromTheBookFolderAndEveryPageCommandWorksAtOnce) {
    installBook(longBook(3));
    int total = 0;
    std::vector<pagination::TMyChapter> counted;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(paginated(form));
        total = form.pages.totalBookSize;
        counted = form.pages.MyChapterList.items();
    });
    ASSERT_TRUE(fs::exists(bookFolder() / "pages.bin"));
    // The first count's process must be gone, or the watcher below would see it and the check that
    // nothing was recounted would fail.
    ASSERT_TRUE(MeasuringProcesses::noneLeft());

    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        MeasuringProcesses measuring;
        // The page in the caption as soon as the chapter is shown.
        ASSERT_TRUE(gui::waitFor([&] {
            measuring.look();
            // The caption shows the page as soon as the chapter is shown, taken from pages.bin
            // without a new count.
            return form.GetTitle().StartsWith(wxS("Libro di prova Pagina 1 di "));
        }));
        EXPECT_TRUE(form.paginated());
        EXPECT_EQ(form.pages.totalBookSize, total);
        ASSERT_EQ(form.pages.MyChapterList.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            const pagination::TMyChapter& c = form.pages.MyChapterList.Get(i);
            EXPECT_EQ(c.startSize, counted[static_cast<size_t>(i)].startSize) << i;
            EXPECT_EQ(c.totalSize, counted[static_cast<size_t>(i)].totalSize) << i;
            // Sizes and search content equal the first count's, chapter by chapter.
            EXPECT_EQ(c.content, counted[static_cast<size_t>(i)].content) << i;
        }
        // The whole-book search lists its hits at once.
        TSearchInBookForm& search = *windows_->SearchInBookForm;
        inWindow(form, search, wxS("Cerca"), wxS("Trova nel libro"), search.Edit1, [&] {
            search.Edit1->ChangeValue(wxS("Riga 59 di"));
            gui::click(search.Button1);
            // "Riga 59 di" occurs once per chapter, so three hits come at once.
            EXPECT_EQ(search.ListView1->GetItemCount(), 3u);
            gui::click(search.Button3);
        });
        // "Vai a pagina" opens, and a bookmark is set.
        TpageForm* dialog = windows_->pageForm;
        inWindow(form, *dialog, wxS("Cerca"), wxS("Vai a pagina"), nullptr, [&] {
            EXPECT_EQ(dialog->maxpage, pages(form));
            gui::click(dialog->Button2);
        });
        gui::menuCommand(form, wxS("Segnalibri"), wxS("Aggiungi segnalibro"));
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0].text, wxS("Segnalibro inserito"));
        // No page was counted again.
        measuring.look();
        // Nothing measured during the whole reopening.
        EXPECT_TRUE(measuring.seen.empty());
    });
}

TEST_F(Pages, AFileThatDoesNotHoldIsCountedAnewAndReplaced) {
    installBook(longBook(3));
    int total = 0;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(paginated(form));
        total = form.pages.totalBookSize;
    });
    const fs::path file = bookFolder() / "pages.bin";
    const std::string good = fileio::readWholeFile(file);
    const auto write = [](const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    };
    std::string otherSize = good;
    // Flipping one bit keeps the file's length and header, so only the stored width differs.
    otherSize[10] ^= 1;  // the view's width
    // Each case damages pages.bin or the book so the stored count no longer holds. The fourth case
    // first writes the good bytes back, so only the changed chapter differs.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"cut short", [&] { write(file, good.substr(0, good.size() / 2)); }},
        {"another header", [&] { write(file, "BKLVF" + good.substr(5)); }},
        {"another view size", [&] { write(file, otherSize); }},
        {"a chapter written again", [&] {
             write(file, good);
             const fs::path chapter = packageFolder() / "Text/cap2.xhtml";
             write(chapter, fileio::readWholeFile(chapter) + " ");
         }},
    };
    for (const auto& [what, damage] : cases) {
        // Waits for the previous count's process to end so the watcher sees only this count's.
        ASSERT_TRUE(MeasuringProcesses::noneLeft());
        damage();
        read([&](TShowBookForm& form) {
            MeasuringProcesses measuring;
            ASSERT_TRUE(gui::waitFor([&] {
                measuring.look();
                return form.paginated();
            }, std::chrono::seconds(40))) << what;
            EXPECT_FALSE(measuring.seen.empty()) << what;
            // Each damaged file leads to a new count with the same total, and the file is written
            // again and read back with all three chapters.
            EXPECT_EQ(form.pages.totalBookSize, total) << what;
        });
        pagecache::PageFile pages;
        ASSERT_TRUE(pagecache::readPageFile(bookFolder().string(), pages)) << what;
        EXPECT_EQ(pages.chapters.size(), 3u) << what;
    }
}

TEST_F(Pages, AResizeAndAFontChangeCountThePagesAgainAndAreRemembered) {
    installBook(longBook(3));
    gui::AnswerMessages messages;
    pagecache::PageFile pages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(paginated(form));
        const wxSize before = form.EmbeddedWB1->GetSize();
        form.SetSize(form.GetSize() + wxSize(-200, -100));
        ASSERT_TRUE(gui::waitFor([&] { return !form.paginated(); }, std::chrono::seconds(2)));
        ASSERT_TRUE(paginated(form));
        ASSERT_TRUE(pagecache::readPageFile(bookFolder().string(), pages));
        // The stored layout takes the new page height, which differs from the view's height before
        // the resize.
        EXPECT_NE(pages.layout.height, before.y);
        EXPECT_EQ(pages.layout.height, form.pageHeight());

        // "Aumenta font" drops the count and starts a measuring process again. Afterwards the
        // stored layout records zoom 110.
        gui::menuCommand(form, wxS("Leggi"), wxS("Aumenta font"));
        MeasuringProcesses measuring;
        ASSERT_TRUE(gui::waitFor([&] {
            measuring.look();
            return !form.paginated();
        }, std::chrono::seconds(2)));
        ASSERT_TRUE(gui::waitFor([&] {
            measuring.look();
            return form.paginated();
        }, std::chrono::seconds(40)));
        EXPECT_FALSE(measuring.seen.empty());
        ASSERT_TRUE(pagecache::readPageFile(bookFolder().string(), pages));
        EXPECT_EQ(pages.layout.zoom, 110);
    });
}

TEST_F(Pages, ACountCutShortByClosingTheBookGoesOnWhereItStopped) {
    installBook(longBook(40));
    read([&](TShowBookForm& form) {
        // The book is closed once at least five of the forty chapters are counted and the count is
        // still unfinished.
        ASSERT_TRUE(gui::waitFor([&] { return form.pages.MyChapterList.Count() >= 5; }, std::chrono::seconds(40)));
        ASSERT_FALSE(form.paginated());
    });
    pagecache::PageFile pages;
    ASSERT_TRUE(pagecache::readPageFile(bookFolder().string(), pages));
    const size_t kept = pages.chapters.size();
    EXPECT_GE(kept, 5u);
    // The closing kept the chapters counted so far, at least five but not all forty.
    EXPECT_LT(kept, 40u);
    read([&](TShowBookForm& form) {
        // On reopening, the list holds at least the kept chapters as soon as counting goes on.
        // When the count ends, the file holds all forty chapters.
        ASSERT_TRUE(gui::waitFor([&] { return form.pages.currentPaginating > 0; }, std::chrono::seconds(40)));
        // The chapters counted before are there at once; the count goes on
        // from the first one that was not.
        EXPECT_GE(static_cast<size_t>(form.pages.MyChapterList.Count()), kept);
        ASSERT_TRUE(paginated(form));
    });
    ASSERT_TRUE(pagecache::readPageFile(bookFolder().string(), pages));
    EXPECT_EQ(pages.chapters.size(), 40u);
}
