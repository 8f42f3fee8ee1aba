// Notes of the open book: written at the caret, listed in book order,
// changed, followed and deleted, kept in their own file through a change of
// the font size and the closing of the book.
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/textctrl.h>

#include "answermessages.h"
#include "platform/fileio.h"
#include "readingwindow.h"
#include "search/bookmarkform_ui.h"
#include "search/bookmarks.h"
#include "search/noteform_ui.h"
#include "search/notes.h"
#include "search/notetextform_ui.h"

namespace fs = std::filesystem;

namespace {

// Fixture over the reading window that opens the note windows through the "Segnalibri" menu,
// places the caret by script, and reads the notes' file straight from the book folder. Each test
// can then compare what the windows show with what was kept on disk.
class Notes : public gui::ReadingWindowTest {
protected:
    // "Aggiungi nota"; write runs inside the dialog once it has the focus.
    void addNote(TShowBookForm& form, const std::function<void(TnoteTextForm&)>& write) {
        // The dialog comes from the shared program windows, so the same instance later serves
        // "Modifica". Before write runs, it must carry the adding title and an empty memo, so a
        // text left from an earlier use fails here.
        TnoteTextForm& dialog = *windows_->noteTextForm;
        inWindow(form, dialog, wxS("Segnalibri"), wxS("Aggiungi nota"), dialog.Memo1, [&] {
            EXPECT_EQ(dialog.GetTitle(), wxS("Aggiungi nota"));
            EXPECT_EQ(dialog.Memo1->GetValue(), wxString());
            write(dialog);
        });
    }
    // "Apri note"; act runs inside the window's modal loop.
    void inNotes(TShowBookForm& form, const std::function<void(TnoteForm&)>& act) {
        // The notes window is shared as well; its list is handed to inWindow in the place where
        // addNote hands the memo.
        TnoteForm& window = *windows_->noteForm;
        inWindow(form, window, wxS("Segnalibri"), wxS("Apri note"), window.ListView1, [&] { act(window); });
    }
    // Puts the caret before character n of the element with this id.
    static void caretAt(TShowBookForm& form, const std::string& id, int n) {
        // The trailing "; 1" makes a plain number the script's last value, whatever collapse
        // returns. With id "p1" and n 10, the caret sits ten characters into the paragraph's first
        // text node, which the stored note records as character 10.
        script(form, "getSelection().collapse(document.getElementById('" + id + "').firstChild, " +
                         std::to_string(n) + "); 1");
    }
    // Notes are kept beside the book while bookmarks sit in the package folder. The first test
    // checks that writing notes leaves the bookmarks' bytes as they were.
    fs::path noteFile() const { return bookFolder() / "notefile.bin"; }
    fs::path bookmarkFile() const { return packageFolder() / "bkmfile.bin"; }
    // Reads the file anew on each call, so every use sees what is on disk at that moment. A failed
    // read is recorded as a test failure, and the list is returned as readNoteFile left it.
    notes::TNoteList stored() const {
        notes::TNoteList list;
        EXPECT_TRUE(notes::readNoteFile(noteFile().string(), list));
        return list;
    }
};

}  // namespace

