// Find in the chapter shown: the highlight anchors, "Cerca ancora" with its
// question, "Cancella ricerca", and where the reader is after each.
#include <string>

#include <wx/menu.h>
#include <wx/textctrl.h>

#include "answermessages.h"
#include "readingwindow.h"
#include "viewer/findtextform_ui.h"

namespace {

constexpr const char* kStyle = "color: #800000; text-decoration: none; background: #80FF80";

class Find : public gui::ReadingWindowTest {
protected:
    static fixture::Book houses() {
        fixture::Book book = fixture::sampleBook(2);
        book.chapters[0].body +=
            "<p id=\"prima\">La Casa bianca.</p>\n"
            "<p>Una CASA grande, un ca<i>sa</i>le e la fine.</p>\n";
        return book;
    }
    static bool enabled(TShowBookForm& form, const wxString& item) {
        return form.GetMenuBar()->IsEnabled(form.GetMenuBar()->FindMenuItem(wxS("Cerca"), item));
    }
    // "Trova nel capitolo" for text, answered with Trova, or cancelled. The
    // chapter is loaded again before the dialog opens: the answer waits for
    // the dialog to be shown.
    void find(TShowBookForm& form, const wxString& text, bool confirm = true) {
        TFindText1& dialog = *windows_->FindText1;
        bool focused = false;
        auto onShow = [&](wxShowEvent& event) {
            event.Skip();
            if (!event.IsShown()) return;
            dialog.CallAfter([&] {
                focused = gui::waitFor([&] { return gui::hasFocus(dialog.Edit1); });
                dialog.Edit1->ChangeValue(text);
                dialog.EndModal(confirm ? wxID_OK : wxID_CANCEL);
            });
        };
        dialog.Bind(wxEVT_SHOW, onShow);
        gui::menuCommand(form, wxS("Cerca"), wxS("Trova nel capitolo"));
        dialog.Unbind(wxEVT_SHOW, onShow);
        EXPECT_TRUE(focused);
        // What the window manager does when the dialog closes.
        form.Raise();
    }
    // Its style, its destination (kept aside while it has not the focus,
    // as every link's) and its text.
    static std::string anchor(TShowBookForm& form, int n) {
        return script(form, "var a = document.getElementById('hitlink" + std::to_string(n) +
                                "'); a ? a.getAttribute('style') + '|' + a.getAttribute('data-ravelund-href') + '|' +"
                                " a.textContent : ''");
    }
};

}  // namespace

TEST_F(Find, EveryMatchHighlightedInOrderAndTheFirstLandedOn) {
    installBook(houses());
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1) && pageHasFocus(form); }));
        EXPECT_FALSE(enabled(form, wxS("Cerca ancora")));
        find(form, wxS("casa"));
        EXPECT_EQ(form.itemfind, 3);
        EXPECT_EQ(anchor(form, 1), std::string(kStyle) + "|#local|Casa");
        EXPECT_EQ(anchor(form, 2), std::string(kStyle) + "|#local|CASA");
        // Across the italics: the match keeps its own markup.
        EXPECT_EQ(anchor(form, 3), std::string(kStyle) + "|#local|casa");
        EXPECT_EQ(script(form, "document.querySelector('#hitlink3 > i').textContent"), "sa");
        EXPECT_EQ(anchor(form, 4), "");
        EXPECT_TRUE(gui::waitFor([&] { return pageHasFocus(form); }));
        EXPECT_EQ(landedMatch(form), "hitlink1");
        // Spoken as the whole line that holds it.
        EXPECT_EQ(script(form, "document.activeElement.getAttribute('aria-label')"), "La Casa bianca.");
        EXPECT_TRUE(enabled(form, wxS("Cerca ancora")));
        EXPECT_TRUE(enabled(form, wxS("Cancella ricerca")));
        EXPECT_TRUE(messages.seen.empty());

        // Found again from a fresh chapter: numbered from 1, nothing nested.
        find(form, wxS("bianca"));
        EXPECT_EQ(form.itemfind, 1);
        EXPECT_EQ(script(form, "String(document.querySelectorAll('a[id^=hitlink] a').length)"), "0");
        EXPECT_EQ(anchor(form, 1), std::string(kStyle) + "|#local|bianca");
        EXPECT_EQ(anchor(form, 2), "");
    });
}

