#include <map>

#include <wx/menu.h>

#include "readingwindow.h"

namespace {

class ReadingKeys : public gui::ReadingWindowTest {};

}  // namespace

// Keys typed while the document has the focus reach the reading window's
// commands once each, and Ctrl+Shift+F is not taken for Ctrl+F.
TEST_F(ReadingKeys, ShortcutsTypedInTheDocumentRunTheirOwnCommandOnce) {
    installBook(fixture::sampleBook(1));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); }));
        ASSERT_TRUE(gui::waitFor([&] { return pageHasFocus(form); }));
        wxMenuBar* bar = form.GetMenuBar();
        const int inChapter = bar->FindMenuItem(wxS("Cerca"), wxS("Trova nel capitolo"));
        const int inBook = bar->FindMenuItem(wxS("Cerca"), wxS("Trova nel libro"));
        const int toPage = bar->FindMenuItem(wxS("Cerca"), wxS("Vai a pagina"));
        ASSERT_NE(inChapter, wxNOT_FOUND);
        std::map<int, int> runs;
        auto count = [&](wxCommandEvent& e) { ++runs[e.GetId()]; };
        for (const int id : {inChapter, inBook, toPage}) form.Bind(wxEVT_MENU, count, id);

        gui::pressKey(form.EmbeddedWB1, 'F', wxMOD_CONTROL | wxMOD_SHIFT);
        EXPECT_TRUE(gui::waitFor([&] { return runs[inBook] == 1; }));
        EXPECT_EQ(runs[inChapter], 0);
        gui::pressKey(form.EmbeddedWB1, 'F', wxMOD_CONTROL);
        EXPECT_TRUE(gui::waitFor([&] { return runs[inChapter] == 1; }));
        gui::pressKey(form.EmbeddedWB1, 'P', wxMOD_CONTROL);
        EXPECT_TRUE(gui::waitFor([&] { return runs[toPage] == 1; }));
        gui::processPending();
        EXPECT_EQ(runs[inBook], 1);
        EXPECT_EQ(runs[inChapter], 1);
        EXPECT_EQ(runs[toPage], 1);
        for (const int id : {inChapter, inBook, toPage}) form.Unbind(wxEVT_MENU, count, id);
    });
}

// Down onto lines that begin with a link, hold one in the middle, or are
// one: the caret is on that line and the focus stays on the document,
// whose links are text for the screen reader until Tab goes to one, so that
// the screen reader reads the line and not the link alone. Tab then makes
// the link a link again with its role, and gives it the focus.
TEST_F(ReadingKeys, DownOntoALineWithALinkLeavesTheFocusOnTheDocumentAndTheCaretOnTheLine) {
    fixture::Book book = fixture::sampleBook(1);
    book.chapters[0].body =
        "<h1 id=\"inizio\">Capitolo 1</h1>\n"
        "<p id=\"first\"><a href=\"#fine\">Riga 20.</a> Cfr. Ezechiele 2:1.</p>\n"
        "<p id=\"small\"><a href=\"#fine\"><small>1</small></a> Paragrafo uno.</p>\n"
        "<p id=\"middle\">Un collegamento <a href=\"#fine\">nel mezzo</a> della riga.</p>\n"
        "<p id=\"only\"><a href=\"#fine\">Solo un collegamento</a></p>\n"
        "<p id=\"ref\">Il capo<a xmlns:epub=\"http://www.idpf.org/2007/ops\" epub:type=\"noteref\" "
        "role=\"doc-noteref\" href=\"#fine\">1</a> parlò.</p>\n"
        "<p id=\"fine\">Fine.</p>\n";
    installBook(book);
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 1"); })) << landingText(form);
        // The line of the caret, what has the focus, and the links that are
        // links for the screen reader (an href or a role).
        const std::string where =
            "var s = getSelection(), p = s.anchorNode && s.anchorNode.parentElement.closest('p');"
            " (p ? p.id : '') + '|' + document.activeElement.localName + '|' +"
            " document.querySelectorAll('a[href], a[role]').length";
        for (const std::string line : {"first", "small", "middle", "only", "ref"}) {
            gui::pressKey(form.EmbeddedWB1, WXK_DOWN);
            EXPECT_TRUE(gui::waitFor([&] { return script(form, where) == line + "|body|0"; }))
                << line << ": " << script(form, where);
            EXPECT_TRUE(pageHasFocus(form)) << line;
        }
        const std::string focused = "var a = document.activeElement; a.localName + '|' + a.getAttribute('href') +"
                                    " '|' + a.getAttribute('role') + '|' + a.textContent";
        gui::pressKey(form.EmbeddedWB1, WXK_TAB);
        EXPECT_TRUE(gui::waitFor([&] { return script(form, focused) == "a|#fine|doc-noteref|1"; }))
            << script(form, focused) << " " << script(form, where);
        gui::pressKey(form.EmbeddedWB1, WXK_TAB, wxMOD_SHIFT);
        EXPECT_TRUE(gui::waitFor([&] { return script(form, focused) == "a|#fine|null|Solo un collegamento"; }))
            << script(form, focused) << " " << script(form, where);
        // Left, the link is text again.
        gui::pressKey(form.EmbeddedWB1, WXK_DOWN);
        EXPECT_TRUE(gui::waitFor([&] { return script(form, where) == "ref|body|0"; })) << script(form, where);
    });
}