// One note goes in at p3 with two lines, one attempt is refused and then cancelled, and a second
// note goes in the middle of p1. The notes are then listed, edited and followed. After a reopening
// and a larger font, one note is deleted. Throughout, the file is checked to hold them in book
// order and to leave the bookmarks' file alone.
TEST_F(Notes, AddedListedChangedFollowedAndKeptThroughAFontChangeAndTheClosing) {
    installBook(longBook(2));
    bookmarks::TbkmRecordList marks;
    marks.Add({1, 0, 3, u"Capitolo 2"});
    // The exact bytes are kept so the file can be compared byte for byte once the book is closed.
    const std::string bookmarkBytes = bookmarks::encodeBookmarks(marks);
    fileio::writeWholeFileAtomic(bookmarkFile(), bookmarkBytes);
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        // Enter begins a new line, Ctrl+Enter keeps the note.
        ASSERT_TRUE(form.EmbeddedWB1->landOnId("p3"));
        // Plain Enter puts a line break into the memo and leaves the dialog open, so the kept text
        // is "Prima riga\nseconda riga"; Ctrl+Enter then confirms it.
        addNote(form, [&](TnoteTextForm& dialog) {
            dialog.Memo1->WriteText(wxS("Prima riga"));
            gui::pressKey(dialog.Memo1, WXK_RETURN);
            EXPECT_TRUE(dialog.IsShown());
            dialog.Memo1->WriteText(wxS("seconda riga"));
            gui::pressKey(dialog.Memo1, WXK_RETURN, wxMOD_CONTROL);
        });
        // Closing the dialog puts the reader back on the paragraph where the note was written.
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Paragrafo 3 del capitolo 1."); })) << landingText(form);
        // Cancelled, and an empty text refused: no note.
        addNote(form, [&](TnoteTextForm& dialog) {
            // Text made only of blanks and a line break counts as empty: OK shows a message and
            // keeps the dialog open. Button2 then drops the text typed after it.
            dialog.Memo1->WriteText(wxS("  \n"));
            gui::click(dialog.Button1);
            EXPECT_TRUE(dialog.IsShown());
            dialog.Memo1->WriteText(wxS("non tenuta"));
            gui::click(dialog.Button2);
        });
        // Only the refusal raised a message; cancelling with text in the memo asked nothing.
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0].text, wxS("Scrivi il testo della nota."));
        // In the middle of a paragraph of the chapter, before the first note.
        caretAt(form, "p1", 10);
        addNote(form, [&](TnoteTextForm& dialog) {
            dialog.Memo1->WriteText(wxS("Met\u00E0 paragrafo"));
            gui::click(dialog.Button1);
        });

        // The list is stored in book order, not in order of writing. The p1 note, written second,
        // comes first at character 10. The p3 note follows with caret 0, spine index 0 and a
        // larger element index.
        const notes::TNoteList onDisk = stored();
        ASSERT_EQ(onDisk.Count(), 2);
        EXPECT_EQ(onDisk.Get(0).text, u"Met\u00E0 paragrafo");
        EXPECT_EQ(onDisk.Get(0).character, 10);
        EXPECT_EQ(onDisk.Get(1).text, u"Prima riga\nseconda riga");
        EXPECT_EQ(onDisk.Get(1).character, 0);
        EXPECT_EQ(onDisk.Get(1).spIndex, 0);
        EXPECT_GT(onDisk.Get(1).element, onDisk.Get(0).element);

        inNotes(form, [&](TnoteForm& window) {
            EXPECT_EQ(window.GetTitle(), wxS("Note"));
            EXPECT_EQ(window.ListView1->GetColumn(0)->GetTitle(), wxS("Testo"));
            EXPECT_EQ(window.ListView1->GetColumn(1)->GetTitle(), wxS("Pagina"));
            // Rows are joined with "|". The line break of the first note shows as a space, both
            // notes are on page 1, and the first row starts selected.
            EXPECT_EQ(rows(window.ListView1),
                      (std::vector<std::string>{"Met\xC3\xA0 paragrafo|1", "Prima riga seconda riga|1"}));
            EXPECT_EQ(selectedRow(window.ListView1), 0);
            // Changed: the dialog holds the text, the row the new one.
            TnoteTextForm* edit = windows_->noteTextForm;
            edit->CallAfter([&] {
                ASSERT_TRUE(gui::waitFor([&] { return edit->IsShownOnScreen(); }));
                EXPECT_EQ(edit->GetTitle(), wxS("Modifica nota"));
                EXPECT_EQ(edit->Memo1->GetValue(), wxS("Prima riga\nseconda riga"));
                edit->Memo1->ChangeValue(wxS("Riletta"));
                gui::click(edit->Button1);
            });
            // Row 1 is selected first because the command edits the selected note, as the old text
            // shown in the dialog proves.
            window.ListView1->SelectRow(1);
            gui::menuCommand(window, wxS("Note"), wxS("Modifica"));
            // The edited row keeps both the selection and the focus, so reading in the list goes
            // on where it was.
            EXPECT_EQ(rows(window.ListView1), (std::vector<std::string>{"Met\xC3\xA0 paragrafo|1", "Riletta|1"}));
            EXPECT_EQ(selectedRow(window.ListView1), 1);
            EXPECT_TRUE(gui::hasFocus(window.ListView1));
            window.ListView1->SelectRow(0);
            // "Vai a ..." on row 0 closes the window and moves the reader to the p1 note's
            // paragraph.
            gui::menuCommand(window, wxS("Note"), wxS("Vai a ..."));
        });
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Paragrafo 1 del capitolo 1."); })) << landingText(form);
        // The edited text is already on disk while the book is still open.
        EXPECT_EQ(stored().Get(1).text, u"Riletta");
    });
    // The bookmarks' file is as it was; the notes are in their own.
    EXPECT_EQ(fileio::readWholeFile(bookmarkFile()), bookmarkBytes);
    // Both notes are still in their own file after the closing.
    EXPECT_EQ(stored().Count(), 2);

    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        // The messages of the first opening are dropped so the indexes below count from this
        // opening only.
        messages.seen.clear();
        // A larger font: the warning speaks of the bookmarks, which go; the
        // notes stay, and lead to the same lines.
        windows_->settings.zoom = 150;
        gui::menuCommand(form, wxS("Leggi"), wxS("Aumenta font"));
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0].text, wxS("Attenzione. Tutti i segnalibri verranno cancellati"));
        // Only the bookmarks are emptied in memory; the notes window below still lists both notes.
        EXPECT_TRUE(windows_->bookmarkForm->bkmRecordList.Empty());
        ASSERT_TRUE(ready(form));
        inNotes(form, [&](TnoteForm& window) {
            EXPECT_EQ(rows(window.ListView1).size(), 2u);
            // Down moves to the second row, the p3 note now holding "Riletta", and Enter follows
            // it like "Vai a ...".
            gui::pressKey(window.ListView1, WXK_DOWN);
            gui::pressKey(window.ListView1, WXK_RETURN);
        });
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Paragrafo 3 del capitolo 1."); })) << landingText(form);
        windows_->settings.zoom = 100;

        // Deleted after the question; cancelled, it stays.
        inNotes(form, [&](TnoteForm& window) {
            // The answer given to the question decides: Cancel leaves both rows, and OK removes
            // the selected first row, the p1 note.
            messages.answer = wxID_CANCEL;
            gui::menuCommand(window, wxS("Note"), wxS("Elimina"));
            EXPECT_EQ(rows(window.ListView1).size(), 2u);
            messages.answer = wxID_OK;
            gui::menuCommand(window, wxS("Note"), wxS("Elimina"));
            // Its page as the larger font has counted them.
            const std::optional<int> page =
                notes::notePage(form.pages.MyChapterList, window.noteList.Get(0), form.pageHeight());
            ASSERT_TRUE(page);
            EXPECT_GT(*page, 1);
            EXPECT_EQ(rows(window.ListView1), (std::vector<std::string>{"Riletta|" + std::to_string(*page)}));
            EXPECT_EQ(selectedRow(window.ListView1), 0);
            EXPECT_TRUE(gui::hasFocus(window.ListView1));
            gui::menuCommand(window, wxS("Note"), wxS("Torna al libro"));
        });
        // The three messages are the font warning and the two delete questions.
        ASSERT_EQ(messages.seen.size(), 3u);
        EXPECT_EQ(messages.seen[1].text, wxS("Vuoi cancellare la nota?"));
        EXPECT_EQ(messages.seen[1].icon, wxICON_QUESTION);
    });
    ASSERT_EQ(stored().Count(), 1);
    EXPECT_EQ(stored().Get(0).text, u"Riletta");
}

