// The program's windows, created once in a fixed order and kept for the
// whole run; they are shown and hidden, never recreated.
#pragma once

#include <string>

#include "shell/settings.h"

class TMainForm;
class TOptionForm;
class TShowBookForm;
class TbookmarkForm;
class TModifyTextForm;
class TFindText1;
class TpageForm;
class TShowCommandForm;
class TInformazioniForm;
class TinfobookForm;
class TSearchInBookForm;
class TprintPageForm;
class TnoteForm;
class TnoteTextForm;
class TappearanceForm;
class TVoiceForm;
class ThighlightForm;
class ThighlightEditForm;

struct ProgramWindows {
    // commandLineFile: the first command-line argument, empty when none.
    explicit ProgramWindows(const std::string& commandLineFile);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // The run's settings, read at start-up: the options change them, the
    // font size commands the zoom, and every window reads them here.
    ReaderSettings settings;

    TMainForm* MainForm = nullptr;
    TOptionForm* OptionForm = nullptr;
    TShowBookForm* ShowBookForm = nullptr;
    TbookmarkForm* bookmarkForm = nullptr;
    TModifyTextForm* ModifyTextForm = nullptr;
    TFindText1* FindText1 = nullptr;
    TpageForm* pageForm = nullptr;
    TShowCommandForm* ShowCommandForm = nullptr;
    TInformazioniForm* InformazioniForm = nullptr;
    TinfobookForm* infobookForm = nullptr;
    TSearchInBookForm* SearchInBookForm = nullptr;
    TprintPageForm* printPageForm = nullptr;
    TnoteForm* noteForm = nullptr;
    TnoteTextForm* noteTextForm = nullptr;
    TappearanceForm* appearanceForm = nullptr;
    TVoiceForm* voiceForm = nullptr;
    ThighlightForm* highlightForm = nullptr;
    ThighlightEditForm* highlightEditForm = nullptr;
};
