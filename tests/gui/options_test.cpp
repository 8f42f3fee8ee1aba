/*
 * Drives the main window's options dialog through "File › Opzioni" and checks what OK, Cancel, Esc
 * and Alt+F4 leave behind: the settings file's exact text, the settings held in memory, and the
 * catalogue list with its colours. The fixture can write a library file and a settings file before
 * the program starts. Its member also lets each test swap in its own folder chooser. Every dialog
 * session goes through runOptions, which queues the test's actions to run inside the dialog's
 * modal loop and then checks that the dialog closed.
 */
#include <filesystem>
#include <fstream>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "answermessages.h"
#include "harness.h"
#include "platform/fileio.h"
#include "platform/textconv.h"
#include "shell/catalogue.h"
#include "shell/mainform_ui.h"
#include "shell/optionform_ui.h"
#include "shell/program_ui.h"

namespace fs = std::filesystem;
using gui::ExpectMessage;

namespace {

// Fixture over the program's windows: it prepares library and settings files on disk and runs one
// options dialog session at a time.
class Options : public gui::GuiTest {
protected:

    // Saves a library file listing one book per title, each with its own "<title>.epub" folder.
    // Read dates fall by one per title: with Primo and Secondo, Primo gets 41000 and Secondo
    // 40999.
    void writeLibrary(const fs::path& folder, const std::vector<std::u16string>& titles) {
        TlibRecordList list;
        double date = 41000;
        for (const std::u16string& title : titles) {
            auto r = std::make_unique<TlibRecord>();
            r->Title = title;
            r->Author = u"Autore";
            const fs::path book = folder / (text::utf16ToUtf8(title) + ".epub");
            fs::create_directories(book);
            r->Folder = text::utf8ToUtf16(book.string());
            r->ReadDate = date--;
            list.Add(std::move(r));
        }
        // With no titles the loop creates nothing, so the folder is made here before library.bin
        // is saved into it.
        fs::create_directories(folder);
        saveLibraryFile(list, (folder / "library.bin").string());
    }
    // Written in binary so the bytes on disk are exactly the ones given, line ends included.
    void writeSettings(const std::string& content) {
        fs::create_directories(settingsFile().parent_path());
        std::ofstream(settingsFile(), std::ios::binary) << content;
    }

    TOptionForm* form() { return windows_->OptionForm; }
    wxDataViewListCtrl* list() { return windows_->MainForm->ListView1; }

    // Runs "Opzioni" from the menu; act runs inside the dialog's modal loop
    // once the dialog is on screen and must close it.
    void runOptions(std::function<void()> act) {
        // acted is checked once the menu command has returned. If the queued code never ran inside
        // the dialog, the test fails instead of passing without its checks.
        bool acted = false;
        form()->CallAfter([this, act, &acted] {
            // The queued call can run before the modal dialog is on screen, so it waits for that
            // before clicking or typing.
            ASSERT_TRUE(gui::waitFor([this] { return form()->IsShownOnScreen(); }));
            acted = true;
            act();
        });
        gui::menuCommand(*windows_->MainForm, wxS("File"), wxS("Opzioni"));
        EXPECT_TRUE(acted);
        // act must have closed the dialog by OK, Cancel or a key; a session left open shows here.
        EXPECT_FALSE(form()->IsShown());
    }

private:
    // The tests choose their own folders.
    gui::ScopedOverride<decltype(chooseLibraryFolder)> chooser_{chooseLibraryFolder};
};

}  // namespace

