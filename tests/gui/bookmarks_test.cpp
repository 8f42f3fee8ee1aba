// Bookmarks of the open book, their window and file, and the font size
// commands that erase them.
#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "answermessages.h"
#include "platform/fileio.h"
#include "readingwindow.h"
#include "search/bookmarkform_ui.h"
#include "search/bookmarks.h"
#include "search/modifytextform_ui.h"
#include "shell/program_ui.h"
#include "viewer/appearanceform_ui.h"
#include "viewer/pagination.h"
#include "viewer/stylesheet.h"

namespace fs = std::filesystem;

namespace {

// Fixture whose helpers drive the reading window's "Segnalibri" menu and locate the bookmark file
// that the tests read back or overwrite.
class Bookmarks : public gui::ReadingWindowTest {
protected:
    // Lands on a page of the first chapter and adds a bookmark there.
    static void bookmarkPage(TShowBookForm& form, int page) {
        // Pages count from 1, so page 7 lands at offset 6 × pageHeight(), which is the top of that
        // page.
        ASSERT_TRUE(form.EmbeddedWB1->landAtOffset((page - 1) * form.pageHeight()));
        gui::menuCommand(form, wxS("Segnalibri"), wxS("Aggiungi segnalibro"));
    }
    // Runs "Apri segnalibri"; act runs inside the window's modal loop.
    void inBookmarks(TShowBookForm& form, const std::function<void(TbookmarkForm&)>& act) {
        // The same bookmark window object serves every opening; its list is what the tests inspect
        // after the modal loop ends.
        TbookmarkForm& marks = *windows_->bookmarkForm;
        inWindow(form, marks, wxS("Segnalibri"), wxS("Apri segnalibri"), marks.ListView1, [&] { act(marks); });
    }
    // The bookmark file sits in the book's package folder, next to the chapters and style sheet.
    fs::path bookmarkFile() const { return packageFolder() / "bkmfile.bin"; }
};

}  // namespace

TEST_F(Bookmarks, AddedOnTheirPagesListedByPageFollowedAndStored) {
    installBook(longBook(3));
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        // The pages are added out of order (7, 2, 5), but the window later lists them sorted by
        // page.
        for (const int page : {7, 2, 5}) bookmarkPage(form, page);
        // Each added bookmark shows its own information message, so three adds give three
        // messages.
        ASSERT_EQ(messages.seen.size(), 3u);
        EXPECT_EQ(messages.seen[0].text, wxS("Segnalibro inserito"));
        EXPECT_EQ(messages.seen[0].caption, wxS("Informazione"));
        EXPECT_EQ(messages.seen[0].icon, wxICON_INFORMATION);

        inBookmarks(form, [&](TbookmarkForm& marks) {
            EXPECT_EQ(marks.GetTitle(), wxS("Segnalibri"));
            EXPECT_EQ(rows(marks.ListView1),
                      (std::vector<std::string>{"Capitolo 1|2", "Capitolo 1|5", "Capitolo 1|7"}));
            // The first row is the one the screen reader speaks, selected.
            EXPECT_EQ(selectedRow(marks.ListView1), 0);
            gui::pressKey(marks.ListView1, WXK_DOWN);
            EXPECT_EQ(selectedRow(marks.ListView1), 1);
            // Enter on row 1, the page-5 bookmark, closes the window and follows that bookmark.
            gui::pressKey(marks.ListView1, WXK_RETURN);
        });
        // The reader lands on the bookmark's place, at its page.
        const bookmarks::TbkmRecord& chosen = windows_->bookmarkForm->bkmRecordList.Get(1);
        ASSERT_TRUE(gui::waitFor([&] {
            return !form.EmbeddedWB1->Busy() && pageHasFocus(form) && !landingText(form).empty() &&
                   form.EmbeddedWB1->verticalScrollPosition() == chosen.offset;
        })) << landingText(form) << " at " << form.EmbeddedWB1->verticalScrollPosition();
        // The spoken landing text must match the text of the element that comes right after the
        // one with id hitlink.
        EXPECT_EQ(landingText(form), script(form, "document.getElementById('hitlink').nextElementSibling.textContent"));
        EXPECT_TRUE(gui::waitFor([&] { return form.GetTitle().StartsWith(wxS("Libro di prova Pagina 5 di")); }))
            << form.GetTitle();
    });
    bookmarks::TbkmRecordList stored;
    // The file is decoded back into records to check that the stored order is sorted too.
    ASSERT_TRUE(bookmarks::decodeBookmarks(fileio::readWholeFile(bookmarkFile()), stored));
    std::vector<int> pages;
    for (const auto& b : stored) pages.push_back(b.page);
    EXPECT_EQ(pages, (std::vector<int>{2, 5, 7}));

    // Reopened, the book has them again; a book without a file has none.
    read([&](TShowBookForm&) { EXPECT_EQ(windows_->bookmarkForm->ListView1->GetItemCount(), 3u); });
}

