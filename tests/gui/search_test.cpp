// Searching the whole book: the hits listed with their snippet and page, the
// hit followed to its own highlight anchor in its chapter, a search that
// waits for the pages, and the rows cleared.
#include <filesystem>
#include <functional>
#include <string>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "answermessages.h"
#include "platform/listrows_ui.h"
#include "platform/wxtext.h"
#include "readingwindow.h"
#include "search/searchinbookform_ui.h"

namespace {

class Search : public gui::ReadingWindowTest {
protected:
    // Each match is followed by its number in the book, so that the anchor
    // focused can be told from the others.
    static fixture::Book houses() {
        fixture::Book book = fixture::sampleBook(3);
        book.chapters[0].body +=
            "<p>La Casa1 bianca.</p>\n"
            "<p>Una CASA2 grande, un ca<i>sa</i>3le.</p>\n";
        book.chapters[2].body +=
            "<p>La casa4 della citt\xC3\xA0.</p>\n"
            "<p>Nella CITT\xC3\x80 vecchia, la casa5.</p>\n";
        return book;
    }
    static bool ready(TShowBookForm& form) {
        return gui::waitFor([&] { return form.paginated() && pageHasFocus(form); }, std::chrono::seconds(40));
    }
    // Runs "Trova nel libro"; act runs inside the search window once it is on
    // screen with the focus in its field, and must close it.
    void inSearch(TShowBookForm& form, const std::function<void(TSearchInBookForm&)>& act) {
        TSearchInBookForm& search = *windows_->SearchInBookForm;
        inWindow(form, search, wxS("Cerca"), wxS("Trova nel libro"), search.Edit1, [&] { act(search); });
    }
    static void searchFor(TSearchInBookForm& search, const wxString& text) {
        search.Edit1->ChangeValue(text);
        gui::click(search.Button1);
    }
    static std::string cell(TSearchInBookForm& search, int row, int column) {
        return toUtf8(search.ListView1->GetTextValue(static_cast<unsigned>(row), static_cast<unsigned>(column)));
    }
    static int selectedRow(TSearchInBookForm& search) {
        const wxDataViewItem item = search.ListView1->GetSelection();
        return item.IsOk() ? search.ListView1->ItemToRow(item) : -1;
    }
    // Enter on a row, as the reader presses it.
    static void follow(TSearchInBookForm& search, int row) {
        focusRow(search.ListView1, row);
        gui::pressKey(search.ListView1, WXK_RETURN);
    }
    // The highlight anchor landed on, and the text right after it.
    static std::string landedAnchor(TShowBookForm& form) {
        const std::string id = landedMatch(form);
        if (id.empty()) return "";
        return id + "|" + script(form, "var r = document.createRange(); r.setStartAfter(document.getElementById('" + id +
                                           "')); r.setEnd(document.body, document.body.childNodes.length);"
                                           " r.toString().charAt(0)");
    }
};

}  // namespace

