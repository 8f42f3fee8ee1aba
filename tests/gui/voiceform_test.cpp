// The dialog "Voce" over a frame, with the voices a service would offer.
#include "harness.h"

#include <filesystem>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>

#include "platform/fileio.h"
#include "platform/listrows_ui.h"
#include "shell/program_ui.h"  // completes the harness's program type
#include "shell/settings.h"
#include "speech/voiceform_ui.h"

namespace {

// Each test gets its own frame with a TVoiceForm parented to it, and a list of offered voices
// (name, language code) that a test may change before running the dialog.
class VoiceFormTest : public gui::GuiTest {
protected:
    void SetUp() override {
        gui::GuiTest::SetUp();
        // Made by the program's start.
        std::filesystem::create_directories(settingsFile().parent_path());
        frame_ = new wxFrame(nullptr, wxID_ANY, "prova");
        form_ = new TVoiceForm(frame_);
        frame_->Show();
        // Two Italian voices, English with a region code and French with one, so the order of the
        // rows and how a region is shown can both be checked.
        offered_ = {{"German", "de"}, {"Italian", "it"}, {"English (Great Britain)", "en-GB"},
                          {"Italian+Adam", "it"}, {"French", "fr-FR"}};
    }
    void TearDown() override {
        frame_->Destroy();
        // Destroy only schedules deletion, so the event loop is run until every top-level window
        // is gone before the next test begins; after five seconds it moves on without failing.
        gui::waitFor([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(5));
        gui::GuiTest::TearDown();
    }

    // Runs "Impostazioni voce" on these settings, acting in the dialog once
    // it is shown; whether the reader confirmed.
    bool runDialog(VoiceSettings& settings, const std::string& bookLanguage, std::function<void()> act) {
        bool acted = false;
        // The check and the action are queued with CallAfter because editVoiceSettings shows the
        // form modally and does not return until it closes, so the queued call runs inside that
        // modal loop; acted tells whether it ran at all.
        form_->CallAfter([this, act, &acted] {
            ASSERT_TRUE(gui::waitFor([this] { return form_->IsShownOnScreen() && gui::hasFocus(form_->ListView1); }));
            acted = true;
            act();
        });
        // The settings file path is passed so that a confirmed choice is also written there, as
        // the first test reads back.
        const bool confirmed = editVoiceSettings(*form_, settings, offered_, bookLanguage, ColourScheme::Sepia,
                                                 fileio::fromPath(settingsFile()));
        EXPECT_TRUE(acted);
        return confirmed;
    }
    // One string per row, "first column | second column", the voice's name and its language as
    // shown.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int i = 0; i < form_->ListView1->GetItemCount(); ++i)
            out.push_back(std::string(form_->ListView1->GetTextValue(static_cast<unsigned>(i), 0).utf8_str()) + " | " +
                          std::string(form_->ListView1->GetTextValue(static_cast<unsigned>(i), 1).utf8_str()));
        return out;
    }

    wxFrame* frame_ = nullptr;
    TVoiceForm* form_ = nullptr;
    std::vector<speech::Voice> offered_;
};

}  // namespace

TEST_F(VoiceFormTest, OffersTheBooksLanguageFirstThenItalianAndKeepsWhatIsConfirmed) {
    VoiceSettings settings;
    EXPECT_EQ(form_->GetTitle(), wxS("Voce"));
    EXPECT_TRUE(runDialog(settings, "en", [&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Predefinita per la lingua del libro | inglese",
                                                    "English (Great Britain) | inglese (en-GB)", "Italian | italiano",
                                                    "Italian+Adam | italiano", "German | tedesco",
                                                    "French | francese (fr-FR)"}));
        // Nothing chosen yet: the book language's own voice, at the
        // service's speed, without page numbers or notes, and the book's
        // recorded voice where it has one.
        EXPECT_EQ(selectedRow(form_->ListView1), 0);
        EXPECT_EQ(form_->SpinEdit1->GetValue(), 0);
        EXPECT_FALSE(form_->CheckBox1->GetValue());
        EXPECT_FALSE(form_->CheckBox2->GetValue());
        EXPECT_TRUE(form_->CheckBox3->GetValue());
        focusRow(form_->ListView1, 3);
        form_->SpinEdit1->SetValue(-20);
        form_->CheckBox2->SetValue(true);
        form_->CheckBox3->SetValue(false);
        gui::click(form_->Button1);
    }));
    // Row 3 is "Italian+Adam"; the rate and the three boxes follow it in the order CheckBox1,
    // CheckBox2, CheckBox3.
    VoiceSettings expected{"Italian+Adam", -20, false, true, false};
    EXPECT_EQ(settings, expected);
    // The same values come back from the settings file, so confirming also saved them.
    EXPECT_EQ(readVoiceSettings(IniFile(fileio::fromPath(settingsFile()))), expected);

    // Shown again, on what was chosen; cancelled, nothing changes.
    EXPECT_FALSE(runDialog(settings, "en", [&] {
        EXPECT_EQ(selectedRow(form_->ListView1), 3);
        EXPECT_EQ(form_->SpinEdit1->GetValue(), -20);
        EXPECT_TRUE(form_->CheckBox2->GetValue());
        EXPECT_FALSE(form_->CheckBox3->GetValue());
        // A change made and then cancelled with Button2 leaves both the settings and the file as
        // they were.
        form_->CheckBox1->SetValue(true);
        gui::click(form_->Button2);
    }));
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(readVoiceSettings(IniFile(fileio::fromPath(settingsFile()))), expected);
}

TEST_F(VoiceFormTest, WithoutTheServiceOnlyTheBookLanguagesOwnVoiceAndTheOtherSettings) {
    offered_.clear();
    // "Italian" is chosen but no voice is offered, and the book's language is empty, which is
    // shown as Italian.
    VoiceSettings settings{"Italian", 30, false, false};
    EXPECT_TRUE(runDialog(settings, "", [&] {
        EXPECT_EQ(rows(), std::vector<std::string>{"Predefinita per la lingua del libro | italiano"});
        form_->CheckBox1->SetValue(true);
        gui::click(form_->Button1);
    }));
    // With the chosen voice no longer offered, only the default row remains, so the name is
    // emptied; the rate is kept and only CheckBox1 changes.
    EXPECT_EQ(settings, (VoiceSettings{"", 30, true, false}));
}
