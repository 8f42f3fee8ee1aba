/*
 * Tests the help window, the about box and the help texts shipped with the program, through the
 * program's own menus and dialogs. The fixture writes files into the program folder and the
 * settings file before startProgram. runMenu then sends a menu command to the library window and
 * runs a check inside the modal loop of the dialog that command opens. That check must close the
 * dialog, or the command never returns. The shipped texts are read from the folder of the running
 * binary and decoded before they are searched.
 */
#include <filesystem>
#include <fstream>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>

#include "answermessages.h"
#include "harness.h"
#include "platform/fileio.h"
#include "shell/helptext.h"
#include "shell/infoform_ui.h"
#include "shell/mainform_ui.h"
#include "shell/program_ui.h"
#include "shell/showcommandform_ui.h"

namespace fs = std::filesystem;

namespace {

class HelpWindows : public gui::GuiTest {
protected:
    // Binary mode keeps line ends and byte order marks exactly as given, so the tests control the
    // raw encoding the program must read.
    void writeProgramFile(const std::string& name, const std::string& bytes) {
        std::ofstream(programFolder() / name, std::ios::binary) << bytes;
    }
    // The parent folder is created first because ofstream does not create folders; without it,
    // nothing would be written and no error would show.
    void writeSettings(const std::string& content) {
        fs::create_directories(settingsFile().parent_path());
        std::ofstream(settingsFile(), std::ios::binary) << content;
    }

    // Runs a menu command of the library window; act runs inside the modal
    // loop of the dialog it opens, once the dialog is on screen, and must
    // close it.
    void runMenu(const wxString& menu, const wxString& item, wxDialog* dialog, std::function<void()> act) {
        // Set only inside the queued call, so the checks after the command prove that the callback
        // really ran while the dialog was open.
        bool acted = false;
        // The call is queued on the dialog and runs once the dialog's modal loop dispatches
        // events, which happens only after the menu handler has entered it.
        dialog->CallAfter([dialog, act, &acted] {
            ASSERT_TRUE(gui::waitFor([dialog] { return dialog->IsShownOnScreen(); }));
            acted = true;
            act();
        });
        // Looked up by menu and item label; an item missing from the menu bar gives wxNOT_FOUND.
        const int id = windows_->MainForm->GetMenuBar()->FindMenuItem(menu, item);
        ASSERT_NE(id, wxNOT_FOUND);
        wxCommandEvent event(wxEVT_MENU, id);
        // Runs the handler synchronously, so this returns only after the dialog's modal loop has
        // ended.
        windows_->MainForm->GetEventHandler()->SafelyProcessEvent(event);
        EXPECT_TRUE(acted);
        EXPECT_FALSE(dialog->IsShown());
    }
    TShowCommandForm* help() { return windows_->ShowCommandForm; }
};

// The help texts shipped beside the program binary.
std::string shippedHelp(const std::string& name) {
    const fs::path bin = fs::path(wxStandardPaths::Get().GetExecutablePath().utf8_string()).parent_path();
    return decodeHelpText(fileio::readWholeFile(bin / name));
}

}  // namespace

TEST_F(HelpWindows, AiutoShowsTheCurrentLibcmdInTheSchemeColoursWithTheFocusOnTheText) {
    // The test expects the setting color=1 to give a black page with white text.
    writeSettings("[FOLDER]\ncolor=1\n");
    // CRLF line ends with a trailing break; the window is expected to show them as "\n", with the
    // last break dropped.
    writeProgramFile("libcmd.txt", "Comandi\r\nF10 Aggiungi\r\n");
    startProgram();
    runMenu(wxS("?"), wxS("Aiuto"), help(), [&] {
        EXPECT_EQ(help()->GetTitle(), wxS("Aiuto"));
        // The window is expected to fill the client area of the display it is on.
        EXPECT_EQ(help()->GetSize(), wxDisplay(help()).GetClientArea().GetSize());
        EXPECT_EQ(help()->Memo1->GetFont().GetFaceName(), wxS("Verdana"));
        EXPECT_EQ(help()->fileload, (programFolder() / "libcmd.txt").string());
        EXPECT_EQ(help()->Memo1->GetValue(), wxS("Comandi\nF10 Aggiungi"));
        EXPECT_EQ(help()->Memo1->GetBackgroundColour(), *wxBLACK);
        EXPECT_EQ(help()->Memo1->GetForegroundColour(), *wxWHITE);
        EXPECT_FALSE(help()->Memo1->IsEditable());
        EXPECT_EQ(help()->Memo1->GetInsertionPoint(), 0);
        // Focus may arrive only after the window is shown, so the test waits for it rather than
        // checking once.
        EXPECT_TRUE(gui::waitFor([&] { return gui::hasFocus(help()->Memo1); }));
        gui::pressKey(help()->Memo1, WXK_ESCAPE);
    });

    // Every showing reads the file anew, in its own encoding.
    writeProgramFile("libcmd.txt", std::string("\xFF\xFE" "C\0i\0t\0t\0\xE0\0\n\0", 14));
    runMenu(wxS("?"), wxS("Aiuto"), help(), [&] {
        EXPECT_EQ(help()->Memo1->GetValue(), wxString::FromUTF8("Citt\xC3\xA0"));
        gui::pressKey(help()->Memo1, WXK_ESCAPE);
    });
}