TEST_F(Search, HitsAreListedWithTheirPageAndFollowedToTheirOwnAnchor) {
    installBook(houses());
    gui::AnswerMessages messages;
    // The page of a hit is the page of its paragraph as the chapter is shown.
    const auto pageOf = [](TShowBookForm& form, int anchor) {
        const int top = std::stoi(script(form, "String(document.getElementById('hitlink" + std::to_string(anchor) +
                                                   "').parentNode.offsetTop)"));
        const int start = form.pages.MyChapterList.Get(form.place.currentSpine).startSize;
        return "Pagina " + std::to_string(pagination::currentPage(start, top, form.pageHeight()));
    };
    std::vector<std::string> pages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        inSearch(form, [&](TSearchInBookForm& search) {
            searchFor(search, wxS("casa"));
            ASSERT_EQ(search.ListView1->GetItemCount(), 5u);
            EXPECT_EQ(search.ListView1->GetColumn(0)->GetTitle(), wxS("Titolo"));
            EXPECT_EQ(search.ListView1->GetColumn(1)->GetTitle(), wxS("Pagina"));
            EXPECT_EQ(cell(search, 0, 0), "... La Casa1 bianca. ...");
            EXPECT_EQ(cell(search, 2, 0), "... Una CASA2 grande, un casa3le. ...");
            EXPECT_EQ(cell(search, 4, 0), "... Nella CITT\xC3\x80 vecchia, la casa5. ...");
            for (int i = 0; i < 5; ++i) pages.push_back(cell(search, i, 1));
            const std::vector<int> expected = {1, 2, 3, 1, 2};
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(search.MySearchList.Get(i).counterLk, expected[static_cast<size_t>(i)]) << i;
                EXPECT_EQ(search.MySearchList.Get(i).Value, "casa");
            }
            // The first hit is the reader's: selected, in the focused list.
            EXPECT_EQ(selectedRow(search), 0);
            EXPECT_TRUE(gui::hasFocus(search.ListView1));
            follow(search, 2);
        });
        // Its chapter with every match marked, the reader landed on the
        // hit's own anchor and hearing its line.
        ASSERT_TRUE(gui::waitFor([&] { return landedAnchor(form) == "hitlink3|3" && pageHasFocus(form); }))
            << landedAnchor(form);
        EXPECT_EQ(form.itemfind, 3);
        EXPECT_EQ(pageOf(form, 3), pages[2]);
        EXPECT_EQ(script(form, "document.activeElement.getAttribute('aria-label')"), "Una CASA2 grande, un casa3le.");
        EXPECT_FALSE(form.GetMenuBar()->IsEnabled(form.GetMenuBar()->FindMenuItem(wxS("Cerca"), wxS("Cerca ancora"))));

        // The rows stay for the next showing; a hit in another chapter.
        inSearch(form, [&](TSearchInBookForm& search) {
            EXPECT_EQ(search.Edit1->GetValue(), wxS("casa"));
            EXPECT_EQ(search.ListView1->GetItemCount(), 5u);
            follow(search, 4);
        });
        ASSERT_TRUE(gui::waitFor([&] { return landedAnchor(form) == "hitlink2|5" && form.place.currentSpine == 2; }))
            << landedAnchor(form);
        EXPECT_EQ(pageOf(form, 2), pages[4]);
        EXPECT_NE(pages[4], pages[2]);

        // Case folded beyond A to Z, and Enter in the field searches.
        inSearch(form, [&](TSearchInBookForm& search) {
            search.Edit1->ChangeValue(wxString::FromUTF8("citt\xC3\xA0"));
            gui::pressKey(search.Edit1, WXK_RETURN);
            ASSERT_TRUE(gui::waitFor([&] { return search.ListView1->GetItemCount() == 2u; }));
            follow(search, 1);
        });
        ASSERT_TRUE(gui::waitFor([&] { return landedAnchor(form) == "hitlink2| "; })) << landedAnchor(form);
        EXPECT_EQ(script(form, "document.getElementById('hitlink2').textContent"), "CITT\xC3\x80");
        EXPECT_TRUE(messages.seen.empty());
    });
}

TEST_F(Search, ASearchWaitsForThePagesAndTheRowsGoWithANewBook) {
    installBook(houses());
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        inSearch(form, [&](TSearchInBookForm& search) {
            searchFor(search, wxString());
            ASSERT_EQ(messages.seen.size(), 1u);
            EXPECT_EQ(messages.seen[0].text, wxS("Scrivi il testo da cercare."));
            EXPECT_EQ(search.ListView1->GetItemCount(), 0u);

            searchFor(search, wxS("cane"));
            ASSERT_EQ(messages.seen.size(), 2u);
            EXPECT_EQ(messages.seen[1].text, wxS("Nessuna corrispondenza trovata"));
            EXPECT_TRUE(gui::hasFocus(search.Edit1));

            // The pages counted anew (after a resize, say, at a size the
            // book's file of pages does not hold): the search tells so, and
            // lists its hits when they are counted.
            std::filesystem::remove(bookFolder() / "pages.bin");
            form.startPaginating();
            ASSERT_FALSE(form.paginated());
            searchFor(search, wxS("casa"));
            ASSERT_EQ(messages.seen.size(), 3u);
            EXPECT_EQ(messages.seen[2].text,
                      wxString::FromUTF8("Le pagine del libro sono ancora in conteggio: la ricerca sar\xC3\xA0 fatta "
                                         "appena saranno contate."));
            EXPECT_EQ(search.ListView1->GetItemCount(), 0u);
            ASSERT_TRUE(gui::waitFor([&] { return search.ListView1->GetItemCount() == 5u; }, std::chrono::seconds(40)));
            EXPECT_EQ(selectedRow(search), 0);
            EXPECT_TRUE(gui::hasFocus(search.ListView1));

            gui::click(search.Button2);  // "Cancella ricerca"
            EXPECT_EQ(search.ListView1->GetItemCount(), 0u);
            // Enter in the empty list leaves the window open.
            gui::pressKey(search.ListView1, WXK_RETURN);
            EXPECT_TRUE(search.IsShown());
            gui::click(search.Button3);  // "Chiudi"
        });
        EXPECT_TRUE(gui::waitFor([&] { return pageHasFocus(form); }));
        EXPECT_EQ(form.itemfind, 0);
    });
    // Opening a book clears the rows; the text stays.
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        inSearch(form, [&](TSearchInBookForm& search) {
            searchFor(search, wxS("casa"));
            EXPECT_EQ(search.ListView1->GetItemCount(), 5u);
            gui::click(search.Button3);
        });
    });
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        inSearch(form, [&](TSearchInBookForm& search) {
            EXPECT_EQ(search.ListView1->GetItemCount(), 0u);
            EXPECT_EQ(search.Edit1->GetValue(), wxS("casa"));
            search.EndModal(wxID_CANCEL);
        });
    });
}
