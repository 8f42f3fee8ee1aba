// The book's own links: footnotes and their way back, links between
// chapters and to documents outside the spine, the web, files the book
// lacks, and "Torna indietro" through every kind of jump.
#include <string>
#include <vector>

#include <wx/menu.h>
#include <wx/textctrl.h>

#include "answermessages.h"
#include "platform/desktop_ui.h"
#include "readingwindow.h"
#include "search/bookmarkform_ui.h"
#include "search/bookmarks.h"
#include "viewer/indextree_ui.h"
#include "viewer/pageform_ui.h"
#include "viewer/pagination.h"
#include "viewer/readingposition.h"

namespace {

class Links : public gui::ReadingWindowTest {
protected:
    // Three chapters of many lines: the first with a note and its
    // reference, links to a later chapter, to a notes file outside the
    // spine, to the web and to a file the book lacks; the third with a
    // target far down and a link back into the second.
    void installLinkedBook() {
        fixture::Book book = longBook(3);
        std::string& first = book.chapters[0].body;
        first = "<h1 id=\"inizio\">Capitolo 1</h1>\n"
                "<p id=\"conrif\">Testo con la nota<a id=\"ref1\" href=\"#note1\" "
                "xmlns:epub=\"http://www.idpf.org/2007/ops\" epub:type=\"noteref\">1</a> nel mezzo.</p>\n"
                "<p><a id=\"to3\" href=\"cap3.xhtml#bersaglio\">Vai al bersaglio</a></p>\n"
                "<p><a id=\"tonotes\" href=\"../notes.xhtml#n2\">Note finali</a></p>\n"
                "<p><a id=\"web\" href=\"https://example.org/pagina\">Sito dell'autrice</a></p>\n"
                "<p><a id=\"missing\" href=\"assente.xhtml\">Appendice</a></p>\n" +
                first.substr(first.find("<p id=\"p1\">")) +
                "<aside id=\"note1\"><p>Nota uno: il testo della nota.</p>"
                "<p><a id=\"back1\" href=\"#ref1\">Torna al testo</a></p></aside>\n";
        book.chapters[2].body = "<h1 id=\"inizio\">Capitolo 3</h1>\n<p><a id=\"to2\" href=\"cap2.xhtml#p3\">Al secondo</a></p>\n" +
                                book.chapters[2].body.substr(book.chapters[2].body.find("<p id=\"p1\">")) +
                                "<p id=\"bersaglio\">Il bersaglio del collegamento.</p>\n";
        installBook(book);
        fixture::writeTree(packageFolder(),
                           {{"notes.xhtml", fixture::chapterDocument("Note", "<p id=\"n1\">Prima nota finale.</p>\n"
                                                                             "<p id=\"n2\">Seconda nota finale.</p>\n")}});
    }
    // Enter on the link with this id, reached as the reader reaches it: Tab
    // from the caret just before it.
    static void follow(TShowBookForm& form, const std::string& id) {
        ASSERT_EQ(script(form, "var r = document.createRange(); r.setStartBefore(document.getElementById('" + id +
                                   "')); getSelection().collapse(r.startContainer, r.startOffset); 'placed'"),
                  "placed");
        gui::pressKey(form.EmbeddedWB1, WXK_TAB);
        ASSERT_TRUE(gui::waitFor([&] { return script(form, "document.activeElement.id") == id; }))
            << script(form, "document.activeElement.id");
        gui::pressKey(form.EmbeddedWB1, WXK_RETURN);
    }
    static bool landedIn(TShowBookForm& form, int spine, const std::string& text) {
        return form.place.currentSpine == spine && landedOn(form, text);
    }
    static bool paginated(TShowBookForm& form) {
        return gui::waitFor([&] { return form.paginated(); }, std::chrono::seconds(40));
    }
    static wxString captionNow(TShowBookForm& form) {
        const int page = pagination::currentPage(form.pages.MyChapterList.Get(form.place.currentSpine).startSize,
                                                 form.EmbeddedWB1->verticalScrollPosition(), form.pageHeight());
        return wxString::Format("Libro di prova Pagina %d di %d", page,
                                pagination::totalPages(form.pages.totalBookSize, form.pageHeight()));
    }
};

}  // namespace