TEST_F(Find, CercaAncoraGoesThroughTheMatchesAndAsksAtTheEnd) {
    installBook(houses());
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1) && pageHasFocus(form); }));
        find(form, wxS("casa"));
        gui::menuCommand(form, wxS("Cerca"), wxS("Cerca ancora"));
        EXPECT_EQ(landedMatch(form), "hitlink2");
        gui::menuCommand(form, wxS("Cerca"), wxS("Cerca ancora"));
        EXPECT_EQ(landedMatch(form), "hitlink3");
        EXPECT_TRUE(messages.seen.empty());

        messages.answer = wxID_NO;
        gui::menuCommand(form, wxS("Cerca"), wxS("Cerca ancora"));
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0].text,
                  wxS("Nessun altro elemento da cercare. Vado al primo elemento da inizio pagina?"));
        EXPECT_EQ(messages.seen[0].caption, wxS("Attenzione"));
        EXPECT_EQ(landedMatch(form), "hitlink3");
        EXPECT_TRUE(gui::waitFor([&] { return pageHasFocus(form); }));
        // Still past the last one: asked again.
        messages.answer = wxID_YES;
        gui::menuCommand(form, wxS("Cerca"), wxS("Cerca ancora"));
        EXPECT_EQ(messages.seen.size(), 2u);
        EXPECT_EQ(landedMatch(form), "hitlink1");
        EXPECT_EQ(form.currentitemfind, 1);
    });
}

TEST_F(Find, CancelledNothingFoundAndClearedTheReaderStaysWhereTheCaretWas) {
    installBook(houses());
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1) && pageHasFocus(form); }));
        find(form, wxS("casa"));
        gui::menuCommand(form, wxS("Cerca"), wxS("Cerca ancora"));
        // Cancelled: the chapter is loaded again all the same, the reader
        // on the line of the caret; the menu keeps its state, and "Cerca
        // ancora" has no anchor left to go to.
        find(form, wxS("casa"), false);
        EXPECT_EQ(anchor(form, 1), "");
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Una CASA grande, un casale e la fine."); }))
            << landingText(form);
        EXPECT_TRUE(enabled(form, wxS("Cerca ancora")));
        gui::menuCommand(form, wxS("Cerca"), wxS("Cerca ancora"));
        EXPECT_EQ(landedMatch(form), "");
        EXPECT_TRUE(landedOn(form, "Una CASA grande, un casale e la fine.")) << landingText(form);
        EXPECT_TRUE(messages.seen.empty());

        find(form, wxS("nessuna parola simile"));
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0].text, wxS("Nessuna corrispondenza trovata"));
        EXPECT_EQ(messages.seen[0].caption, wxS("Attenzione"));
        EXPECT_EQ(messages.seen[0].icon, wxICON_WARNING);
        EXPECT_EQ(form.itemfind, 0);
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Una CASA grande, un casale e la fine."); }))
            << landingText(form);

        // An empty text finds nothing, and ends.
        find(form, wxString());
        EXPECT_EQ(form.itemfind, 0);
        EXPECT_EQ(messages.seen.size(), 2u);

        find(form, wxS("casa"));
        EXPECT_EQ(form.itemfind, 3);
        gui::menuCommand(form, wxS("Cerca"), wxS("Cancella ricerca"));
        EXPECT_EQ(anchor(form, 1), "");
        EXPECT_FALSE(enabled(form, wxS("Cerca ancora")));
        EXPECT_FALSE(enabled(form, wxS("Cancella ricerca")));
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "La Casa bianca."); })) << landingText(form);
    });
}
