/*
 * GUI tests of the reading window: each test installs a fixture book in the library, opens it with
 * read(), presses keys in the embedded document or the index tree, and checks the result through
 * scripts run in the page, through focus and visibility, and through files written to the book
 * folder. Loading and landing happen asynchronously, so every check after a key press polls with
 * waitFor rather than testing once. F4 moves from the document to the tree, F5 moves from the tree
 * back to the document, and F6 and F7 step to the previous and next chapter. The reading position
 * saved when one read() closes the book is what the next read() opens on.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/dataview.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "books.h"
#include "harness.h"
#include "readingwindow.h"
#include "platform/fileio.h"
#include "platform/textconv.h"
#include "shell/catalogue.h"
#include "shell/mainform_ui.h"
#include "shell/program_ui.h"
#include "shell/showcommandform_ui.h"
#include "viewer/htmlview_ui.h"
#include "viewer/indextree_ui.h"
#include "viewer/readingposition.h"
#include "viewer/showbookform_ui.h"

namespace fs = std::filesystem;

namespace {
using ReadingWindow = gui::ReadingWindowTest;
}  // namespace

// With only the library shown, the view has no engine: webKitView is null, verticalScrollPosition
// answers -1, and landOnFirstText fails at once instead of waiting on a page.
TEST_F(ReadingWindow, TheWebEngineRunsOnlyWhileABookIsOpen) {
    installBook(longBook(3));
    ProgramWindows& program = startProgram();
    viewer::HtmlView& view = *program.ShowBookForm->EmbeddedWB1;
    // The library shown: no engine, and the view answers at once.
    EXPECT_EQ(view.webKitView(), nullptr);
    EXPECT_EQ(view.verticalScrollPosition(), -1);
    EXPECT_FALSE(view.landOnFirstText());
    // (The engines of earlier tests take a moment to end.)
    EXPECT_TRUE(gui::waitFor([] { return gui::descendantProcesses().empty(); }));
    read([&](TShowBookForm& form) {
        // Forty seconds, because the first pagination of a run also starts the measuring process.
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1) && pageHasFocus(form) && form.paginated(); },
                                 std::chrono::seconds(40)));
        EXPECT_NE(view.webKitView(), nullptr);
        EXPECT_FALSE(gui::descendantProcesses().empty());
    });
    // Back in the library: the engine and the measuring process have ended.
    EXPECT_EQ(view.webKitView(), nullptr);
    // The process count is printed on failure, so a leftover engine shows how many children
    // survived.
    EXPECT_TRUE(gui::waitFor([] { return gui::descendantProcesses().empty(); })) << gui::descendantProcesses().size();
    // And a book opens again as before, where it was left.
    read([&](TShowBookForm& form) {
        EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 1) && pageHasFocus(form); }));
    });
}

// The first opening rewrites each chapter file on disk with a charset meta and a link to the style
// sheet, and it leaves charset.ok and a copy of ravelund.css beside the package. A second opening
// must leave those files exactly as they were.
TEST_F(ReadingWindow, FirstOpeningPreparesEveryChapterOnceAndPutsTheFocusInTheDocument) {
    installBook(fixture::sampleBook(2));
    std::string prepared;
    read([&](TShowBookForm& form) {
        EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); }));
        // The reader lands on the chapter's first text, which is spoken.
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 1"); })) << landingText(form);
        EXPECT_EQ(form.GetTitle(), wxS("Libro di prova"));
        EXPECT_FALSE(form.TreeView1->IsShown());
        EXPECT_FALSE(windows_->MainForm->IsShown());
        // The style sheet reaches the document.
        EXPECT_EQ(script(form, "getComputedStyle(document.body).backgroundColor"), "rgb(255, 255, 255)");
    });
    // This is read after the first read() has closed the book, so it is the file as prepared.
    prepared = fileio::readWholeFile(packageFolder() / "Text" / "cap2.xhtml");
    EXPECT_NE(prepared.find("<head><meta charset=\"utf-8\" />\r\n<title>"), std::string::npos);
    EXPECT_NE(prepared.find("ravelund.css\" rel=\"stylesheet\" type=\"text/css\"/></head>"), std::string::npos);
    EXPECT_TRUE(fs::exists(packageFolder() / "charset.ok"));
    EXPECT_TRUE(fs::exists(packageFolder() / "Text" / "ravelund.css"));

    // Either chapter is accepted, since only the file's bytes matter here; an equal file shows
    // that the second opening did not prepare it again.
    read([&](TShowBookForm& form) { EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 2) || showsChapter(form, 1); })); });
    EXPECT_EQ(fileio::readWholeFile(packageFolder() / "Text" / "cap2.xhtml"), prepared);
}

// Chapter 2 is made level 2, and an extra level-2 entry points into cap3.xhtml at fragment p4. The
// tree must list all five rows in spine order, with the extra entry nested under Capitolo 3, which
// is the fourth item.
TEST_F(ReadingWindow, TheTreeListsTheEntriesInOrderAndEnterLandsOnTheJumpMarker) {
    fixture::Book book = fixture::sampleBook(3);
    book.chapters[1].level = 2;
    book.chapters.push_back({"Text/cap3.xhtml", "Paragrafo quattro", "", 2, "p4", false});
    installBook(book);
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); }));
        gui::pressKey(form.EmbeddedWB1, WXK_F4);
        ASSERT_TRUE(gui::waitFor([&] { return form.TreeView1->IsShown() && gui::hasFocus(form.TreeView1); }));
        EXPECT_FALSE(form.EmbeddedWB1->IsShown());

        // allItems includes the book's title node first, so index 3 is Capitolo 3.
        auto* model = static_cast<IndexTreeModel*>(form.TreeView1->GetModel());
        std::vector<std::string> rows;
        for (const wxDataViewItem& item : model->allItems()) rows.push_back(model->textOf(item).utf8_string());
        EXPECT_EQ(rows, (std::vector<std::string>{"Libro di prova", "Capitolo 1", "Capitolo 2", "Capitolo 3",
                                                  "Paragrafo quattro"}));
        const wxDataViewItem last = model->allItems().back();
        EXPECT_EQ(model->GetParent(last), model->allItems()[3]);

        form.TreeView1->Select(last);
        gui::pressKey(form.TreeView1, WXK_RETURN);
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 3) && landedOn(form, "Paragrafo 4 del capitolo 3."); }))
            << landingText(form);
        EXPECT_FALSE(form.TreeView1->IsShown());
        // currentSpine is zero-based: the third chapter is 2.
        EXPECT_EQ(form.place.currentSpine, 2);
        // The jump marker is inserted just before the target element, so its next sibling is the
        // entry's fragment p4.
        EXPECT_EQ(script(form, "document.getElementById('hitlink').nextElementSibling.id"), "p4");

        // Back from the tree to the chapter: where the reader was.
        gui::pressKey(form.EmbeddedWB1, WXK_F4);
        ASSERT_TRUE(gui::waitFor([&] { return gui::hasFocus(form.TreeView1); }));
        gui::pressKey(form.TreeView1, WXK_F5);
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Paragrafo 4 del capitolo 3."); })) << landingText(form);
        EXPECT_FALSE(form.TreeView1->IsShown());

        // Enter on the title node opens the first entry; the old marker goes.
        gui::pressKey(form.EmbeddedWB1, WXK_F4);
        ASSERT_TRUE(gui::waitFor([&] { return gui::hasFocus(form.TreeView1); }));
        form.TreeView1->Select(model->allItems().front());
        gui::pressKey(form.TreeView1, WXK_RETURN);
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1) && landedOn(form, "Capitolo 1"); }));
        // Only one hitlink exists after the new landing, so the marker from the earlier jump was
        // removed rather than duplicated.
        EXPECT_EQ(script(form, "String(document.querySelectorAll('#hitlink').length)"), "1");
    });
}

// F6 on the first chapter and F7 on the last start no load: Busy stays false and currentSpine is
// unchanged, 0 and 1 for this two-chapter book.
TEST_F(ReadingWindow, PreviousAndNextChapterStopAtTheEnds) {
    installBook(fixture::sampleBook(2));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); }));
        gui::pressKey(form.EmbeddedWB1, WXK_F6);
        gui::processPending();
        EXPECT_EQ(form.place.currentSpine, 0);
        EXPECT_FALSE(form.EmbeddedWB1->Busy());
        gui::pressKey(form.EmbeddedWB1, WXK_F7);
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 2); }));
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 2"); })) << landingText(form);
        gui::pressKey(form.EmbeddedWB1, WXK_F7);
        gui::processPending();
        EXPECT_EQ(form.place.currentSpine, 1);
        EXPECT_TRUE(showsChapter(form, 2));
        gui::pressKey(form.EmbeddedWB1, WXK_F6);
        EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 1) && landedOn(form, "Capitolo 1"); }));
    });
}

// F7 pressed in the tree loads the next chapter but keeps the tree shown and focused; only F5
// moves to the document, where the landing is spoken.
TEST_F(ReadingWindow, TheNextChapterLoadedFromTheTreeLeavesTheFocusInTheTreeAndLibroLandsInIt) {
    installBook(fixture::sampleBook(2));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 1"); }));
        gui::pressKey(form.EmbeddedWB1, WXK_F4);
        ASSERT_TRUE(gui::waitFor([&] { return gui::hasFocus(form.TreeView1); }));
        gui::pressKey(form.TreeView1, WXK_F7);
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 2); }));
        gui::processPending();
        EXPECT_TRUE(form.TreeView1->IsShown());
        EXPECT_TRUE(gui::hasFocus(form.TreeView1));
        gui::pressKey(form.TreeView1, WXK_F5);
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 2"); })) << landingText(form);
    });
}

// Two hundred lines per chapter make the third chapter tall enough to scroll to 1500 pixels.
TEST_F(ReadingWindow, ClosingAndReopeningLandsAtTheSameChapterAndOffset) {
    installBook(longBook(3, 200));
    int offset = 0;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); }));
        gui::pressKey(form.EmbeddedWB1, WXK_F7);
        gui::pressKey(form.EmbeddedWB1, WXK_F7);
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 3); }));
        // The reader scrolls away from the caret (with the mouse, say):
        // the page is where reading goes on.
        script(form, "scrollTo(0, 1500)");
        ASSERT_TRUE(gui::waitFor([&] { return form.EmbeddedWB1->verticalScrollPosition() == 1500; }));
        offset = form.EmbeddedWB1->verticalScrollPosition();
    });
    // The position saved on close holds the zero-based spine, 2 here, and the scroll offset
    // reached by scrolling, not by moving the caret.
    readingposition::ReadingPosition saved;
    ASSERT_TRUE(readingposition::readReadingPosition(bookFolder().string(), 3, saved));
    EXPECT_EQ(saved.spine, 2);
    EXPECT_EQ(saved.offset, offset);

    std::string line, caretLine;
    read([&](TShowBookForm& form) {
        // On reopening, the landing text must be non-empty before it is read, so that line holds
        // the marker's label and not the empty answer.
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 3) && pageHasFocus(form) && !landingText(form).empty(); }));
        EXPECT_TRUE(gui::waitFor([&] { return form.EmbeddedWB1->verticalScrollPosition() == offset; }));
        EXPECT_EQ(form.place.currentSpine, 2);
        line = landingText(form);
        // The marker's label is the text of the element it precedes, here the line at the restored
        // offset.
        EXPECT_EQ(line, script(form, "document.getElementById('hitlink').nextElementSibling.textContent"));
        // Reading on with the caret, three lines down: that is the place.
        for (int i = 0; i < 3; ++i) gui::pressKey(form.EmbeddedWB1, WXK_DOWN);
        // The wait's result is ignored: after at most two seconds caretLine is taken anyway, and
        // if the caret never left the line, the EXPECT_NE below fails.
        gui::waitFor([&] { return !script(form, "getSelection().anchorNode.parentNode.textContent").starts_with(line); },
                     std::chrono::seconds(2));
        caretLine = script(form, "getSelection().anchorNode.parentNode.textContent");
    });
    EXPECT_TRUE(line.starts_with("Riga ")) << line;
    EXPECT_NE(caretLine, line);
    // The caret moved after the scroll, so this time the caret line and not the scroll offset
    // decides where the book reopens.
    read([&](TShowBookForm& form) {
        EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 3) && landedOn(form, caretLine); }))
            << landingText(form) << " / " << caretLine;
    });
}

// Spine 100 lies outside a two-chapter spine, so the opening falls back to the first entry, spine
// 0.
TEST_F(ReadingWindow, AReadingPositionOutsideTheSpineOpensTheFirstEntry) {
    installBook(fixture::sampleBook(2));
    readingposition::writeReadingPosition(bookFolder().string(), {100, 7});
    read([&](TShowBookForm& form) {
        EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); }));
        EXPECT_EQ(form.place.currentSpine, 0);
    });
}

// A book with only a navigation document has no toc.ncx, yet the tree is built from the navigation
// document with the same rows and nesting: Capitolo 2 under Capitolo 1 and Paragrafo quattro under
// Capitolo 3. The first entry has fragment p2, and the book still opens on chapter 1.
TEST_F(ReadingWindow, AnEpub3BookWithOnlyANavigationDocumentOpensOnItsFirstEntry) {
    fixture::Book book = fixture::sampleBook(3);
    book.navigationOnly = true;
    book.chapters[1].level = 2;
    book.chapters.push_back({"Text/cap3.xhtml", "Paragrafo quattro", "", 2, "p4", false});
    book.chapters[0].fragment = "p2";
    installBook(book);
    ASSERT_FALSE(fs::exists(packageFolder() / "toc.ncx"));
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); }));
        EXPECT_TRUE(gui::waitFor([&] { return pageHasFocus(form); }));
        auto* model = static_cast<IndexTreeModel*>(form.TreeView1->GetModel());
        std::vector<std::string> rows;
        for (const wxDataViewItem& item : model->allItems()) rows.push_back(model->textOf(item).utf8_string());
        EXPECT_EQ(rows, (std::vector<std::string>{"Libro di prova", "Capitolo 1", "Capitolo 2", "Capitolo 3",
                                                  "Paragrafo quattro"}));
        EXPECT_EQ(model->GetParent(model->allItems()[2]), model->allItems()[1]);
        EXPECT_EQ(model->GetParent(model->allItems()[4]), model->allItems()[3]);
    });
}

TEST_F(ReadingWindow, CommandHelpShowsBookcmdFromTheProgramFolder) {
    installBook(fixture::sampleBook(1));
    // The file uses CRLF line ends and ends with one; the memo must show the lines joined by LF
    // with no trailing line end.
    std::ofstream(programFolder() / "bookcmd.txt") << "F4 Indice\r\nF5 Libro\r\n";
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); }));
        TShowCommandForm* help = windows_->ShowCommandForm;
        bool shown = false;
        // The check is queued before the menu command runs, because the help window's modal loop
        // keeps SafelyProcessEvent from returning until the window closes. The queued lambda runs
        // inside that loop and must press Escape, or the test hangs. A failed ASSERT there leaves
        // only the lambda.
        help->CallAfter([&] {
            ASSERT_TRUE(gui::waitFor([&] { return help->IsShownOnScreen(); }));
            shown = true;
            EXPECT_EQ(help->Memo1->GetValue(), wxS("F4 Indice\nF5 Libro"));
            EXPECT_TRUE(gui::waitFor([&] { return gui::hasFocus(help->Memo1); }));
            gui::pressKey(help->Memo1, WXK_ESCAPE);
        });
        const int id = form.GetMenuBar()->FindMenuItem(wxS("?"), wxS("Aiuto comandi"));
        ASSERT_NE(id, wxNOT_FOUND);
        wxCommandEvent event(wxEVT_MENU, id);
        // When this returns, the help window has been shown and closed, so shown is already set.
        form.GetEventHandler()->SafelyProcessEvent(event);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(help->IsShown());
        // Back in the chapter where the reader was, spoken again (the
        // window manager, which the tests lack, would activate the window).
        form.Raise();
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Capitolo 1"); })) << landingText(form);
    });
}
