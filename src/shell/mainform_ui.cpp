/*
 * The library window: a menu and a single-selection list of the books in the catalogue, sorted by
 * latest reading. Start-up runs once, on the first show: it reads settings, installs scripts,
 * loads the catalogue, sweeps stray book folders, then adds any file given on the command line.
 * Opening a book hides the window until reading ends, and readingBook_ keeps it hidden if the
 * desktop shows it again. On close, the zoom and the catalogue are written, but only if start-up
 * ran.
 */
#include "shell/mainform_ui.h"

#include <filesystem>

#include <wx/dataview.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "platform/colours_ui.h"
#include "platform/desktop_ui.h"
#include "platform/fileio.h"
#include "platform/listrows_ui.h"
#include "platform/messages_ui.h"
#include "platform/registry.h"
#include "platform/wxtext.h"
#include "shell/exportannotations_ui.h"
#include "shell/infoform_ui.h"
#include "shell/jawsscripts.h"
#include "shell/program_ui.h"
#include "shell/settings.h"
#include "shell/showcommandform_ui.h"
#include "viewer/readerstyle_ui.h"
#include "viewer/showbookform_ui.h"

namespace {

// The ids start above wxID_HIGHEST so they never collide with wxWidgets' stock ids.
enum MenuId { ID_Aggiungi1 = wxID_HIGHEST + 1, ID_Elimina1, ID_Opzioni1, ID_Esci1, ID_Aiuto1, ID_Informazioni1 };


}  // namespace

TMainForm::TMainForm(ProgramWindows& windows, std::string commandLineFile)
    : wxFrame(nullptr, wxID_ANY, wxS("Ravelund versione 1.07")),
      windows_(&windows),
      commandLineFile_(std::move(commandLineFile)) {
    auto* file = new wxMenu;
    file->Append(ID_Aggiungi1, wxS("&Aggiungi\tF10"));
    file->Append(ID_Elimina1, wxS("&Elimina"));
    // This entry takes a generated id, which is read back from the item so the handler can be
    // bound to it.
    const int Esportaannotazioni1 = file->Append(wxID_ANY, wxS("Es&porta annotazioni\tCtrl+E"))->GetId();
    file->Append(ID_Opzioni1, wxS("&Opzioni"));
    file->Append(ID_Esci1, wxS("E&sci\tAlt+F4"));
    auto* help = new wxMenu;
    help->Append(ID_Aiuto1, wxS("A&iuto"));
    help->Append(ID_Informazioni1, wxS("&Informazioni"));
    auto* bar = new wxMenuBar;
    bar->Append(file, wxS("&File"));
    bar->Append(help, wxS("&?"));
    SetMenuBar(bar);

    Bind(wxEVT_MENU, [this](wxCommandEvent&) { addEpubFromDialog(); }, ID_Aggiungi1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { if (!libRecordList.Empty()) deleteBook(); }, ID_Elimina1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { exportAnnotations(*this); }, Esportaannotazioni1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, ID_Esci1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Opzioni1Click(); }, ID_Opzioni1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Aiuto1Click(); }, ID_Aiuto1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Informazioni1Click(); }, ID_Informazioni1);
    Bind(wxEVT_SHOW, &TMainForm::FormShow, this);
    Bind(wxEVT_CLOSE_WINDOW, &TMainForm::FormClose, this);
    FormCreate();
}

TMainForm::~TMainForm() {
    // The shared window set no longer points at this frame once it is destroyed.
    if (windows_) windows_->MainForm = nullptr;
}

void TMainForm::FormCreate() {
    ListView1 = new wxDataViewListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxDV_SINGLE | wxDV_ROW_LINES);
    ListView1->SetFont(wxFont(wxFontInfo(wxSize(0, 15)).FaceName(wxS("Verdana")).Bold()));
    ListView1->AppendTextColumn(wxS("Titolo"), wxDATAVIEW_CELL_INERT, 390);
    ListView1->AppendTextColumn(wxS("Autore"), wxDATAVIEW_CELL_INERT, 390);
    ListView1->AppendTextColumn(wxS("Ultima lettura"), wxDATAVIEW_CELL_INERT, 180);
    nameForScreenReader(ListView1, wxS("Libreria"));
    ListView1->Bind(wxEVT_KEY_DOWN, &TMainForm::ListView1KeyDown, this);
    ListView1->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &TMainForm::ListView1DblClick, this);
    selectCursorRowOnFocus(ListView1);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(ListView1, 1, wxEXPAND);
    SetSizer(sizer);
}

