// Where the reader is: the section and the printed page that the book
// information window tells, and "Vai a pagina stampata".
#include <string>

#include <wx/button.h>
#include <wx/textctrl.h>

#include "answermessages.h"
#include "readingwindow.h"
#include "search/infobookform_ui.h"
#include "viewer/pagination.h"
#include "viewer/printpageform_ui.h"

namespace {

// One paragraph per number in [from, to), each naming its chapter: lines(0, 2, "X") gives "Riga 0
// di X." and "Riga 1 di X.", so each line can be told apart by its text.
std::string lines(int from, int to, const std::string& chapter) {
    std::string out;
    for (int i = from; i < to; ++i) out += "<p>Riga " + std::to_string(i) + " di " + chapter + ".</p>\n";
    return out;
}

// Two chapters of a printed edition: pages i and ii in the first, page xii
// inside a paragraph of the second, after its section "Sezione 2.1".
fixture::Book printedBook(bool navigationOnly) {
    fixture::Book book;
    book.navigationOnly = navigationOnly;
    // A printed page break is an empty span whose title is the label; its id is the target that
    // book.pages links to.
    book.chapters.push_back({"Text/cap1.xhtml", "Capitolo 1",
                             "<span id=\"pg-i\" title=\"i\"></span><h1 id=\"inizio\">Capitolo 1</h1>\n" +
                                 lines(0, 30, "Capitolo 1") + "<span id=\"pg-ii\" title=\"ii\"></span>\n" +
                                 lines(30, 60, "Capitolo 1"),
                             1, "", true});
    // The id "inizio" is repeated in both chapters, so landOnId finds whichever belongs to the
    // chapter being shown.
    book.chapters.push_back({"Text/cap2.xhtml", "Capitolo 2",
                             "<h1 id=\"inizio\">Capitolo 2</h1>\n" + lines(0, 20, "Capitolo 2") +
                                 "<h2 id=\"sez\">Sezione 2.1</h2>\n" + lines(20, 40, "Capitolo 2") +
                                 "<p><span id=\"pg-xii\" title=\"xii\"></span>Pagina dodici inizia qui.</p>\n" +
                                 lines(40, 60, "Capitolo 2"),
                             1, "", true});
    // An entry for the section only, with no body of its own, pointing into the second chapter's
    // file at the anchor "sez".
    book.chapters.push_back({"Text/cap2.xhtml", "Sezione 2.1", "", 2, "sez", false});
    // Three labels, each to a file and an id, in book order; the test later expects exactly these
    // three in the book's page list.
    book.pages = {{"i", "Text/cap1.xhtml#pg-i"}, {"ii", "Text/cap1.xhtml#pg-ii"}, {"xii", "Text/cap2.xhtml#pg-xii"}};
    return book;
}

class WhereAmI : public gui::ReadingWindowTest {
protected:
    // The information window's text, read while it is open; Esc closes it.
    std::string information(TShowBookForm& form) {
        // Opened from the menu "Leggi", read while open, and closed with Esc, so the reading
        // window gets the focus back afterwards.
        TinfobookForm* info = windows_->infobookForm;
        std::string text;
        inWindow(form, *info, wxS("Leggi"), wxS("Informazioni libro"), info->Memo1, [&] {
            text = info->Memo1->GetValue().utf8_string();
            // The cursor must start at the very beginning, so the text is read from its first
            // line.
            EXPECT_EQ(info->Memo1->GetInsertionPoint(), 0);
            gui::pressKey(info->Memo1, WXK_ESCAPE);
        });
        return text;
    }
    // Builds the two page lines the window starts with, from the same pagination functions and the
    // current scroll position, so the test checks how the text is put together rather than fixed
    // numbers.
    static std::string firstLines(TShowBookForm& form) {
        const int h = form.pageHeight();
        const int page = pagination::currentPage(form.pages.MyChapterList.Get(form.place.currentSpine).startSize,
                                                 form.EmbeddedWB1->verticalScrollPosition(), h);
        return "Pagine totali del libro : " + std::to_string(pagination::totalPages(form.pages.totalBookSize, h)) +
               "\nPagina attuale nel libro : " + std::to_string(page) + "\n";
    }
    // "Vai a pagina stampata" with these labels typed in turn, each but the
    // last refused.
    void goToPrintedPage(TShowBookForm& form, std::initializer_list<const char*> labels) {
        TprintPageForm* dialog = windows_->printPageForm;
        inWindow(form, *dialog, wxS("Cerca"), wxS("Vai a pagina stampata"), dialog->Edit1, [&] {
            EXPECT_EQ(dialog->GetTitle(), wxS("Vai a pagina stampata"));
            // Counts down the labels still to type: with {"999", "XII"}, after "999" one is left
            // and the dialog must stay; after "XII" none is left and it must be closed.
            size_t left = labels.size();
            for (const char* label : labels) {
                dialog->Edit1->ChangeValue(wxString::FromUTF8(label));
                gui::click(dialog->Button1);
                EXPECT_EQ(dialog->IsShown(), --left > 0) << label;
            }
        });
    }
};

}  // namespace