// A note's reference lands on the note, its back link on the line of the
// reference, a link to a later chapter on its target; the reader is then
// in that chapter for the caption, a bookmark and the reading position.
TEST_F(Links, ANoteAndAnotherChapterAreLandedOnAndTheReaderIsThere) {
    installLinkedBook();
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return landedIn(form, 0, "Capitolo 1"); }));
        ASSERT_TRUE(paginated(form));
        follow(form, "ref1");
        ASSERT_TRUE(gui::waitFor([&] { return landedIn(form, 0, "Nota uno: il testo della nota."); })) << landingText(form);
        follow(form, "back1");
        ASSERT_TRUE(gui::waitFor([&] { return landedIn(form, 0, "Testo con la nota1 nel mezzo."); })) << landingText(form);
        EXPECT_EQ(script(form, "document.getElementById('hitlink').nextElementSibling.id"), "ref1");

        follow(form, "to3");
        ASSERT_TRUE(gui::waitFor([&] { return landedIn(form, 2, "Il bersaglio del collegamento."); })) << landingText(form);
        EXPECT_EQ(heading(form), "Capitolo 3");
        EXPECT_TRUE(gui::waitFor([&] { return form.GetTitle() == captionNow(form); })) << form.GetTitle();
        EXPECT_NE(form.GetTitle(), wxS("Libro di prova Pagina 1 di ") +
                                       wxString::Format("%d", pagination::totalPages(form.pages.totalBookSize, form.pageHeight())));

        // A bookmark made here points to this chapter, at the target.
        gui::menuCommand(form, wxS("Segnalibri"), wxS("Aggiungi segnalibro"));
        const bookmarks::TbkmRecordList& marks = windows_->bookmarkForm->bkmRecordList;
        ASSERT_EQ(marks.Count(), 1);
        EXPECT_EQ(marks.Get(0).spIndex, 2);
        EXPECT_EQ(std::to_string(marks.Get(0).offset), script(form, "String(document.getElementById('bersaglio').offsetTop)"));
    });
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text, wxS("Segnalibro inserito"));
    readingposition::ReadingPosition saved;
    ASSERT_TRUE(readingposition::readReadingPosition(bookFolder().string(), 3, saved));
    EXPECT_EQ(saved.spine, 2);
}

