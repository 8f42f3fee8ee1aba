// The dialog "Voce" over a frame, with a voice that the tests drive.
#include "harness.h"

#include <filesystem>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>

#include "fakevoice.h"
#include "platform/fileio.h"
#include "platform/listrows_ui.h"
#include "shell/program_ui.h"  // completes the harness's program type
#include "shell/settings.h"
#include "speech/readaloud.h"
#include "speech/voiceform_ui.h"

namespace {

struct NoPage : speech::ReadingPage {
    std::optional<speech::PageText> text(std::optional<speech::ChapterPlace>) override { return std::nullopt; }
    std::optional<speech::ChapterPlace> placeOf(speech::PiecePoint) override { return std::nullopt; }
    std::optional<speech::ChapterPlace> caretPlace() override { return std::nullopt; }
    void highlight(speech::PiecePoint, speech::PiecePoint) override {}
    void clearHighlight() override {}
    void putCaret(speech::PiecePoint, bool) override {}
};

struct NoOwner : speech::ReadAloud::Owner {
    bool showNextChapter() override { return false; }
    void tellUnavailable() override {}
    void keepVoiceSettings(const VoiceSettings&) override {}
};

class VoiceFormTest : public gui::GuiTest {
protected:
    void SetUp() override {
        gui::GuiTest::SetUp();
        // Made by the program's start.
        std::filesystem::create_directories(settingsFile().parent_path());
        frame_ = new wxFrame(nullptr, wxID_ANY, "prova");
        form_ = new TVoiceForm(frame_);
        frame_->Show();
        voice_.offered = {{"German", "de"}, {"Italian", "it"}, {"English (Great Britain)", "en-GB"},
                          {"Italian+Adam", "it"}, {"French", "fr-FR"}};
    }
    void TearDown() override {
        frame_->Destroy();
        gui::waitFor([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(5));
        gui::GuiTest::TearDown();
    }

    // Runs "Impostazioni voce", acting in the dialog once it is shown.
    void runDialog(speech::ReadAloud& reader, const std::string& bookLanguage, std::function<void()> act) {
        bool acted = false;
        form_->CallAfter([this, act, &acted] {
            ASSERT_TRUE(gui::waitFor([this] { return form_->IsShownOnScreen() && gui::hasFocus(form_->ListView1); }));
            acted = true;
            act();
        });
        editVoiceSettings(*form_, reader, fileio::fromPath(settingsFile()), bookLanguage, ColourScheme::Sepia);
        EXPECT_TRUE(acted);
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int i = 0; i < form_->ListView1->GetItemCount(); ++i)
            out.push_back(std::string(form_->ListView1->GetTextValue(static_cast<unsigned>(i), 0).utf8_str()) + " | " +
                          std::string(form_->ListView1->GetTextValue(static_cast<unsigned>(i), 1).utf8_str()));
        return out;
    }

    wxFrame* frame_ = nullptr;
    TVoiceForm* form_ = nullptr;
    fixture::FakeVoiceState voice_;
    NoPage page_;
    NoOwner owner_;
};

}  // namespace

TEST_F(VoiceFormTest, OffersTheBooksLanguageFirstThenItalianAndKeepsWhatIsConfirmed) {
    speech::ReadAloud reader(owner_, page_, fixture::connectFakeVoice(voice_), {});
    EXPECT_EQ(form_->GetTitle(), wxS("Voce"));
    runDialog(reader, "en", [&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Predefinita per la lingua del libro | inglese",
                                                    "English (Great Britain) | inglese (en-GB)", "Italian | italiano",
                                                    "Italian+Adam | italiano", "German | tedesco",
                                                    "French | francese (fr-FR)"}));
        // Nothing chosen yet: the book language's own voice, at the
        // service's speed, without page numbers or notes.
        EXPECT_EQ(selectedRow(form_->ListView1), 0);
        EXPECT_EQ(form_->SpinEdit1->GetValue(), 0);
        EXPECT_FALSE(form_->CheckBox1->GetValue());
        EXPECT_FALSE(form_->CheckBox2->GetValue());
        focusRow(form_->ListView1, 3);
        form_->SpinEdit1->SetValue(-20);
        form_->CheckBox2->SetValue(true);
        gui::click(form_->Button1);
    });
    const VoiceSettings expected{"Italian+Adam", -20, false, true};
    EXPECT_EQ(readVoiceSettings(IniFile(fileio::fromPath(settingsFile()))), expected);
    EXPECT_EQ(reader.settings(), expected);
    EXPECT_EQ(voice_.voice, "Italian+Adam");
    EXPECT_EQ(voice_.rate, -20);

    // Shown again, on what was chosen; cancelled, nothing changes.
    runDialog(reader, "en", [&] {
        EXPECT_EQ(selectedRow(form_->ListView1), 3);
        EXPECT_EQ(form_->SpinEdit1->GetValue(), -20);
        EXPECT_TRUE(form_->CheckBox2->GetValue());
        form_->CheckBox1->SetValue(true);
        gui::click(form_->Button2);
    });
    EXPECT_EQ(reader.settings(), expected);
    EXPECT_EQ(readVoiceSettings(IniFile(fileio::fromPath(settingsFile()))), expected);
}

TEST_F(VoiceFormTest, WithoutTheServiceOnlyTheBookLanguagesOwnVoiceAndTheOtherSettings) {
    voice_.reachable = false;
    speech::ReadAloud reader(owner_, page_, fixture::connectFakeVoice(voice_), {"Italian", 30, false, false});
    runDialog(reader, "", [&] {
        EXPECT_EQ(rows(), std::vector<std::string>{"Predefinita per la lingua del libro | italiano"});
        form_->CheckBox1->SetValue(true);
        gui::click(form_->Button1);
    });
    EXPECT_EQ(reader.settings(), (VoiceSettings{"", 30, true, false}));
}