TEST_F(Options, ControlsStandInKeyboardOrderWithTheirCaptions) {
    ProgramWindows& w = startProgram();
    TOptionForm* f = w.OptionForm;
    EXPECT_EQ(f->GetTitle(), wxS("Opzioni"));
    EXPECT_EQ(f->Button1->GetLabel(), wxS("OK"));
    EXPECT_EQ(f->Button2->GetLabel(), wxS("Annulla"));
    EXPECT_EQ(f->Button3->GetLabel(), wxS("Cambia cartella libreria"));
    EXPECT_EQ(f->GroupBox1->GetLabel(), wxS("Colore sfondo"));
    EXPECT_EQ(f->RadioButton1->GetLabel(), wxS("Bianco"));
    EXPECT_EQ(f->RadioButton2->GetLabel(), wxS("Nero"));
    EXPECT_EQ(f->RadioButton3->GetLabel(), wxS("Seppia"));
    EXPECT_FALSE(f->Edit1->IsEditable());
    EXPECT_EQ(f->UpDown1->GetMin(), 50);
    EXPECT_EQ(f->UpDown1->GetMax(), 300);

    // Keyboard order is the order of the dialog's children.
    const wxWindowList& children = f->GetChildren();
    // position gives a child's index in the dialog's list; a control that is not among the
    // children gets the list's size.
    std::vector<wxWindow*> order(children.begin(), children.end());
    auto position = [&](wxWindow* c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
    const std::vector<wxWindow*> expected = {f->Button1, f->Button2, f->Button3, f->Edit1,
                                             f->Edit2,   f->UpDown1, f->GroupBox1};
    // Consecutive pairs are compared, and i names the pair whose order is wrong.
    for (size_t i = 1; i < expected.size(); ++i) EXPECT_LT(position(expected[i - 1]), position(expected[i])) << i;
    // The labels sit just before their fields.
    auto labelBefore = [&](wxWindow* field) { return order[static_cast<size_t>(position(field)) - 1]->GetLabel(); };
    EXPECT_EQ(labelBefore(f->Edit1), wxS("Cartella libreria"));
    EXPECT_EQ(labelBefore(f->Edit2), wxS("Percentuale zoom font"));
}

// OK with nothing changed still writes the four settings lines and reloads the catalogue from
// library.bin. A deletion made only in memory is undone.
TEST_F(Options, OkWithoutChangesRewritesTheKeysAndReloadsTheCatalogue) {
    writeLibrary(libraryFolder(), {u"Primo", u"Secondo"});
    ProgramWindows& w = startProgram();
    ASSERT_EQ(list()->GetItemCount(), 2u);
    list()->SelectRow(0);
    // The confirmation is answered by wxTEST_DIALOG; the deletion removes Primo's folder, as the
    // check below shows.
    wxTEST_DIALOG(w.MainForm->deleteBook(), ExpectMessage(wxS("Vuoi cancellare il libro"), wxS("Attenzione")));
    ASSERT_EQ(list()->GetItemCount(), 1u);

    runOptions([&] {
        EXPECT_EQ(form()->Edit1->GetValue(), wxString::FromUTF8(libraryFolder().c_str()));
        EXPECT_EQ(form()->Edit2->GetValue(), wxS("100"));
        gui::click(form()->Button1);
    });
    // The whole file is compared, so any extra key, missing key or changed order fails. color=0 is
    // the default white.
    EXPECT_EQ(fileio::readWholeFile(settingsFile()),
              "[FOLDER]\nfolderlib=" + libraryFolder().string() + "\nzoom=100\ncolor=0\n");
    // The deletion was never saved: the book comes back, though its folder is gone.
    ASSERT_EQ(list()->GetItemCount(), 2u);
    EXPECT_EQ(list()->GetTextValue(0, 0), wxS("Primo"));
    EXPECT_FALSE(fs::exists(libraryFolder() / "Primo.epub"));
    // Reading goes on in the list, on a row that Enter opens.
    EXPECT_TRUE(gui::waitFor([&] { return gui::hasFocus(list()) && w.MainForm->selectedRow() >= 0; }));
}

TEST_F(Options, AnEmptyFolderGivesAnEmptyListAndTheOldFolderBringsItsBooksBack) {
    writeLibrary(libraryFolder(), {u"Primo", u"Secondo"});
    const fs::path empty = home() / "Vuota";
    fs::create_directories(empty);
    std::string offered;
    std::string answer = empty.string();
    // The chooser records the folder it is offered and returns answer, which the test changes
    // between the two sessions.
    chooseLibraryFolder = [&](wxWindow*, const std::string& initial) {
        offered = initial;
        return answer;
    };
    ProgramWindows& w = startProgram();

    runOptions([&] {
        gui::click(form()->Button3);
        EXPECT_EQ(form()->Edit1->GetValue(), wxString::FromUTF8(empty.c_str()));
        gui::click(form()->Button1);
    });
    // The browser starts in the folder that holds the library.
    EXPECT_EQ(offered, (home() / "ravelund").string() + "/");
    EXPECT_EQ(w.settings.FolderProgData, empty.string());
    EXPECT_EQ(list()->GetItemCount(), 0u);
    // An empty folder iterator equal to the end iterator shows that nothing, not even a library
    // file, was written into the new folder.
    EXPECT_EQ(fs::directory_iterator(empty), fs::directory_iterator());  // nothing moved or created
    EXPECT_TRUE(fs::exists(libraryFolder() / "library.bin"));

    // Choosing the old folder again reloads its two books and writes it back as folderlib.
    answer = libraryFolder().string();
    runOptions([&] {
        gui::click(form()->Button3);
        gui::click(form()->Button1);
    });
    EXPECT_EQ(offered, home().string() + "/");
    EXPECT_EQ(w.settings.FolderProgData, libraryFolder().string());
    ASSERT_EQ(list()->GetItemCount(), 2u);
    EXPECT_EQ(list()->GetTextValue(1, 0), wxS("Secondo"));
    EXPECT_NE(fileio::readWholeFile(settingsFile()).find("folderlib=" + libraryFolder().string() + "\n"),
              std::string::npos);
}

// An empty string from the chooser counts as a cancelled browser, so the field keeps the current
// folder and OK keeps it in the settings.
TEST_F(Options, ACancelledFolderBrowserKeepsTheField) {
    chooseLibraryFolder = [](wxWindow*, const std::string&) { return std::string(); };
    ProgramWindows& w = startProgram();
    runOptions([&] {
        gui::click(form()->Button3);
        EXPECT_EQ(form()->Edit1->GetValue(), wxString::FromUTF8(libraryFolder().c_str()));
        gui::click(form()->Button1);
    });
    EXPECT_EQ(w.settings.FolderProgData, libraryFolder().string());
}

// The field drops every key but digits: "100" stays after the letters, space, minus and comma, and
// '5' makes "1005". Backspace removes one character before the caret, so with the caret at 1 in
// "10" only "0" is left. Up and Down step by one, and 300 does not go higher.
TEST_F(Options, TheZoomFieldTakesDigitsOnlyAndBackspaceRemovesOneCharacter) {
    startProgram();
    runOptions([&] {
        wxTextCtrl* zoom = form()->Edit2;
        zoom->SetFocus();
        ASSERT_TRUE(gui::waitFor([&] { return gui::hasFocus(zoom); }));
        zoom->SetInsertionPointEnd();
        for (int key : {'A', 'z', ' ', '-', ','}) gui::pressKey(zoom, key);
        EXPECT_EQ(zoom->GetValue(), wxS("100"));
        gui::pressKey(zoom, '5');
        EXPECT_EQ(zoom->GetValue(), wxS("1005"));
        gui::pressKey(zoom, WXK_BACK);
        EXPECT_EQ(zoom->GetValue(), wxS("100"));
        gui::pressKey(zoom, WXK_BACK);
        EXPECT_EQ(zoom->GetValue(), wxS("10"));
        zoom->SetInsertionPoint(1);
        gui::pressKey(zoom, WXK_BACK);
        EXPECT_EQ(zoom->GetValue(), wxS("0"));
        // Up and Down step within 50 to 300.
        zoom->ChangeValue(wxS("120"));
        gui::pressKey(zoom, WXK_UP);
        gui::pressKey(zoom, WXK_UP);
        EXPECT_EQ(zoom->GetValue(), wxS("122"));
        gui::pressKey(zoom, WXK_DOWN);
        EXPECT_EQ(zoom->GetValue(), wxS("121"));
        zoom->ChangeValue(wxS("300"));
        gui::pressKey(zoom, WXK_UP);
        EXPECT_EQ(zoom->GetValue(), wxS("300"));
        // Cancelled, so nothing typed here reaches the settings.
        gui::click(form()->Button2);
    });
}

// On OK the zoom is clamped to 50 through 300: 40 becomes 50, and 350 as well as 99999999999, too
// large for an int, become 300, while 75 stays. The field, the spin control, zoom() and the
// settings file all agree.
TEST_F(Options, TheZoomIsHeldWithin50And300WhenTheDialogCloses) {
    startProgram();
    for (const auto& [typed, expected] : {std::pair{"40", 50}, {"350", 300}, {"99999999999", 300}, {"75", 75}}) {
        runOptions([&] {
            form()->Edit2->ChangeValue(typed);
            gui::click(form()->Button1);
        });
        EXPECT_EQ(form()->zoom(), expected) << typed;
        EXPECT_EQ(form()->Edit2->GetValue(), wxString::Format(wxS("%d"), expected)) << typed;
        EXPECT_EQ(form()->UpDown1->GetValue(), expected) << typed;
        EXPECT_NE(fileio::readWholeFile(settingsFile()).find("zoom=" + std::to_string(expected) + "\n"),
                  std::string::npos)
            << typed;
    }
}

TEST_F(Options, CancelRestoresZoomAndColourFromTheSettingsFile) {
    // zoom=120 and color=2 are what the dialog must go back to; color 2 is Sepia.
    writeSettings("[FOLDER]\nzoom=120\ncolor=2\n");
    ProgramWindows& w = startProgram();
    const std::string before = fileio::readWholeFile(settingsFile());
    // A zoom changed since the last write (as the font size commands do) is
    // replaced by the stored one before the dialog shows.
    w.settings.zoom = 200;
    runOptions([&] {
        EXPECT_EQ(form()->Edit2->GetValue(), wxS("120"));
        form()->RadioButton2->SetValue(true);
        form()->Edit2->ChangeValue(wxS("250"));
        gui::click(form()->Button2);
    });
    // Black and 250 were chosen and then cancelled: the settings return to the file's Sepia and
    // 120, the file is untouched, and the list keeps the sepia background.
    EXPECT_EQ(w.settings.color, ColourScheme::Sepia);
    EXPECT_EQ(w.settings.zoom, 120);
    EXPECT_EQ(fileio::readWholeFile(settingsFile()), before);
    EXPECT_EQ(list()->GetBackgroundColour(), wxColour(0xFB, 0xF0, 0xD9));

    // Esc cancels as well; a stored colour out of range is white.
    writeSettings("[FOLDER]\nzoom=90\ncolor=9\n");
    runOptions([&] {
        form()->RadioButton3->SetValue(true);
        gui::pressKey(form()->Edit2, WXK_ESCAPE);
    });
    EXPECT_EQ(w.settings.color, ColourScheme::White);
    EXPECT_EQ(w.settings.zoom, 90);
    EXPECT_EQ(w.settings.FolderProgData, libraryFolder().string());

    // So does Alt+F4.
    runOptions([&] {
        form()->RadioButton2->SetValue(true);
        // Alt+F4 with Nero chosen keeps the White that the file holds.
        gui::pressKey(form()->Edit2, WXK_F4, wxMOD_ALT);
    });
    EXPECT_EQ(w.settings.color, ColourScheme::White);
}

// RadioButton2 is Nero and is written as color=1. The list turns black with white text.
TEST_F(Options, OkWritesTheChosenColourAndRecoloursTheList) {
    startProgram();
    runOptions([&] {
        form()->RadioButton2->SetValue(true);
        form()->Edit2->ChangeValue(wxS("180"));
        gui::click(form()->Button1);
    });
    EXPECT_EQ(fileio::readWholeFile(settingsFile()),
              "[FOLDER]\nfolderlib=" + libraryFolder().string() + "\nzoom=180\ncolor=1\n");
    EXPECT_EQ(list()->GetBackgroundColour(), *wxBLACK);
    EXPECT_EQ(list()->GetForegroundColour(), *wxWHITE);
}

// A folder sits where the settings file must go, so writing it fails with an error that names the
// file and the system's reason. The catalogue is not reloaded, and the deletion still shows as one
// row instead of the two that a reload brings back.
TEST_F(Options, ASettingsFileThatCannotBeWrittenIsReportedAndTheLibraryIsNotReloaded) {
    writeLibrary(libraryFolder(), {u"Primo", u"Secondo"});
    ProgramWindows& w = startProgram();
    list()->SelectRow(0);
    wxTEST_DIALOG(w.MainForm->deleteBook(), ExpectMessage(wxS("Vuoi cancellare il libro"), wxS("Attenzione")));
    fs::create_directories(settingsFile());  // a folder where the file should be
    gui::AnswerMessages messages;
    runOptions([&] { gui::click(form()->Button1); });
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text, wxString::FromUTF8(("Impossibile creare il file \"" + settingsFile().string() +
                                                         "\": Is a directory.").c_str()));
    EXPECT_EQ(messages.seen[0].caption, wxS("raveLund"));
    EXPECT_EQ(messages.seen[0].icon, wxICON_ERROR);
    EXPECT_EQ(list()->GetItemCount(), 1u);
}
