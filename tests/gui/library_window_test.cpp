/*
 * Tests of the library window. Each test may first write a catalogue and book folders into the
 * test home with writeLibrary, then calls startProgram and drives the main form's list, menus and
 * dialogs. Each test then checks the rows shown, the files left on disk and the settings read or
 * written. Dialogs are answered in order through wxTEST_DIALOG with one ExpectMessage per expected
 * box. list() reads the windows that startProgram opened, so every test calls it only after
 * starting the program.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include <wx/dataview.h>
#include <wx/menu.h>

#include "books.h"
#include "harness.h"
#include "platform/fileio.h"
#include "platform/textconv.h"
#include "shell/catalogue.h"
#include "shell/mainform_ui.h"
#include "shell/optionform_ui.h"
#include "shell/program_ui.h"
#include "viewer/showbookform_ui.h"

namespace fs = std::filesystem;
using gui::ExpectMessage;

namespace {

class LibraryWindow : public gui::GuiTest {
protected:
    // Writes a catalogue naming books whose folders exist in the library.
    void writeLibrary(const std::vector<std::tuple<std::u16string, bool, double>>& books) {
        // Each tuple is title, Newbook flag and ReadDate. The author is derived from the title,
        // and the folder is libraryFolder()/<title>.epub, filled with the sample book's files; for
        // example u"Primo" gives "Autore di Primo" and the folder Primo.epub.
        TlibRecordList list;
        for (const auto& [title, newbook, date] : books) {
            auto r = std::make_unique<TlibRecord>();
            r->Title = title;
            r->Author = u"Autore di " + title;
            const fs::path folder = libraryFolder() / (text::utf16ToUtf8(title) + ".epub");
            fixture::writeTree(folder, fixture::epubFiles(fixture::sampleBook(1)));
            r->Folder = text::utf8ToUtf16(folder.string());
            r->Newbook = newbook;
            r->ReadDate = date;
            list.Add(std::move(r));
        }
        // Makes sure the library folder exists before the catalogue is saved into it, also when
        // books is empty.
        fs::create_directories(libraryFolder());
        saveLibraryFile(list, (libraryFolder() / "library.bin").string());
    }

    wxDataViewListCtrl* list() { return windows_->MainForm->ListView1; }
    // Returns the text as the list displays it, so dates are compared in their shown format.
    wxString cell(unsigned row, unsigned column) { return list()->GetTextValue(row, column); }
};

}  // namespace

// Nothing is written at start-up. The settings file and an empty catalogue appear only when the
// main form closes, and the settings then hold zoom alone.
TEST_F(LibraryWindow, FirstRunShowsAnEmptyListAndLeavesOnlyTheZoomInTheSettings) {
    ProgramWindows& w = startProgram();
    EXPECT_EQ(w.MainForm->GetTitle(), wxS("Ravelund versione 1.07"));
    EXPECT_EQ(list()->GetItemCount(), 0u);
    ASSERT_EQ(list()->GetColumnCount(), 3u);
    EXPECT_EQ(list()->GetColumn(0)->GetTitle(), wxS("Titolo"));
    EXPECT_EQ(list()->GetColumn(1)->GetTitle(), wxS("Autore"));
    EXPECT_EQ(list()->GetColumn(2)->GetTitle(), wxS("Ultima lettura"));
    EXPECT_TRUE(fs::is_directory(libraryFolder()));
    EXPECT_FALSE(fs::exists(settingsFile()));
    EXPECT_EQ(w.MainForm->FolderProg, programFolder().string());

    w.MainForm->Close();
    // The test waits for MainForm to become null, which marks that the form is gone before the
    // files are read.
    EXPECT_TRUE(gui::waitFor([&] { return w.MainForm == nullptr; }));
    EXPECT_EQ(fileio::readWholeFile(settingsFile()), "[FOLDER]\nzoom=100\n");
    EXPECT_EQ(fileio::readWholeFile(libraryFolder() / "library.bin"), std::string("L\0V\0F\0\0\0", 8));
}

// The rows come out in descending ReadDate: Nuovo libro (2014) first, then Città (June 2013), then
// Vecchio (March 2013). A book still marked Newbook shows "Nuovo" in place of its date.
TEST_F(LibraryWindow, StartUpListsBooksNewestFirstSweepsLeftoversAndFocusesTheList) {
    writeLibrary({{u"Vecchio", false, readDateFromLocal(2013, 3, 5, 9, 7, 0, 0)},
                  {u"Nuovo libro", true, readDateFromLocal(2014, 1, 1, 12, 0, 0, 0)},
                  {u"Citt\u00e0", false, readDateFromLocal(2013, 6, 1, 18, 30, 0, 0)}});
    fs::create_directories(libraryFolder() / "Avanzo.epub" / "OEBPS");
    std::ofstream(libraryFolder() / "Avanzo.epub" / "pages.bin") << "pagine";
    fs::create_directories(libraryFolder() / "Foto");
    fs::create_directories(home() / "ravelund");
    // color=2 is read as ColourScheme::Sepia, as the checks below show, and the list takes that
    // scheme's background.
    std::ofstream(settingsFile()) << "[FOLDER]\nzoom=140\ncolor=2\n";

    ProgramWindows& w = startProgram();
    ASSERT_EQ(list()->GetItemCount(), 3u);
    EXPECT_EQ(cell(0, 0), wxS("Nuovo libro"));
    EXPECT_EQ(cell(0, 2), wxS("Nuovo"));
    EXPECT_EQ(cell(1, 0), wxString::FromUTF8("Citt\xC3\xA0"));
    EXPECT_EQ(cell(1, 1), wxString::FromUTF8("Autore di Citt\xC3\xA0"));
    EXPECT_EQ(cell(1, 2), wxS("01/06/2013 18:30"));
    EXPECT_EQ(cell(2, 2), wxS("05/03/2013 09:07"));
    EXPECT_FALSE(fs::exists(libraryFolder() / "Avanzo.epub"));
    EXPECT_TRUE(fs::exists(libraryFolder() / "Foto"));
    EXPECT_TRUE(fs::exists(libraryFolder() / "Vecchio.epub"));
    EXPECT_TRUE(gui::hasFocus(list()));
    EXPECT_EQ(w.settings.zoom, 140);
    EXPECT_EQ(w.settings.color, ColourScheme::Sepia);
    EXPECT_EQ(list()->GetBackgroundColour(), wxColour(0xFB, 0xF0, 0xD9));
}

// When the catalogue fails to load, the error is shown and the sweep is skipped, so Libro.epub,
// unnamed by any entry, is kept.
TEST_F(LibraryWindow, ARejectedCatalogueIsReportedAndNoBookFolderIsSwept) {
    fs::create_directories(libraryFolder() / "Libro.epub");
    std::ofstream(libraryFolder() / "library.bin") << "not a catalogue";
    wxTEST_DIALOG(startProgram(),
                  ExpectMessage(wxString::FromUTF8("\"library.bin\" non \xC3\xA8 un file libreria!"), wxS("I/O Error"),
                                wxID_OK, wxICON_ERROR));
    EXPECT_EQ(list()->GetItemCount(), 0u);
    EXPECT_TRUE(fs::exists(libraryFolder() / "Libro.epub"));
}

// With no selection, deleting gives only a warning. Cancel keeps both the row and the folder; OK
// removes the folder with the reader's files in it and clears the selection to -1.
TEST_F(LibraryWindow, DeletingABookAsksFirstAndNeverTouchesFoldersOutsideTheLibrary) {
    writeLibrary({{u"Primo", false, 41000}, {u"Secondo", false, 40000}});
    // The files the reader keeps in a book's folder go with it.
    for (const char* file : {"pages.bin", "autobookmark.bin"})
        std::ofstream(libraryFolder() / "Primo.epub" / file) << "x";
    ProgramWindows& w = startProgram();
    list()->UnselectAll();
    wxTEST_DIALOG(w.MainForm->deleteBook(),
                  ExpectMessage(wxS("Nessun libro selezionato"), wxS("Attenzione"), wxID_OK, wxICON_WARNING));

    list()->SelectRow(0);
    wxTEST_DIALOG(w.MainForm->deleteBook(),
                  ExpectMessage(wxS("Vuoi cancellare il libro"), wxS("Attenzione"), wxID_CANCEL, wxICON_NONE));
    EXPECT_EQ(list()->GetItemCount(), 2u);
    EXPECT_TRUE(fs::exists(libraryFolder() / "Primo.epub"));

    wxTEST_DIALOG(w.MainForm->deleteBook(), ExpectMessage(wxS("Vuoi cancellare il libro"), wxS("Attenzione")));
    ASSERT_EQ(list()->GetItemCount(), 1u);
    EXPECT_EQ(cell(0, 0), wxS("Secondo"));
    EXPECT_EQ(w.MainForm->selectedRow(), -1);
    EXPECT_FALSE(fs::exists(libraryFolder() / "Primo.epub"));

    // An entry naming a folder outside the library, as only a damaged
    // catalogue could: the entry goes, the folder stays.
    const fs::path outside = home() / "Documenti importanti";
    fs::create_directories(outside);
    // Points the remaining entry at a folder outside the library, to show that the entry is
    // removed while that folder is kept.
    w.MainForm->libRecordList.Get(0).Folder = text::utf8ToUtf16(outside.string());
    list()->SelectRow(0);
    wxTEST_DIALOG(w.MainForm->deleteBook(), ExpectMessage(wxS("Vuoi cancellare il libro"), wxS("Attenzione")));
    EXPECT_EQ(list()->GetItemCount(), 0u);
    EXPECT_TRUE(fs::exists(outside));
}

// Enter opens the selected row, Secondo, hiding the main form. Closing the reading window clears
// its Newbook flag and moves it to row 0, keeping it selected and focused.
TEST_F(LibraryWindow, EnterOpensTheSelectedBookAndClosingItBringsItToTheTop) {
    writeLibrary({{u"Primo", false, 41000}, {u"Secondo", true, 40000}});
    ProgramWindows& w = startProgram();
    list()->SelectRow(1);
    bool seenOpen = false;
    int opened = 0;
    // The reading window runs its own loop: answer it from inside.
    w.ShowBookForm->Bind(wxEVT_SHOW, [&](wxShowEvent& e) {
        e.Skip();
        if (!e.IsShown()) return;
        ++opened;
        seenOpen = w.ShowBookForm->GetTitle() == wxS("Secondo") && !w.MainForm->IsShown() &&
                   w.ShowBookForm->epubFolder == (libraryFolder() / "Secondo.epub").string();
        // The close is posted so that it runs from inside the reading window's loop, once the
        // window is on screen, by pressing Alt+F4.
        w.ShowBookForm->CallAfter([&] {
            gui::waitFor([&] { return w.ShowBookForm->IsShownOnScreen(); });
            gui::pressKey(w.ShowBookForm, WXK_F4, wxMOD_ALT);
        });
    });
    gui::pressKey(list(), WXK_RETURN);
    // Waits until the reading window was shown once and the main form is back.
    ASSERT_TRUE(gui::waitFor([&] { return opened == 1 && w.MainForm->IsShown(); }));
    gui::processPending();
    EXPECT_TRUE(seenOpen);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(w.ShowBookForm->IsShown());
    EXPECT_EQ(cell(0, 0), wxS("Secondo"));
    EXPECT_NE(cell(0, 2), wxS("Nuovo"));
    EXPECT_EQ(w.MainForm->selectedRow(), 0);
    EXPECT_TRUE(gui::hasFocus(list()));

    // Reloads the catalogue from disk, where Secondo still sits at index 1 but with Newbook
    // already false.
    TlibRecordList saved;
    loadLibraryFile(saved, (libraryFolder() / "library.bin").string());
    ASSERT_EQ(saved.Count(), 2u);
    EXPECT_EQ(saved.Get(1).Title, u"Secondo");  // saved before the list is re-sorted
    EXPECT_FALSE(saved.Get(1).Newbook);
}

// Moving the library folder away makes the catalogue save fail before opening. The error text ends
// with a full stop, and the main form stays up.
TEST_F(LibraryWindow, AFailedSaveIsShownWithAFullStopAndTheBookIsNotOpened) {
    writeLibrary({{u"Primo", false, 41000}});
    ProgramWindows& w = startProgram();
    fs::rename(libraryFolder(), home() / "spostata");
    list()->SelectRow(0);
    const wxString expected = wxString::FromUTF8(
        ("Impossibile creare il file \"" + (libraryFolder() / "library.bin").string() + "\": No such file or directory.").c_str());
    wxTEST_DIALOG(gui::pressKey(list(), WXK_RETURN), ExpectMessage(expected, wxS("raveLund"), wxID_OK, wxICON_ERROR));
    EXPECT_FALSE(w.ShowBookForm->IsShown());
    EXPECT_TRUE(w.MainForm->IsShown());
}

// With the program folder removed, both writes at exit fail: first the settings, then the
// catalogue. Each failure gets its own dialog, and the form still closes.
TEST_F(LibraryWindow, WritesThatFailAtExitDoNotKeepTheProgramFromEnding) {
    ProgramWindows& w = startProgram();
    fs::remove_all(home() / "ravelund");
    wxTEST_DIALOG(w.MainForm->Close(),
                  ExpectMessage(wxString::FromUTF8(("Impossibile creare il file \"" + settingsFile().string() +
                                                    "\": No such file or directory.").c_str()),
                                wxS("raveLund")),
                  ExpectMessage(wxString::FromUTF8(("Impossibile creare il file \"" + (libraryFolder() / "library.bin").string() +
                                                    "\": No such file or directory.").c_str()),
                                wxS("raveLund")));
    EXPECT_TRUE(gui::waitFor([&] { return w.MainForm == nullptr; }));
}

// The File menu labels keep their '&' mnemonics and any shortcut after a tab. GetItemLabelText
// strips the mnemonics for the help menu's items.
TEST_F(LibraryWindow, MenusAreReachableByMnemonicsAndHoldTheirShortcuts) {
    ProgramWindows& w = startProgram();
    wxMenuBar* bar = w.MainForm->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabel(0), wxS("&File"));
    EXPECT_EQ(bar->GetMenuLabel(1), wxS("&?"));
    wxMenu* file = bar->GetMenu(0);
    const char* labels[] = {"&Aggiungi\tF10", "&Elimina", "Es&porta annotazioni\tCtrl+E", "&Opzioni", "E&sci\tAlt+F4"};
    ASSERT_EQ(file->GetMenuItemCount(), std::size(labels));
    for (size_t i = 0; i < std::size(labels); ++i)
        EXPECT_EQ(file->FindItemByPosition(i)->GetItemLabel(), wxString::FromUTF8(labels[i]));
    EXPECT_EQ(bar->GetMenu(1)->FindItemByPosition(0)->GetItemLabelText(), wxS("Aiuto"));
    EXPECT_EQ(bar->GetMenu(1)->FindItemByPosition(1)->GetItemLabelText(), wxS("Informazioni"));
}