TEST_F(Bookmarks, TheWindowsCommandsKeepTheFocusOnTheList) {
    installBook(longBook(3));
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        for (const int page : {2, 4, 6}) bookmarkPage(form, page);
        messages.seen.clear();
        inBookmarks(form, [&](TbookmarkForm& marks) {
            // Renamed to nothing: the bookmark keeps its page and place.
            TModifyTextForm* modify = windows_->ModifyTextForm;
            // Queued before the command, this runs inside the modal loop that "Modifica" enters,
            // so it waits until the rename dialog is on screen.
            modify->CallAfter([&] {
                ASSERT_TRUE(gui::waitFor([&] { return modify->IsShownOnScreen(); }));
                EXPECT_EQ(modify->GetTitle(), wxS("Modifica segnalibro"));
                EXPECT_EQ(modify->Edit1->GetValue(), wxS("Capitolo 1"));
                // ChangeValue empties the field without sending a text event; the test then
                // presses OK by sending the button event directly.
                modify->Edit1->ChangeValue(wxString());
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(modify->Button1);
                modify->Button1->ProcessWindowEvent(ok);
            });
            // Row 1 is the page-4 bookmark, so that is the one renamed; its row becomes "|4",
            // which keeps the page but has an empty name.
            marks.ListView1->SelectRow(1);
            gui::menuCommand(marks, wxS("Segnalibri"), wxS("Modifica"));
            EXPECT_EQ(rows(marks.ListView1), (std::vector<std::string>{"Capitolo 1|2", "|4", "Capitolo 1|6"}));
            EXPECT_EQ(selectedRow(marks.ListView1), 1);

            // Deleted: the next row takes its place and the focus.
            gui::menuCommand(marks, wxS("Segnalibri"), wxS("Elimina"));
            // Deleting row 1 moves the page-6 bookmark up to index 1, and the selection stays on
            // that index.
            EXPECT_EQ(rows(marks.ListView1), (std::vector<std::string>{"Capitolo 1|2", "Capitolo 1|6"}));
            EXPECT_EQ(selectedRow(marks.ListView1), 1);
            EXPECT_TRUE(gui::hasFocus(marks.ListView1));

            gui::menuCommand(marks, wxS("Segnalibri"), wxS("Elimina tutti"));
            // The list was cleared after the adds, so the confirmation question is the only
            // message, and the list empties once it is answered.
            ASSERT_EQ(messages.seen.size(), 1u);
            EXPECT_EQ(messages.seen[0].text, wxS("Vuoi cancellare tutti i segnalibri?"));
            EXPECT_EQ(messages.seen[0].icon, wxICON_QUESTION);
            EXPECT_EQ(marks.ListView1->GetItemCount(), 0u);
            // Nothing left: no question, and Enter leads nowhere.
            gui::menuCommand(marks, wxS("Segnalibri"), wxS("Elimina tutti"));
            // With no bookmarks left, "Elimina tutti" asks nothing, so the count stays at 1.
            EXPECT_EQ(messages.seen.size(), 1u);
            gui::pressKey(marks.ListView1, WXK_RETURN);
            // Enter on an empty list follows nothing, and the window stays open.
            EXPECT_TRUE(marks.IsShown());
            // This closes the window so the modal loop, and the helper, can return.
            gui::menuCommand(marks, wxS("Segnalibri"), wxS("Torna al libro"));
        });
    });
    // None left to keep: the book has none when it is opened again.
    read([&](TShowBookForm&) { EXPECT_EQ(windows_->bookmarkForm->ListView1->GetItemCount(), 0u); });
}