// F6 after a link counts from the chapter the link led to; a document
// outside the spine is shown without a page of its own, and F7 counts from
// the chapter it was reached from; a file the book lacks gets the reader's
// own page; the web is only opened in the browser, when the reader says so.
TEST_F(Links, OtherChaptersDocumentsOutsideTheSpineMissingFilesAndTheWeb) {
    installLinkedBook();
    gui::AnswerMessages messages;
    std::vector<std::string> opened;
    gui::ScopedOverride browser(openInBrowser, std::function<bool(const std::string&)>([&](const std::string& url) {
                                    opened.push_back(url);
                                    return true;
                                }));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return landedIn(form, 0, "Capitolo 1"); }));
        ASSERT_TRUE(paginated(form));
        follow(form, "to3");
        ASSERT_TRUE(gui::waitFor([&] { return landedIn(form, 2, "Il bersaglio del collegamento."); }));
        gui::pressKey(form.EmbeddedWB1, WXK_F6);
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 2) && landedOn(form, "Capitolo 2"); }));
        EXPECT_EQ(form.place.currentSpine, 1);

        gui::pressKey(form.EmbeddedWB1, WXK_F6);
        ASSERT_TRUE(gui::waitFor([&] { return landedIn(form, 0, "Capitolo 1"); }));
        EXPECT_TRUE(gui::waitFor([&] { return form.GetTitle() == captionNow(form); }));
        const wxString caption = form.GetTitle();
        follow(form, "tonotes");
        ASSERT_TRUE(gui::waitFor([&] { return landedOn(form, "Seconda nota finale."); })) << landingText(form);
        EXPECT_EQ(form.place.currentSpine, 0);
        EXPECT_EQ(script(form, "document.title"), "Note");
        form.showPageStatus();
        EXPECT_EQ(form.GetTitle(), caption);
        gui::pressKey(form.EmbeddedWB1, WXK_F7);
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 2) && landedOn(form, "Capitolo 2"); }));
        EXPECT_EQ(form.place.currentSpine, 1);

        gui::pressKey(form.EmbeddedWB1, WXK_F6);
        ASSERT_TRUE(gui::waitFor([&] { return landedIn(form, 0, "Capitolo 1"); }));
        follow(form, "missing");
        ASSERT_TRUE(gui::waitFor([&] {
            return !form.EmbeddedWB1->Busy() && landingText(form).starts_with("Questo capitolo non si trova nel libro");
        })) << landingText(form);
        EXPECT_EQ(script(form, "document.querySelector('p').textContent"), "Questo capitolo non si trova nel libro: assente.xhtml");

        gui::pressKey(form.EmbeddedWB1, WXK_F7);
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 2) && landedOn(form, "Capitolo 2"); }));
        gui::pressKey(form.EmbeddedWB1, WXK_F6);
        ASSERT_TRUE(gui::waitFor([&] { return landedIn(form, 0, "Capitolo 1"); }));
        messages.answer = wxID_NO;
        follow(form, "web");
        ASSERT_TRUE(gui::waitFor([&] { return messages.seen.size() == 1 && landedOn(form, "Sito dell'autrice"); }))
            << landingText(form);
        messages.answer = wxID_YES;
        follow(form, "web");
        ASSERT_TRUE(gui::waitFor([&] { return messages.seen.size() == 2 && landedOn(form, "Sito dell'autrice"); }));
        EXPECT_EQ(form.place.currentSpine, 0);
        EXPECT_EQ(heading(form), "Capitolo 1");
    });
    ASSERT_EQ(messages.seen.size(), 2u);
    EXPECT_EQ(messages.seen[0].text, wxS("Aprire nel browser il collegamento esterno https://example.org/pagina?"));
    EXPECT_EQ(messages.seen[0].caption, wxS("Attenzione"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/pagina"}));
}

// "Torna indietro" goes back through a link, a table-of-contents jump and
// "Vai a pagina", each landing where the reader was, then says there is
// nowhere left to go back to.
TEST_F(Links, TornaIndietroGoesBackThroughEveryKindOfJump) {
    installLinkedBook();
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return landedIn(form, 0, "Capitolo 1"); }));
        ASSERT_TRUE(paginated(form));
        TpageForm* dialog = windows_->pageForm;
        inWindow(form, *dialog, wxS("Cerca"), wxS("Vai a pagina"), nullptr, [&] {
            dialog->Edit1->ChangeValue(wxS("2"));
            gui::click(dialog->Button1);
        });
        ASSERT_TRUE(gui::waitFor([&] { return !form.EmbeddedWB1->Busy() && !landingText(form).empty(); }));
        const std::string onPage2 = landingText(form);
        EXPECT_FALSE(onPage2.empty());
        EXPECT_NE(onPage2, "Capitolo 1");

        gui::pressKey(form.EmbeddedWB1, WXK_F4);
        ASSERT_TRUE(gui::waitFor([&] { return gui::hasFocus(form.TreeView1); }));
        auto* model = static_cast<IndexTreeModel*>(form.TreeView1->GetModel());
        form.TreeView1->Select(model->allItems()[3]);
        gui::pressKey(form.TreeView1, WXK_RETURN);
        ASSERT_TRUE(gui::waitFor([&] { return landedIn(form, 2, "Capitolo 3"); }));
        follow(form, "to2");
        ASSERT_TRUE(gui::waitFor([&] { return landedIn(form, 1, "Paragrafo 3 del capitolo 2."); }));

        gui::pressKey(form.EmbeddedWB1, WXK_LEFT, wxMOD_ALT);
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 3) && landedIn(form, 2, "Al secondo"); }))
            << landingText(form);
        gui::pressKey(form.EmbeddedWB1, WXK_LEFT, wxMOD_ALT);
        ASSERT_TRUE(gui::waitFor([&] { return landedIn(form, 0, onPage2); })) << landingText(form);
        gui::pressKey(form.EmbeddedWB1, WXK_LEFT, wxMOD_ALT);
        ASSERT_TRUE(gui::waitFor([&] { return landedIn(form, 0, "Capitolo 1"); })) << landingText(form);
        EXPECT_TRUE(messages.seen.empty());
        gui::pressKey(form.EmbeddedWB1, WXK_LEFT, wxMOD_ALT);
        ASSERT_TRUE(gui::waitFor([&] { return messages.seen.size() == 1 && landedIn(form, 0, "Capitolo 1"); }));
    });
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text, wxS("Nessuna posizione precedente."));
    EXPECT_EQ(messages.seen[0].caption, wxS("Attenzione"));
    EXPECT_EQ(messages.seen[0].icon, wxICON_INFORMATION);
}