void TMainForm::FormShow(wxShowEvent& event) {
    // Skip comes first so the default show handling runs on every path, including the early
    // returns.
    event.Skip();
    if (!event.IsShown()) return;
    // The library stays hidden while a book is open, also when the desktop
    // maps it again.
    if (readingBook_) {
        // Hiding is deferred until the current show has been processed. Reading is checked again
        // because it may have ended in the meantime.
        CallAfter([this] {
            if (readingBook_) Hide();
        });
        return;
    }
    // started_ makes the start-up sequence run only on the first show.
    if (started_) return;
    started_ = true;
    runStartUpSequence();
}

void TMainForm::runStartUpSequence() {
    FolderProg = currentFolder();
    const std::string documents = documentsFolder();
    ReaderSettings& settings = windows_->settings;
    // The settings must be read first, because the library folder used by every later step comes
    // from them.
    settings = readReaderSettings(IniFile(settingsFilePath(documents)), documents);
    FolderAppData = applicationDataFolder() + "/Freedom Scientific/JAWS";
    installJawsScripts(systemRegistry(), FolderProg, FolderAppData);

    // One level each, silently: a library folder whose parent is missing
    // is not created, and later writes into it fail where they happen.
    std::error_code ignored;
    std::filesystem::create_directory(fileio::toPath(settingsFolder(documents)), ignored);
    std::filesystem::create_directory(fileio::toPath(settings.FolderProgData), ignored);

    reloadLibrary();
    // When the catalogue was rejected, the list is empty. A sweep would then find no record naming
    // any folder and delete every book, so it is skipped.
    if (!catalogueRejected_) sweepBookFolders(libRecordList, settings.FolderProgData);
    listFromTop();
    useListColours(settings.appearance);
    setLibraryColors();
    // The command-line book is added last, into the loaded catalogue, so it is saved together with
    // the existing records.
    if (!commandLineFile_.empty()) addepubtolib(commandLineFile_);
}

void TMainForm::FormClose(wxCloseEvent&) {
    // Nothing written here may keep the program from ending.
    if (started_) {
        try {
            IniFile(settingsFilePath(documentsFolder())).WriteInteger(kSettingsSection, "zoom", windows_->settings.zoom);
        } catch (...) {
            reportExceptionInFlight();
        }
        try {
            saveLibraryFile(libRecordList, libraryFilePath());
        } catch (...) {
            reportExceptionInFlight();
        }
    }
    // Destroy runs unconditionally, so closing can never be vetoed.
    Destroy();
}

std::string TMainForm::libraryFilePath() const {
    return joinLibraryPath(windows_->settings.FolderProgData, kLibraryFileName);
}

void TMainForm::reloadLibrary() {
    const Result loaded = loadLibraryFile(libRecordList, libraryFilePath());
    // No catalogue yet is an empty library, nothing to say.
    catalogueRejected_ = !loaded && loaded.kind != ResultKind::Missing;
    if (catalogueRejected_) reportFailure(loaded, this);
}

void TMainForm::refreshLibraryList() {
    ListView1->DeleteAllItems();
    if (libRecordList.Empty()) return;
    // The records themselves are sorted, not just the rows, so afterwards row i shows record i
    // again. Every index lookup by row depends on this.
    libRecordList.SortByReadDate();
    // Freeze and Thaw batch the appends into a single redraw.
    ListView1->Freeze();
    for (size_t i = 0; i < libRecordList.Count(); ++i) {
        const TlibRecord& r = libRecordList.Get(i);
        wxVector<wxVariant> row;
        row.push_back(wxVariant(wxFromUtf16(r.Title)));
        row.push_back(wxVariant(wxFromUtf16(r.Author)));
        row.push_back(wxVariant(r.Newbook ? wxString(wxS("Nuovo")) : wxFromUtf8(formatReadDate(r.ReadDate))));
        ListView1->AppendItem(row);
    }
    ListView1->Thaw();
}