TEST_F(HelpWindows, AMissingFileIsReportedAndTheWindowOpensWithItsOldText) {
    writeProgramFile("bookcmd.txt", "Leggi\n");
    startProgram();
    bool shown = false;
    // This first showing is closed at once; it only loads "Leggi" as the window's current text.
    help()->CallAfter([&] {
        ASSERT_TRUE(gui::waitFor([&] { return help()->IsShownOnScreen(); }));
        help()->EndModal(wxID_OK);
    });
    help()->showHelpFile((programFolder() / "bookcmd.txt").string());

    const std::string missing = (programFolder() / "manca.txt").string();
    gui::AnswerMessages messages;
    help()->CallAfter([&] {
        ASSERT_TRUE(gui::waitFor([&] { return help()->IsShownOnScreen(); }));
        shown = true;
        EXPECT_EQ(help()->Memo1->GetValue(), wxS("Leggi"));
        EXPECT_TRUE(gui::waitFor([&] { return gui::hasFocus(help()->Memo1); }));
        gui::pressKey(help()->Memo1, WXK_ESCAPE);
    });
    // The file is missing, so an error box is expected, and then the window still opens with the
    // old text.
    help()->showHelpFile(missing);
    EXPECT_TRUE(shown);
    ASSERT_EQ(messages.seen.size(), 1u);
    // The message embeds the full path followed by the system's reason text.
    EXPECT_EQ(messages.seen[0].text,
              wxString::FromUTF8(("Impossibile aprire il file \"" + missing + "\": No such file or directory.").c_str()));
    EXPECT_EQ(messages.seen[0].caption, wxS("raveLund"));
    EXPECT_EQ(messages.seen[0].icon, wxICON_ERROR);
}

TEST_F(HelpWindows, TheAboutBoxShowsCreditsAndVersionAndClosesWithEscEnterAndChiudi) {
    ProgramWindows& w = startProgram();
    TInformazioniForm* about = w.InformazioniForm;
    EXPECT_EQ(about->GetTitle(), wxS("Informazioni"));
    std::vector<wxString> texts;
    // Static texts are collected in child order; the third one is expected to hold the version.
    for (wxWindow* child : about->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child)) texts.push_back(text->GetLabel());
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2], wxS("Versione 1.0"));
    EXPECT_EQ(about->Button1->GetLabel(), wxS("Chiudi"));

    runMenu(wxS("?"), wxS("Informazioni"), about, [&] { gui::pressKey(about->Button1, WXK_ESCAPE); });

    // Esc is expected to end the dialog with wxID_CANCEL, and Enter with wxID_OK.
    for (const auto& [key, expected] : {std::pair{int(WXK_ESCAPE), int(wxID_CANCEL)}, {int(WXK_RETURN), int(wxID_OK)}}) {
        // The init-capture copies key, since the lambda does not capture the structured binding
        // itself.
        about->CallAfter([&, key = key] {
            ASSERT_TRUE(gui::waitFor([&] { return about->IsShownOnScreen(); }));
            gui::pressKey(about->Button1, key);
        });
        EXPECT_EQ(about->ShowModal(), expected);
    }
    about->CallAfter([&] {
        ASSERT_TRUE(gui::waitFor([&] { return about->IsShownOnScreen(); }));
        // Simulates a click on Chiudi by sending a wxID_OK button event, with the button set as
        // the event's source.
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(about->Button1);
        about->Button1->ProcessWindowEvent(click);
    });
    EXPECT_EQ(about->ShowModal(), wxID_OK);
}

// Each label only has to appear somewhere in the text; a failure prints the label that is missing.
TEST(ShippedHelpTexts, ListEveryMenuCommandWithItsShortcut) {
    const std::string lib = shippedHelp("libcmd.txt");
    for (const char* line : {"Aggiungi, tasto F10", "Elimina:", "Opzioni:", "Esci, tasti Alt più F4", "Aiuto:",
                             "Informazioni:", "Invio:", "Canc:"})
        EXPECT_NE(lib.find(line), std::string::npos) << line;
    const std::string book = shippedHelp("bookcmd.txt");
    for (const char* line :
         {"Indice, tasto F4", "Libro, tasto F5", "Capitolo precedente, tasto F6", "Capitolo successivo, tasto F7",
          "Informazioni libro, tasto F10", "Diminuisci font, tasto F11", "Aumenta font, tasto F12",
          "Torna alla libreria, tasti Alt più F4", "Trova nel capitolo, tasti Control più F",
          "Cerca ancora, tasti Control più G", "Cancella ricerca, tasti Control più E",
          "Trova nel libro, tasti Control più Maiuscole più F", "Vai a pagina, tasti Control più P",
          "Apri segnalibri, tasti Maiuscole più F9", "Aggiungi segnalibro, tasto F9", "Leggi ad alta voce, tasto F8",
          "Frase precedente, tasti Control più F6", "Frase successiva, tasti Control più F7",
          "Più veloce, tasti Control più F12", "Più lento, tasti Control più F11",
          "Esci dalla struttura, tasti Control più Maiuscole più F7", "Impostazioni voce, tasti Control più F8",
          "Aiuto comandi:"})
        EXPECT_NE(book.find(line), std::string::npos) << line;
}