TEST_F(WhereAmI, TheInformationWindowTellsTheSectionAndThePrintedPageAndThePagesAreReachedByTheirLabels) {
    installBook(printedBook(false));
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        ASSERT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 1"); })) << landingText(form);
        ASSERT_EQ(form.book->MyPageList.Count(), 3);
        // At the start of the book: the section of the first chapter and page i, whose break comes
        // before the heading.
        EXPECT_EQ(information(form), firstLines(form) + "Sezione attuale : Capitolo 1\nPagina stampata attuale : i");
        // Closing the window gives the focus back on the spot the reader had.
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 1"); })) << landingText(form);

        // A label the book does not have keeps the dialog open; the case of
        // the letters does not matter.
        goToPrintedPage(form, {"999", "XII"});
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0].text, wxS("Pagina stampata non trovata"));
        EXPECT_EQ(messages.seen[0].caption, wxS("Attenzione"));
        EXPECT_EQ(messages.seen[0].icon, wxICON_WARNING);
        // The reader lands on the paragraph holding the page break, in the second chapter (spine
        // index 1).
        ASSERT_TRUE(gui::waitFor([&] { return form.place.currentSpine == 1 && landedOn(form, "Pagina dodici inizia qui."); }))
            << landingText(form);
        EXPECT_EQ(information(form), firstLines(form) + "Sezione attuale : Sezione 2.1\nPagina stampata attuale : xii");

        // At the top of the second chapter: its own entry, and the last page
        // break of the chapter before.
        ASSERT_TRUE(form.EmbeddedWB1->landOnId("inizio"));
        // No page break comes before the heading inside the second chapter, so the printed page is
        // the last one of the chapter before.
        EXPECT_EQ(information(form), firstLines(form) + "Sezione attuale : Capitolo 2\nPagina stampata attuale : ii");
        // A line before the section, reached with the arrow keys.
        ASSERT_TRUE(form.EmbeddedWB1->landOnId("sez"));
        // Each Up moves back one paragraph: from the heading "sez", which follows "Riga 19", two
        // presses land on "Riga 18".
        gui::pressKey(form.EmbeddedWB1, WXK_UP);
        gui::pressKey(form.EmbeddedWB1, WXK_UP);
        EXPECT_TRUE(gui::waitFor([&] {
            return script(form, "getSelection().anchorNode.textContent") == "Riga 18 di Capitolo 2.";
        })) << script(form, "getSelection().anchorNode.textContent");
        // Still above the heading "Sezione 2.1", so the section is the chapter's own entry.
        EXPECT_EQ(information(form), firstLines(form) + "Sezione attuale : Capitolo 2\nPagina stampata attuale : ii");
    });
}

TEST_F(WhereAmI, ThePageListOfTheNavigationDocument) {
    // The same book as above with navigationOnly set; the label "ii" must still be found and
    // reached.
    installBook(printedBook(true));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        goToPrintedPage(form, {"ii"});
        // The first paragraph after the span with label ii.
        ASSERT_TRUE(gui::waitFor([&] { return landedOn(form, "Riga 30 di Capitolo 1."); })) << landingText(form);
        EXPECT_EQ(information(form), firstLines(form) + "Sezione attuale : Capitolo 1\nPagina stampata attuale : ii");
    });
}

TEST_F(WhereAmI, ABookWithoutPrintedPagesSaysSo) {
    // longBook(2) is expected to have no printed page labels: the menu command shows a warning
    // instead of the dialog.
    installBook(longBook(2));
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        ASSERT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 1"); }));
        gui::menuCommand(form, wxS("Cerca"), wxS("Vai a pagina stampata"));
        EXPECT_FALSE(windows_->printPageForm->IsShown());
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0].text, wxS("Questo libro non ha i numeri di pagina dell'edizione stampata."));
        EXPECT_EQ(messages.seen[0].caption, wxS("Attenzione"));
        // Brings the reading window back to the front after the message, before checking where the
        // reader is.
        form.Raise();
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 1"); })) << landingText(form);
        // Three lines: no printed page to tell.
        EXPECT_EQ(information(form), firstLines(form) + "Sezione attuale : Capitolo 1");
        // F7 goes to the next chapter, whose title then appears as the section.
        gui::pressKey(form.EmbeddedWB1, WXK_F7);
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 2) && landedOn(form, "Capitolo 2"); }));
        EXPECT_EQ(information(form), firstLines(form) + "Sezione attuale : Capitolo 2");
    });
}
