/*
 * Creates each program window once. The library window comes first because it parents the others,
 * and announceAsDialog marks fifteen of the windows. The book window is a child of the library
 * window, and the reading dialogs are children of the book window. The destructor relies on this
 * parentage to free all of them through the library window.
 */
#include "shell/program_ui.h"

#include <initializer_list>

#include "platform/desktop_ui.h"

#include "search/bookmarkform_ui.h"
#include "search/highlighteditform_ui.h"
#include "search/highlightform_ui.h"
#include "search/infobookform_ui.h"
#include "search/modifytextform_ui.h"
#include "search/noteform_ui.h"
#include "search/notetextform_ui.h"
#include "search/searchinbookform_ui.h"
#include "shell/infoform_ui.h"
#include "shell/mainform_ui.h"
#include "shell/optionform_ui.h"
#include "shell/showcommandform_ui.h"
#include "viewer/appearanceform_ui.h"
#include "speech/voiceform_ui.h"
#include "viewer/findtextform_ui.h"
#include "viewer/pageform_ui.h"
#include "viewer/printpageform_ui.h"
#include "viewer/showbookform_ui.h"

ProgramWindows::ProgramWindows(const std::string& commandLineFile) {
    // Made first: every window after it needs it or ShowBookForm as parent, and ShowBookForm needs
    // it too.
    MainForm = new TMainForm(*this, commandLineFile);
    OptionForm = new TOptionForm(MainForm);
    ShowBookForm = new TShowBookForm(MainForm, *this);
    bookmarkForm = new TbookmarkForm(ShowBookForm, *this);
    ModifyTextForm = new TModifyTextForm(ShowBookForm);
    FindText1 = new TFindText1(ShowBookForm);
    pageForm = new TpageForm(ShowBookForm);
    ShowCommandForm = new TShowCommandForm(MainForm, settings);
    InformazioniForm = new TInformazioniForm(MainForm);
    infobookForm = new TinfobookForm(ShowBookForm);
    SearchInBookForm = new TSearchInBookForm(ShowBookForm);
    printPageForm = new TprintPageForm(ShowBookForm);
    noteForm = new TnoteForm(ShowBookForm, *this);
    noteTextForm = new TnoteTextForm(ShowBookForm);
    appearanceForm = new TappearanceForm(ShowBookForm);
    voiceForm = new TVoiceForm(ShowBookForm);
    highlightForm = new ThighlightForm(ShowBookForm, *this);
    highlightEditForm = new ThighlightEditForm(ShowBookForm);
    // The list holds fifteen windows. The library window, the book window and voiceForm are not in
    // it.
    for (wxWindow* dialog : std::initializer_list<wxWindow*>{OptionForm, bookmarkForm, ModifyTextForm, FindText1,
                                                             pageForm, ShowCommandForm, InformazioniForm,
                                                             infobookForm, SearchInBookForm, printPageForm,
                                                             noteForm, noteTextForm, appearanceForm,
                                                             highlightForm, highlightEditForm})
        announceAsDialog(dialog);
}

ProgramWindows::~ProgramWindows() {
    // The other windows are children of the library window and go with it.
    if (MainForm) {
        // Detached first, so the library window no longer reaches this object, which is going
        // away, while its own deletion through Destroy is still to come.
        MainForm->detachProgram();
        MainForm->Destroy();
    }
}