TEST_F(Bookmarks, AFontSizeChangeErasesThemAfterTheWarningAndLandsWhereTheCaretWas) {
    installBook(longBook(3));
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        bookmarkPage(form, 3);
        // The text spoken at the bookmarked place; after the font change the reader must land on
        // it again.
        const std::string line = landingText(form);
        const int pagesBefore = pagination::totalPages(form.pages.totalBookSize, form.pageHeight());
        messages.seen.clear();
        ReaderSettings& settings = windows_->settings;
        // The zoom is set high before the command; with bookmarks present, only the warning
        // follows and the zoom is left at 295.
        settings.zoom = 295;
        gui::menuCommand(form, wxS("Leggi"), wxS("Aumenta font"));
        // The warning comes before the bound: the bookmarks go, the zoom stays.
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0].text, wxS("Attenzione. Tutti i segnalibri verranno cancellati"));
        EXPECT_EQ(settings.zoom, 295);
        // The stored file is compared with an exact 12-byte content, written when the list was
        // emptied.
        EXPECT_EQ(fileio::readWholeFile(bookmarkFile()), std::string("B\0K\0L\0V\0F\0\0\0", 12));
        EXPECT_TRUE(windows_->bookmarkForm->bkmRecordList.Empty());

        // Without bookmarks no question; the text grows and the pages are
        // counted anew; the reader is where the caret was.
        settings.zoom = 150;
        gui::menuCommand(form, wxS("Leggi"), wxS("Aumenta font"));
        EXPECT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(settings.zoom, 160);
        // The new size is written into the book's style sheet as a percentage.
        EXPECT_NE(fileio::readWholeFile(packageFolder() / "Text" / "ravelund.css").find("font-size:160%"),
                  std::string::npos);
        EXPECT_EQ(script(form, "getComputedStyle(document.body).fontSize"), "25.6px");
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, line); })) << landingText(form) << " / " << line;
        ASSERT_TRUE(ready(form));
        // A larger text fills more pages, so the recounted total must exceed the count taken
        // before.
        EXPECT_GT(pagination::totalPages(form.pages.totalBookSize, form.pageHeight()), pagesBefore);
        // The zoom is set back to 100 before the window closes.
        settings.zoom = 100;
    });
}

TEST_F(Bookmarks, AFileThatIsNoBookmarkFileIsRefusedAndAChapterOutsideTheBookIsNotFollowed) {
    installBook(longBook(3));
    // The same 12 bytes as an emptied bookmark file, but in lower case, so opening the book
    // refuses the file.
    fileio::writeWholeFileAtomic(bookmarkFile(), std::string("b\0k\0l\0v\0f\0\0\0", 12));
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0].text, wxString::FromUTF8("\"bkmfile.bin\" non \xC3\xA8 un file segnalibri!"));
        EXPECT_EQ(messages.seen[0].caption, wxS("I/O Error"));
        EXPECT_EQ(messages.seen[0].icon, wxICON_ERROR);
        // A refused file leaves the list empty; the book still opens.
        EXPECT_EQ(windows_->bookmarkForm->ListView1->GetItemCount(), 0u);
        ASSERT_TRUE(ready(form));
        // The record is added straight to the list, not by landing on a page; following it shows
        // the message below.
        windows_->bookmarkForm->addRecord(u"Altra edizione", 9, 0, 1);
        inBookmarks(form, [&](TbookmarkForm& marks) { gui::pressKey(marks.ListView1, WXK_RETURN); });
        ASSERT_EQ(messages.seen.size(), 2u);
        EXPECT_EQ(messages.seen[1].text, wxS("Questo segnalibro indica un capitolo che nel libro non c'\u00E8."));
        // The refused bookmark leaves the reader in the first spine entry.
        EXPECT_EQ(form.place.currentSpine, 0);
    });
}

// A new look of the text lays the chapters out anew: each bookmark follows
// the line it was set on into its new pages.
TEST_F(Bookmarks, ANewAppearanceOfTheTextKeepsThemOnTheirLines) {
    installBook(longBook(3));
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        bookmarkPage(form, 5);
        // The line at the bookmark's place, to be found again after the new layout.
        const std::string line = landingText(form);
        const int pagesBefore = pagination::totalPages(form.pages.totalBookSize, form.pageHeight());
        TappearanceForm& appearance = *windows_->appearanceForm;
        inWindow(form, appearance, wxS("Leggi"), wxS("Aspetto del testo"), nullptr, [&] {
            // The widest line spacing the dialog offers.
            wxChoice* spacing = appearance.Choice2;
            // The last entry of the spacing choice is taken as the widest.
            spacing->SetSelection(static_cast<int>(spacing->GetCount()) - 1);
            wxCommandEvent change(wxEVT_CHOICE, spacing->GetId());
            change.SetEventObject(spacing);
            // SetSelection does not send wxEVT_CHOICE, so the event is sent by hand for the dialog
            // to see the change.
            spacing->ProcessWindowEvent(change);
            gui::click(appearance.Button1);
        });
        // A line height over 100 confirms that the dialog stored the wider spacing.
        EXPECT_GT(windows_->settings.appearance.lineHeight, 100);
        ASSERT_TRUE(gui::waitFor([&] {
            return form.paginated() && pagination::totalPages(form.pages.totalBookSize, form.pageHeight()) > pagesBefore;
        }, std::chrono::seconds(40)));
        inBookmarks(form, [&](TbookmarkForm& marks) { gui::pressKey(marks.ListView1, WXK_RETURN); });
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, line); })) << landingText(form) << " / " << line;
    });
    // The only message is the one from adding the bookmark; the new appearance warned about
    // nothing.
    EXPECT_EQ(messages.seen.size(), 1u);  // "Segnalibro inserito" only
}
