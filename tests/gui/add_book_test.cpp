/*
 * Tests adding an EPUB to the library from the menu, from the start-up file and with a library
 * folder setting that ends in a separator. Each test's SetUp writes the sample book as Libro.epub
 * in the home folder, and the file dialog is overridden to return whatever chosen_ holds, so
 * addThroughMenu sets chosen_ and then runs the menu action. Results are checked in the list rows,
 * in the folder unpacked under libraryFolder(), in library.bin read back from disk, and in the
 * list's focus and selection.
 */
#include <filesystem>
#include <fstream>

#include <wx/dataview.h>

#include "books.h"
#include "harness.h"
#include "platform/desktop_ui.h"
#include "platform/textconv.h"
#include "shell/catalogue.h"
#include "shell/mainform_ui.h"
#include "shell/program_ui.h"
#include "viewer/showbookform_ui.h"

namespace fs = std::filesystem;
using gui::ExpectMessage;

namespace {

class AddBook : public gui::GuiTest {
protected:
    void SetUp() override {
        gui::GuiTest::SetUp();
        fixture::writeZip(home() / "Libro.epub", fixture::epubFiles(fixture::sampleBook(2)));
    }
    // chosen_ must be set before the menu action, because the overridden chooser reads it at call
    // time; an empty string stands for a cancelled dialog.
    void addThroughMenu(const std::string& file) {
        chosen_ = file;
        windows_->MainForm->addEpubFromDialog();
    }
    wxDataViewListCtrl* list() { return windows_->MainForm->ListView1; }
    // Reads library.bin back from disk, so the count is what was saved and not what the form holds
    // in memory.
    size_t savedEntries() {
        TlibRecordList saved;
        loadLibraryFile(saved, (libraryFolder() / "library.bin").string());
        return saved.Count();
    }

    std::string chosen_;
    // Declared after chosen_, so the member it reads is built first; the override lasts as long as
    // the fixture.
    gui::ScopedOverride<decltype(chooseFileToOpen)> chooser_{chooseFileToOpen,
                                                             [this](wxWindow*) { return chosen_; }};
};

}  // namespace

TEST_F(AddBook, AValidBookBecomesTheFirstRowMarkedNewAndIsSaved) {
    startProgram();
    addThroughMenu((home() / "Libro.epub").string());
    ASSERT_EQ(list()->GetItemCount(), 1u);
    EXPECT_EQ(list()->GetTextValue(0, 0), wxS("Libro di prova"));
    EXPECT_EQ(list()->GetTextValue(0, 1), wxS("Autrice Prova"));
    EXPECT_EQ(list()->GetTextValue(0, 2), wxS("Nuovo"));
    // The book is unpacked into a folder named after the file, ".epub" included, directly below
    // the library folder.
    EXPECT_TRUE(fs::is_regular_file(libraryFolder() / "Libro.epub" / "OEBPS" / "content.opf"));
    EXPECT_EQ(windows_->MainForm->epubFolder, (libraryFolder() / "Libro.epub").string());
    EXPECT_EQ(savedEntries(), 1u);
    EXPECT_TRUE(gui::hasFocus(list()));
    EXPECT_EQ(windows_->MainForm->selectedRow(), 0);

    // The same file again: a second row, the same folder.
    addThroughMenu((home() / "Libro.epub").string());
    EXPECT_EQ(list()->GetItemCount(), 2u);
    EXPECT_EQ(savedEntries(), 2u);
    // Only directories are counted, so a second unpacking of the same book into a new folder would
    // make this 2.
    size_t folders = 0;
    for (const auto& e : fs::directory_iterator(libraryFolder())) folders += e.is_directory();
    EXPECT_EQ(folders, 1u);
}

TEST_F(AddBook, CancellingTheDialogChangesNothingAndAnInvalidFileIsRefused) {
    startProgram();
    addThroughMenu("");
    EXPECT_EQ(list()->GetItemCount(), 0u);
    // Cancelling must not even create the library file.
    EXPECT_FALSE(fs::exists(libraryFolder() / "library.bin"));

    // A plain text file with the .epub name, so only its content makes it invalid.
    std::ofstream(home() / "nota.epub") << "non sono un archivio";
    wxTEST_DIALOG(addThroughMenu((home() / "nota.epub").string()),
                  ExpectMessage(wxS("File non valido"), wxS("Attenzione"), wxID_OK, wxICON_NONE));
    EXPECT_EQ(list()->GetItemCount(), 0u);
    // The refused file leaves no partial folder behind.
    EXPECT_TRUE(fs::is_empty(libraryFolder()));
}

TEST_F(AddBook, TheCommandLineFileIsAddedOnceAtStartUp) {
    ProgramWindows& w = startProgram((home() / "Libro.epub").string());
    ASSERT_EQ(list()->GetItemCount(), 1u);
    EXPECT_EQ(list()->GetTextValue(0, 0), wxS("Libro di prova"));

    // Coming back from the reading window repeats nothing of the start-up.
    w.ShowBookForm->Bind(wxEVT_SHOW, [&](wxShowEvent& e) {
        e.Skip();
        if (e.IsShown()) w.ShowBookForm->CallAfter([&] { w.ShowBookForm->Close(); });
    });
    list()->SelectRow(0);
    w.MainForm->openBook(w.MainForm->epubFolder);
    EXPECT_EQ(list()->GetItemCount(), 1u);
    EXPECT_EQ(savedEntries(), 1u);
}

TEST_F(AddBook, ALibraryFolderEndingWithASeparatorKeepsItsBooksAtTheNextStart) {
    fs::create_directories(home() / "ravelund");
    fs::create_directories(home() / "biblioteca");
    // The library folder is given with a trailing "/".
    std::ofstream(settingsFile()) << "[FOLDER]\nfolderlib=" << (home() / "biblioteca").string() << "/\n";
    startProgram();
    addThroughMenu((home() / "Libro.epub").string());
    ASSERT_EQ(windows_->MainForm->libRecordList.Count(), 1u);
    // The stored folder holds one separator before the book's name, so the setting's trailing "/"
    // is not doubled.
    EXPECT_EQ(windows_->MainForm->libRecordList.Get(0).Folder,
              text::utf8ToUtf16((home() / "biblioteca" / "Libro.epub").string()));
    windows_->MainForm->Close();
    // Closing is not immediate, so the test waits for MainForm to be gone before destroying the
    // program.
    gui::waitFor([&] { return windows_->MainForm == nullptr; });
    destroyProgram();

    // A second start reads the saved library again, so the book must still be found at the stored
    // folder.
    startProgram();
    EXPECT_EQ(list()->GetItemCount(), 1u);
    EXPECT_TRUE(fs::exists(home() / "biblioteca" / "Libro.epub" / "OEBPS"));
}