int TMainForm::selectedRow() const {
    const wxDataViewItem item = ListView1->GetSelection();
    // Returns -1 when nothing is selected. Callers test for this before using the row as an index.
    return item.IsOk() ? ListView1->ItemToRow(item) : -1;
}

void TMainForm::deleteBook() {
    const int row = selectedRow();
    if (row < 0) {
        showMessage(wxS("Nessun libro selezionato"), wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok, this);
        return;
    }
    if (showMessage(wxS("Vuoi cancellare il libro"), wxS("Attenzione"), MsgIcon::None, MsgButtons::OkCancel, this) !=
        MsgResult::Ok)
        return;
    // A folder outside the library can only come from a damaged catalogue:
    // then only the entry goes.
    const std::string folder = text::utf16ToUtf8(libRecordList.Get(static_cast<size_t>(row)).Folder);
    // The record and the list row are removed at the same index, which keeps row i matched to
    // record i. The catalogue file is not rewritten here, only at a later save such as on closing.
    if (fileio::isInsideFolder(folder, windows_->settings.FolderProgData)) deleteFolderTree(folder);
    libRecordList.Delete(static_cast<size_t>(row));
    ListView1->DeleteItem(static_cast<unsigned>(row));
    ListView1->UnselectAll();
}

void TMainForm::openBook(const std::string& folder) {
    // The record comes from the current selection, not from folder, so a row must be selected when
    // this is called.
    TlibRecord& record = libRecordList.Get(static_cast<size_t>(selectedRow()));
    record.Newbook = false;
    record.ReadDate = nowAsReadDate();
    // Saved before reading starts, so the new date and the cleared "Nuovo" mark survive even if
    // reading never ends normally.
    saveLibraryFile(libRecordList, libraryFilePath());
    TShowBookForm* book = windows_->ShowBookForm;
    book->titlebook = record.Title;
    book->epubFolder = folder;
    book->commandHelpFile = fileio::fromPath(fileio::toPath(FolderProg) / "bookcmd.txt");
    book->readingEnded = [this] { showAfterReading(); };
    // The flag is set before Hide so that FormShow keeps the window hidden while the modal reader
    // runs.
    readingBook_ = true;
    Hide();
    book->ShowModal();
    readingBook_ = false;
    // After reading, the list is re-sorted, which puts the book just read at the top and focuses
    // it.
    listFromTop();
}

void TMainForm::listFromTop() {
    refreshLibraryList();
    // Focus goes to row 0, the latest book, after every rebuild of a non-empty list.
    if (!libRecordList.Empty()) focusRow(ListView1, 0);
}

void TMainForm::showAfterReading() {
    readingBook_ = false;
    Show();
}

void TMainForm::openSelectedBook() {
    const int row = selectedRow();
    if (libRecordList.Empty() || row < 0) return;
    openBook(text::utf16ToUtf8(libRecordList.Get(static_cast<size_t>(row)).Folder));
}

void TMainForm::ListView1KeyDown(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_DELETE:
        case WXK_NUMPAD_DELETE:
            if (!libRecordList.Empty()) deleteBook();
            break;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            // Taken here, also when opening fails, so that the list does not
            // activate the row and open the book a second time.
            try {
                openSelectedBook();
            } catch (...) {
                reportExceptionInFlight();
            }
            return;
        default:
            break;
    }
    event.Skip();
}

// Mouse activation reaches the same path as Enter, but exceptions are not caught here.
void TMainForm::ListView1DblClick(wxDataViewEvent&) { openSelectedBook(); }

void TMainForm::setLibraryColors() { setListColor(ListView1, windows_->settings.color); }

void TMainForm::Aiuto1Click() {
    // The help text file is expected next to the program, in FolderProg.
    windows_->ShowCommandForm->showHelpFile(fileio::fromPath(fileio::toPath(FolderProg) / "libcmd.txt"));
}

void TMainForm::Informazioni1Click() { windows_->InformazioniForm->ShowModal(); }