// Six bytes that are not a notes file are reported once at the opening with the file's name. The
// list starts empty, and the file survives an opening and closing untouched.
TEST_F(Notes, AFileThatIsNoNotesFileIsToldAndKeptUntilANoteIsWritten) {
    installBook(longBook(1));
    const std::string damaged("NOTA\0\0", 6);
    fileio::writeWholeFileAtomic(noteFile(), damaged);
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0].text, wxString::FromUTF8("\"notefile.bin\" non \xC3\xA8 un file di note!"));
        EXPECT_EQ(messages.seen[0].caption, wxS("I/O Error"));
        EXPECT_EQ(messages.seen[0].icon, wxICON_ERROR);
        EXPECT_TRUE(windows_->noteForm->noteList.Empty());
        ASSERT_TRUE(ready(form));
    });
    // Opening and closing the book does not rewrite the damaged file.
    EXPECT_EQ(fileio::readWholeFile(noteFile()), damaged);
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        addNote(form, [&](TnoteTextForm& dialog) {
            dialog.Memo1->WriteText(wxS("Nuova"));
            gui::click(dialog.Button1);
        });
    });
    // Writing a note replaces the damaged content, so the file reads back with the new note alone.
    ASSERT_EQ(stored().Count(), 1);
    EXPECT_EQ(stored().Get(0).text, u"Nuova");
}
