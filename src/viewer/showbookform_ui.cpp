#include "viewer/showbookform_ui.h"

#include <algorithm>

#include <wx/dataview.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "epub/package.h"
#include "epub/pagelist.h"
#include "epub/toc.h"
#include "platform/colours_ui.h"
#include "platform/desktop_ui.h"
#include "platform/errortext.h"
#include "platform/fileio.h"
#include "platform/fileurl.h"
#include "platform/messages_ui.h"
#include "platform/textconv.h"
#include "platform/wxtext.h"
#include "shell/catalogue.h"
#include "shell/mainform_ui.h"
#include "shell/optionform_ui.h"
#include "shell/program_ui.h"
#include "search/bookmarkform_ui.h"
#include "search/bookmarks.h"
#include "search/infobook.h"
#include "search/infobookform_ui.h"
#include "search/noteform_ui.h"
#include "search/notes.h"
#include "search/notetextform_ui.h"
#include "search/searchinbookform_ui.h"
#include "shell/showcommandform_ui.h"
#include "viewer/booklinks.h"
#include "viewer/chaptermeasurer_ui.h"
#include "viewer/findtextform_ui.h"
#include "viewer/htmlview_ui.h"
#include "viewer/indextree_ui.h"
#include "viewer/pageform_ui.h"
#include "viewer/printpageform_ui.h"
#include "viewer/readingcaption_ui.h"
#include "viewer/readingposition.h"
#include "viewer/stylesheet.h"

namespace {

enum MenuId {
    ID_Indice1 = wxID_HIGHEST + 1,
    ID_Libro1,
    ID_Capitoloprecedente1,
    ID_Capitolosuccessivo1,
    ID_Tornaindietro1,
    ID_Informazionilibro1,
    ID_Diminuiscifont1,
    ID_Aumentafont1,
    ID_Esci1,
    ID_trovanelcapitolo1,
    ID_Cercaancora1,
    ID_Cancellaricerca1,
    ID_trovanellibro1,
    ID_Vaiapagina1,
    ID_Apriseganlibri1,
    ID_Aggiungisegnalibro1,
    ID_AiutoComandi1,
    ID_Vaiapaginastampata1,
    ID_Aprinote1,
    ID_Aggiunginota1,
};

// What follows the first "#" of a table-of-contents link, percent-decoded;
// empty without one.
std::string linkFragment(const std::string& link) {
    const size_t hash = link.find('#');
    return hash == std::string::npos ? std::string() : fileurl::percentDecode(link.substr(hash + 1));
}

}  // namespace

TShowBookForm::TShowBookForm(ProgramWindows& windows)
    : wxFrame(windows.MainForm, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
              wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCAPTION | wxRESIZE_BORDER | wxCLOSE_BOX),
      windows_(windows),
      measurer_(std::make_unique<viewer::ChapterMeasurer>()) {
    auto* read = new wxMenu;
    read->Append(ID_Indice1, wxS("&Indice\tF4"));
    read->Append(ID_Libro1, wxS("&Libro\tF5"));
    read->Append(ID_Capitoloprecedente1, wxS("Capitolo &precedente\tF6"));
    read->Append(ID_Capitolosuccessivo1, wxS("Capitolo &successivo\tF7"));
    read->Append(ID_Tornaindietro1, wxS("T&orna indietro\tAlt+Left"));
    read->Append(ID_Informazionilibro1, wxS("Informazioni li&bro\tF10"));
    read->Append(ID_Diminuiscifont1, wxS("&Diminuisci font\tF11"));
    read->Append(ID_Aumentafont1, wxS("&Aumenta font\tF12"));
    read->Append(ID_Esci1, wxS("&Torna alla libreria\tAlt+F4"));
    auto* search = new wxMenu;
    search->Append(ID_trovanelcapitolo1, wxS("&Trova nel capitolo\tCtrl+F"));
    Cercaancora1 = search->Append(ID_Cercaancora1, wxS("C&erca ancora\tCtrl+G"));
    Cercaancora1->Enable(false);
    Cancellaricerca1 = search->Append(ID_Cancellaricerca1, wxS("&Cancella ricerca\tCtrl+E"));
    search->Append(ID_trovanellibro1, wxS("Trova nel &libro\tCtrl+Shift+F"));
    search->Append(ID_Vaiapagina1, wxS("&Vai a pagina\tCtrl+P"));
    search->Append(ID_Vaiapaginastampata1, wxS("Vai a pagina &stampata\tCtrl+Shift+P"));
    auto* bookmarks = new wxMenu;
    bookmarks->Append(ID_Apriseganlibri1, wxS("&Apri segnalibri\tShift+F9"));
    bookmarks->Append(ID_Aggiungisegnalibro1, wxS("A&ggiungi segnalibro\tF9"));
    bookmarks->Append(ID_Aprinote1, wxS("Apri &note\tCtrl+Shift+F9"));
    bookmarks->Append(ID_Aggiunginota1, wxS("Aggiungi n&ota\tCtrl+F9"));
    auto* help = new wxMenu;
    help->Append(ID_AiutoComandi1, wxS("&Aiuto comandi"));
    auto* bar = new wxMenuBar;
    bar->Append(read, wxS("&Leggi"));
    bar->Append(search, wxS("&Cerca"));
    bar->Append(bookmarks, wxS("&Segnalibri"));
    bar->Append(help, wxS("&?"));
    SetMenuBar(bar);

    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Indice1Click(); }, ID_Indice1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Libro1Click(); }, ID_Libro1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Capitoloprecedente1Click(); }, ID_Capitoloprecedente1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Capitolosuccessivo1Click(); }, ID_Capitolosuccessivo1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Tornaindietro1Click(); }, ID_Tornaindietro1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, ID_Esci1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { AiutoComandi1Click(); }, ID_AiutoComandi1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Vaiapagina1Click(); }, ID_Vaiapagina1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Informazionilibro1Click(); }, ID_Informazionilibro1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Aggiungisegnalibro1Click(); }, ID_Aggiungisegnalibro1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Apriseganlibri1Click(); }, ID_Apriseganlibri1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Vaiapaginastampata1Click(); }, ID_Vaiapaginastampata1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Aprinote1Click(); }, ID_Aprinote1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Aggiunginota1Click(); }, ID_Aggiunginota1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { trovanelcapitolo1Click(); }, ID_trovanelcapitolo1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Cercaancora1Click(); }, ID_Cercaancora1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Cancellaricerca1Click(); }, ID_Cancellaricerca1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { trovanellibro1Click(); }, ID_trovanellibro1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { changeFontZoom(true); }, ID_Aumentafont1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { changeFontZoom(false); }, ID_Diminuiscifont1);
    Timer2.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { showPageStatus(); });
    // Timers also tick while a script of a view is waited for: the pages are
    // counted again from the main loop.
    remeasure_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CallAfter(&TShowBookForm::paginateAtThisSize); });
    Bind(wxEVT_CLOSE_WINDOW, &TShowBookForm::FormClose, this);
    Bind(wxEVT_ICONIZE, &TShowBookForm::FormIconize, this);
    Bind(wxEVT_ACTIVATE, &TShowBookForm::ApplicationEvents1Activate, this);

    TreeView1 = new wxDataViewCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxDV_SINGLE | wxDV_NO_HEADER);
    treeModel_ = new IndexTreeModel;
    TreeView1->AssociateModel(treeModel_);
    treeModel_->DecRef();
    TreeView1->AppendTextColumn(wxS("Indice"), 0, wxDATAVIEW_CELL_INERT, -1);
    TreeView1->SetFont(wxFont(wxFontInfo(wxSize(0, 15)).FaceName(wxS("Verdana"))));
    TreeView1->SetIndent(19);
    nameForScreenReader(TreeView1, wxS("Indice"));
    TreeView1->Bind(wxEVT_KEY_DOWN, &TShowBookForm::TreeView1KeyDown, this);
    TreeView1->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &TShowBookForm::TreeView1DblClick, this);
    TreeView1->Bind(wxEVT_SET_FOCUS, &TShowBookForm::TreeView1Enter, this);

    EmbeddedWB1 = new viewer::HtmlView(this);
    EmbeddedWB1->setDocumentCompleteHandler([this](viewer::HtmlView&) { EmbeddedWB1DocumentComplete(); });
    EmbeddedWB1->setKeyDownHandler([this](viewer::HtmlView&, viewer::ViewKey& key) { EmbeddedWB1KeyDown(key); });
    EmbeddedWB1->setLinkHandler([this](viewer::HtmlView&, const std::string& url) { followLink(url); });
    EmbeddedWB1->Bind(wxEVT_SIZE, &TShowBookForm::FormResize, this);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(TreeView1, 1, wxEXPAND);
    sizer->Add(EmbeddedWB1, 1, wxEXPAND);
    SetSizer(sizer);
    TreeView1->Hide();
}

TShowBookForm::~TShowBookForm() = default;

void TShowBookForm::ShowModal() {
    // An error of the opening is shown, and the window is shown all the same
    // as far as the opening got; the reader leaves it with its usual commands.
    try {
        FormShow();
    } catch (...) {
        reportExceptionInFlight();
    }
    Maximize();
    showModalFrame(this);
}

void TShowBookForm::FormShow() {
    // The web engine takes a while to start: it does so while the book is
    // being opened. The measuring process waits for the first chapter to be
    // shown: started with it, it made the reader wait longer for it.
    EmbeddedWB1->prepare();
    activated_ = false;
    mywsstate = 3;
    bookmarksLoaded_ = false;
    chapterShown_ = false;
    book = std::make_unique<BookModel>();
    showTree(false);
    createlink.clear();
    loadautoBookmark = false;
    gotosearchItem = false;
    notePlace_.reset();
    autobookmarkoffset = 0;
    currentSpine = 0;
    outsideSpineDocument_.clear();
    returnTo_.reset();
    history_.clear();

    const epub::FillIndexResult read =
        epub::FillIndex(epubFolder, XmlScanner1, book->MySpineList, book->MyIndexList, epubfolderdoc);
    // A table of contents that cannot be read leaves the tree as it was.
    if (!read.toc) {
        reportFailure(read.toc, this);
        return;
    }
    setIndexView();
    // A package folder outside the book (a container naming "../x.opf")
    // would have the preparation write outside it.
    const bool packageInBook = !epubfolderdoc.empty() && (fileio::isInsideFolder(epubfolderdoc, epubFolder) ||
                                                          epubfolderdoc == epubFolder + "/");
    if (!packageInBook) {
        reportFailure({ResultKind::NoPackage, epubFolder}, this);
        return;
    }
    epub::readPageList(epubfolderdoc, read.documents, book->MySpineList, book->MyPageList);
    // Chapters or a style sheet that cannot be written must not keep the
    // reader from the book: what can be read is shown, the error after it.
    std::string preparationError;
    try {
        setUTF8();
    } catch (const fileio::FileError& e) {
        preparationError = e.what();
    }
    openAutoBookmark();
    startPaginating();
    windows_.bookmarkForm->loadbookmarkfile(bookmarks::bookmarkFilePath(epubfolderdoc));
    bookmarksLoaded_ = true;
    windows_.noteForm->loadnotefile(notes::noteFilePath(epubFolder));
    SetTitle(wxFromUtf16(titlebook));
    if (!preparationError.empty()) throw fileio::FileError(preparationError);
}

int TShowBookForm::pageHeight() const { return EmbeddedWB1->GetSize().y; }

bool TShowBookForm::paginated() const {
    return book && !paginating_ && !book->MyChapterList.Empty() && EmbeddedWB1->GetSize() == paginatedSize_;
}

void TShowBookForm::startPaginating() {
    Timer2.Stop();
    measurer_->cancel();
    waitingToPaginate_ = false;
    paginationFailed_ = false;
    currentPaginating = 0;
    totalBookSize = 0;
    book->MyChapterList.Clear();
    remembered_.clear();
    paginating_ = false;
    if (book->MySpineList.Empty()) return;
    // The window has its size once the window manager has made it active,
    // and the reader hears the first chapter sooner when the counting waits
    // for it too. Counted anew later, the pages need not wait for the window
    // to be active: a search waiting for them may stand in front of it.
    if (!IsShownOnScreen() || !activated_ || EmbeddedWB1->Busy()) {
        paginatedSize_ = wxDefaultSize;
        waitingToPaginate_ = true;
        return;
    }
    // The chapters are measured one after another at the visible view's
    // size, in a process of their own that the screen reader does not hear;
    // those counted at an earlier opening are taken from the book's file.
    paginatedSize_ = EmbeddedWB1->GetSize();
    paginating_ = true;
    readRememberedPages();
    countChapters(0);
}

void TShowBookForm::paginateAtThisSize() {
    if (book && EmbeddedWB1->GetSize() != paginatedSize_) startPaginating();
}

void TShowBookForm::readRememberedPages() {
    const stylesheet::ReaderStyle style = EmbeddedWB1->readerStyle();
    countedLayout_ =
        pagecache::layoutFor(paginatedSize_.x, paginatedSize_.y, style, viewer::layoutRules(style.color));
    countedFiles_.clear();
    for (const epub::TMySpine& chapter : book->MySpineList)
        countedFiles_.push_back(pagecache::chapterFile(epubfolderdoc, chapter.Value));
    countedAnew_ = false;
    // A file that is missing, damaged or of another book holds nothing: its
    // chapters are counted anew, and the file replaced.
    pagecache::PageFile pages;
    if (pagecache::readPageFile(epubFolder, pages))
        remembered_ = pagecache::stillValid(std::move(pages), countedLayout_, countedFiles_);
    else
        remembered_.assign(countedFiles_.size(), std::nullopt);
}

void TShowBookForm::countChapters(int n) {
    const int last = book->MySpineList.Count() - 1;
    for (currentPaginating = n; currentPaginating <= last; ++currentPaginating) {
        std::optional<pagination::MeasuredChapter>& kept = remembered_[static_cast<size_t>(currentPaginating)];
        // The measuring process starts only for a chapter never counted.
        if (!kept) {
            loadChapterForMeasure(currentPaginating);
            return;
        }
        addCountedChapter(std::move(*kept));
        kept.reset();
    }
    paginationDone();
}

void TShowBookForm::loadChapterForMeasure(int n) {
    currentPaginating = n;
    measurer_->measure(chapterprep::chapterFilePath(epubfolderdoc, book->MySpineList.Get(n).Value), paginatedSize_,
                       EmbeddedWB1->readerStyle(), [this](std::optional<pagination::MeasuredChapter> measured) {
                           chapterDocumentComplete(std::move(measured));
                       });
}

void TShowBookForm::addCountedChapter(pagination::MeasuredChapter measured) {
    totalBookSize = pagination::addChapter(book->MyChapterList, measured.scrollHeight, paginatedSize_.y,
                                           currentPaginating == book->MySpineList.Count() - 1,
                                           std::move(measured.content));
}

void TShowBookForm::chapterDocumentComplete(std::optional<pagination::MeasuredChapter> measured) {
    if (!book || !paginating_) return;
    if (!measured) {
        // No measuring process: no page numbers rather than wrong ones. What
        // was counted is kept for the next opening.
        paginating_ = false;
        paginationFailed_ = true;
        measurer_->stop();
        rememberPages();
        windows_.SearchInBookForm->pagesCounted();
        return;
    }
    countedAnew_ = true;
    addCountedChapter(std::move(*measured));
    countChapters(currentPaginating + 1);
}

void TShowBookForm::paginationDone() {
    paginating_ = false;
    remembered_.clear();
    // Nothing is left to measure: the measuring process goes, and its web
    // engine with it, until pages must be counted again.
    measurer_->stop();
    rememberPages();
    if (!EmbeddedWB1->Busy()) extendToItsPages();
    Timer2.Start(1000);
    showPageStatus();
    windows_.SearchInBookForm->pagesCounted();
}

void TShowBookForm::rememberPages() {
    if (!countedAnew_) return;
    countedAnew_ = false;
    // The file only spares a count: a book folder that refuses it costs the
    // reader nothing but counting again at the next opening.
    try {
        pagecache::writePageFile(epubFolder, countedLayout_, countedFiles_, book->MyChapterList);
    } catch (const fileio::FileError&) {
    }
}

void TShowBookForm::extendToItsPages() {
    // The last page of a chapter is counted whole: the chapter shown gets
    // the blank rest of it, so that going to that page shows it, and the
    // caption then names it.
    if (!paginated() || !outsideSpineDocument_.empty() || currentSpine < 0 ||
        currentSpine >= book->MyChapterList.Count() - 1)
        return;
    EmbeddedWB1->extendTo(book->MyChapterList.Get(currentSpine).totalSize);
}

void TShowBookForm::showPageStatus() {
    // A document outside the spine has no pages: the caption keeps the page
    // of the chapter it was reached from.
    if (!paginated() || !outsideSpineDocument_.empty() || currentSpine < 0 ||
        currentSpine >= book->MyChapterList.Count())
        return;
    const int scrollTop = EmbeddedWB1->verticalScrollPosition();
    // A chapter still loading has no page yet.
    if (scrollTop < 0) return;
    const int page = pagination::currentPage(book->MyChapterList.Get(currentSpine).startSize, scrollTop, pageHeight());
    const wxString caption = wxFromUtf8(
        pagination::pageStatus(text::utf16ToUtf8(titlebook), page, pagination::totalPages(totalBookSize, pageHeight())));
    // Only a new page is worth saying, and never between two lines read.
    viewer::showReadingCaption(*this, *EmbeddedWB1, caption);
}

void TShowBookForm::FormResize(wxSizeEvent& event) {
    event.Skip();
    // Pages are one screen each: a new page height counts them again, once
    // the resizing has settled.
    if (book && event.GetSize() != paginatedSize_ && (paginating_ || !book->MyChapterList.Empty()))
        remeasure_.StartOnce(500);
}

bool TShowBookForm::stillPaginating() {
    if (paginated()) return false;
    EmbeddedWB1->leaveForDialog();
    showMessage(paginationFailed_ ? wxS("Non \u00E8 stato possibile contare le pagine del libro.")
                                  : wxS("Le pagine del libro sono ancora in conteggio: riprova tra qualche secondo."),
                wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok, this);
    backFromDialog();
    return true;
}

void TShowBookForm::Vaiapagina1Click() {
    if (!book || stillPaginating()) return;
    TpageForm& form = *windows_.pageForm;
    form.maxpage = pagination::totalPages(totalBookSize, pageHeight());
    EmbeddedWB1->leaveForDialog();
    const bool chosen = form.ShowModal() == wxID_OK;
    const std::optional<pagination::PageTarget> target =
        chosen ? pagination::pageTarget(book->MyChapterList, totalBookSize, form.currentpage, pageHeight())
               : std::nullopt;
    if (!target) {
        backFromDialog();
        return;
    }
    rememberPlace();
    // The page is read in the chapter, also when asked for from the tree.
    showTree(false);
    navigateToChapter(target->spine, book->MySpineList.Get(target->spine).Value);
    loadautoBookmark = true;
    autobookmarkoffset = target->offset;
}

void TShowBookForm::Informazionilibro1Click() {
    if (!book || stillPaginating()) return;
    TinfobookForm& form = *windows_.infobookForm;
    form.totpage = pagination::totalPages(totalBookSize, pageHeight());
    const int startSize =
        currentSpine >= 0 && currentSpine < book->MyChapterList.Count() ? book->MyChapterList.Get(currentSpine).startSize : 0;
    const int scrolled = outsideSpineDocument_.empty() ? EmbeddedWB1->verticalScrollPosition() : outsideSpineOffset_;
    form.curpage = pagination::currentPage(startSize, std::max(0, scrolled), pageHeight());
    // The entry and the printed page whose places are the last at or before
    // the caret; the page is asked once about the ids of both in the chapter.
    const std::vector<infobook::Place> sections = infobook::placesOf(book->MyIndexList);
    const std::vector<infobook::Place> printed = infobook::placesOf(book->MyPageList);
    std::vector<std::string> ids = infobook::idsInChapter(sections, currentSpine);
    for (std::string& id : infobook::idsInChapter(printed, currentSpine)) ids.push_back(std::move(id));
    // A document outside the spine holds none of the chapter's places.
    const std::vector<std::string> reached = outsideSpineDocument_.empty()
                                                 ? EmbeddedWB1->idsAtOrBeforeCaret(ids).value_or(std::vector<std::string>())
                                                 : std::vector<std::string>();
    const int section = infobook::lastPlaceAtOrBefore(sections, currentSpine, reached);
    form.section = section >= 0 ? book->MyIndexList.Get(section).Value : text::utf16ToUtf8(titlebook);
    const int page = infobook::lastPlaceAtOrBefore(printed, currentSpine, reached);
    form.printedPage = page >= 0 ? std::optional(book->MyPageList.Get(page).Label) : std::nullopt;
    EmbeddedWB1->leaveForDialog();
    form.ShowModal();
    backFromDialog();
}

void TShowBookForm::Vaiapaginastampata1Click() {
    if (!book) return;
    EmbeddedWB1->leaveForDialog();
    if (book->MyPageList.Empty()) {
        showMessage(wxS("Questo libro non ha i numeri di pagina dell'edizione stampata."), wxS("Attenzione"),
                    MsgIcon::Warning, MsgButtons::Ok, this);
        backFromDialog();
        return;
    }
    TprintPageForm& form = *windows_.printPageForm;
    form.pages = &book->MyPageList;
    const bool chosen = form.ShowModal() == wxID_OK;
    form.pages = nullptr;
    if (!chosen || form.chosenPage < 0 || form.chosenPage >= book->MyPageList.Count()) {
        backFromDialog();
        return;
    }
    const epub::TMyPage& page = book->MyPageList.Get(form.chosenPage);
    goToLink(page.Link, page.spineIndex);
}

void TShowBookForm::Aggiunginota1Click() {
    if (!book) return;
    // Where the reader is: the caret's place, which a new layout keeps.
    const std::optional<viewer::HtmlView::CaretPlace> place = EmbeddedWB1->caretPlace();
    if (!place) {
        backFromDialog();
        return;
    }
    EmbeddedWB1->leaveForDialog();
    TnoteTextForm& form = *windows_.noteTextForm;
    if (form.edit(wxS("Aggiungi nota"), wxString())) {
        notes::TNote note;
        note.spIndex = currentSpine;
        note.element = place->element;
        note.character = place->character;
        note.measuredElement = place->measuredElement;
        note.time = nowAsReadDate();
        note.text = toUtf16(form.Memo1->GetValue());
        windows_.noteForm->addNote(std::move(note));
    }
    backFromDialog();
}

std::vector<std::string> TShowBookForm::notePages() {
    std::vector<std::string> pages;
    for (const notes::TNote& note : windows_.noteForm->noteList) {
        const std::optional<int> page =
            paginated() ? notes::notePage(book->MyChapterList, note, pageHeight()) : std::nullopt;
        pages.push_back(page ? std::to_string(*page) : std::string());
    }
    return pages;
}

void TShowBookForm::Aprinote1Click() {
    if (!book) return;
    TnoteForm& form = *windows_.noteForm;
    EmbeddedWB1->leaveForDialog();
    if (!form.ShowModal(windows_.OptionForm->color(), notePages())) {
        backFromDialog();
        return;
    }
    const notes::TNote& note = form.noteList.Get(form.selectNote);
    if (!chapterInBookOrSaySo(note.spIndex, wxS("Questa nota indica un capitolo che nel libro non c'\u00E8."))) return;
    rememberPlace();
    showTree(false);
    navigateToChapter(note.spIndex, book->MySpineList.Get(note.spIndex).Value);
    notePlace_ = std::pair(note.element, note.character);
}

void TShowBookForm::Aggiungisegnalibro1Click() {
    if (!book || stillPaginating()) return;
    // Where the reader is: the caret, or the page shown.
    const int offset = chapterReadingOffset();
    if (offset < 0) {
        backFromDialog();
        return;
    }
    const int page = pagination::currentPage(book->MyChapterList.Get(currentSpine).startSize, offset, pageHeight());
    windows_.bookmarkForm->addRecord(text::utf8ToUtf16(bookmarks::bookmarkTitle(book->MyIndexList, currentSpine)),
                                     currentSpine, offset, page);
    EmbeddedWB1->leaveForDialog();
    showMessage(wxS("Segnalibro inserito"), wxS("Informazione"), MsgIcon::Information, MsgButtons::Ok, this);
    backFromDialog();
}

void TShowBookForm::Apriseganlibri1Click() {
    if (!book) return;
    TbookmarkForm& form = *windows_.bookmarkForm;
    EmbeddedWB1->leaveForDialog();
    if (!form.ShowModal(windows_.OptionForm->color())) {
        backFromDialog();
        return;
    }
    const bookmarks::TbkmRecord& bookmark = form.bkmRecordList.Get(form.selectBookmark);
    if (!chapterInBookOrSaySo(bookmark.spIndex,
                              wxS("Questo segnalibro indica un capitolo che nel libro non c'\u00E8.")))
        return;
    rememberPlace();
    showTree(false);
    navigateToChapter(bookmark.spIndex, book->MySpineList.Get(bookmark.spIndex).Value);
    loadautoBookmark = true;
    autobookmarkoffset = bookmark.offset;
}

bool TShowBookForm::chapterInBookOrSaySo(int spine, const wxString& refusal) {
    if (spine >= 0 && spine < book->MySpineList.Count()) return true;
    showMessage(refusal, wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok, this);
    backFromDialog();
    return false;
}

void TShowBookForm::changeFontZoom(bool up) {
    if (!book) return;
    TbookmarkForm& marks = *windows_.bookmarkForm;
    if (!marks.bkmRecordList.Empty()) {
        EmbeddedWB1->leaveForDialog();
        if (showMessage(wxS("Attenzione. Tutti i segnalibri verranno cancellati"), wxS("Attenzione"), MsgIcon::None,
                        MsgButtons::OkCancel, this) != MsgResult::Ok) {
            backFromDialog();
            return;
        }
        marks.eraseBookmarks();
    }
    TOptionForm& options = *windows_.OptionForm;
    options.setZoom(stylesheet::changedZoom(options.zoom(), up));
    writeStyleSheet();
    // The chapter again at the new size, the reader where the caret was;
    // its pages are counted anew, the page numbers being those of the size.
    const int caretElement = EmbeddedWB1->caretElementIndex();
    EmbeddedWB1->reloadDocument();
    landOnElementAt(caretElement);
    startPaginating();
}

void TShowBookForm::landOnElementAt(int caretElement) {
    focusView();
    if (caretElement < 0 || !EmbeddedWB1->landOnElement(caretElement)) EmbeddedWB1->landOnFirstText();
}

void TShowBookForm::trovanelcapitolo1Click() {
    if (!book) return;
    // Every find starts from the chapter as its file has it: earlier
    // highlights go, and the numbering starts at 1 again. Without a match
    // the reader is back on the element the caret was in.
    const int caretElement = EmbeddedWB1->caretElementIndex();
    EmbeddedWB1->reloadDocument();
    EmbeddedWB1->leaveForDialog();
    TFindText1& form = *windows_.FindText1;
    if (form.ShowModal() != wxID_OK) {
        landOnElementAt(caretElement);
        return;
    }
    itemfind = EmbeddedWB1->markMatches(toUtf8(form.Edit1->GetValue()));
    if (itemfind == 0) {
        showMessage(wxS("Nessuna corrispondenza trovata"), wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok, this);
        landOnElementAt(caretElement);
        return;
    }
    Cercaancora1->Enable(true);
    Cancellaricerca1->Enable(true);
    currentitemfind = 1;
    goToMatch(currentitemfind);
}

void TShowBookForm::Cercaancora1Click() {
    if (itemfind == 0) return;
    ++currentitemfind;
    if (currentitemfind > itemfind) {
        EmbeddedWB1->leaveForDialog();
        // On No the next "Cerca ancora" asks again; the reader stays on the
        // last match.
        if (showMessage(wxS("Nessun altro elemento da cercare. Vado al primo elemento da inizio pagina?"),
                        wxS("Attenzione"), MsgIcon::None, MsgButtons::YesNo, this) != MsgResult::Yes) {
            goToMatch(itemfind);
            return;
        }
        currentitemfind = 1;
    }
    goToMatch(currentitemfind);
}

void TShowBookForm::Cancellaricerca1Click() {
    if (!book) return;
    const int caretElement = EmbeddedWB1->caretElementIndex();
    EmbeddedWB1->reloadDocument();
    Cercaancora1->Enable(false);
    Cancellaricerca1->Enable(false);
    landOnElementAt(caretElement);
}

bool TShowBookForm::goToMatch(int n) {
    focusView();
    return EmbeddedWB1->goToMatch(n).focused;
}

void TShowBookForm::trovanellibro1Click() {
    if (!book) return;
    TSearchInBookForm& form = *windows_.SearchInBookForm;
    form.pageSize = pageHeight();
    EmbeddedWB1->leaveForDialog();
    const std::optional<booksearch::TMySearch> hit = form.chooseHit(windows_.OptionForm->color());
    if (!hit || hit->spIndex < 0 || hit->spIndex >= book->MySpineList.Count()) {
        backFromDialog();
        return;
    }
    rememberPlace();
    // The hit is read in the chapter, also when asked for from the tree.
    showTree(false);
    navigateToChapter(hit->spIndex, book->MySpineList.Get(hit->spIndex).Value);
    searchItem_ = *hit;
    gotosearchItem = true;
}

void TShowBookForm::setUTF8() {
    // Pictures in the spine are shown as they are: rewriting an image as
    // text would break it.
    const std::vector<std::string> hrefs =
        chapterprep::hrefsInsideBook(epubFolder, epubfolderdoc, epub::spineHrefs(book->MySpineList, true));
    std::vector<std::string> failures = chapterprep::setUTF8(epubfolderdoc, hrefs, lastReadEncoding_).failures;
    try {
        writeStyleSheet();
    } catch (const fileio::FileError& e) {
        failures.push_back(e.what());
    }
    if (failures.empty()) return;
    // The first error in full; the others, often the same in every chapter,
    // only counted. One paragraph: the screen reader speaks a box's text as
    // one utterance, and its log, which the listening tests read, then holds
    // it on one line.
    std::string text = errorMessageText(failures.front());
    if (failures.size() == 2) text += " C'\xC3\xA8 stato un altro errore.";
    if (failures.size() > 2) text += " Ci sono stati altri " + std::to_string(failures.size() - 1) + " errori.";
    throw fileio::FileError(text);
}

void TShowBookForm::writeStyleSheet() {
    const TOptionForm* options = windows_.OptionForm;
    setListColor(TreeView1, options->color());
    // The book's own style would win over the file's rules for the body:
    // the views lay the reader's choice over every element.
    EmbeddedWB1->setReaderStyle({options->zoom(), options->color()});
    stylesheet::writeStyleSheet(epubfolderdoc,
                                chapterprep::hrefsInsideBook(epubFolder, epubfolderdoc, epub::spineHrefs(book->MySpineList)),
                                options->zoom(), options->color(), lastReadEncoding_);
}

void TShowBookForm::setIndexView() {
    treeModel_->clear();
    const wxDataViewItem root = treeModel_->add(wxDataViewItem(), wxFromUtf16(titlebook), IndexTreeModel::kTitleNode);
    const std::vector<int> parents = epub::indexViewParents(book->MyIndexList);
    std::vector<wxDataViewItem> nodes;
    nodes.reserve(parents.size());
    for (size_t i = 0; i < parents.size(); ++i) {
        const int parent = parents[i];
        const wxDataViewItem under = parent == epub::kParentRoot       ? root
                                     : parent == epub::kParentTopLevel ? wxDataViewItem()
                                                                       : nodes[static_cast<size_t>(parent)];
        nodes.push_back(treeModel_->add(under, wxFromUtf8(book->MyIndexList.Get(static_cast<int>(i)).Value),
                                        static_cast<int>(i)));
    }
    treeModel_->built();
    for (const wxDataViewItem& item : treeModel_->allItems()) TreeView1->Expand(item);
}

void TShowBookForm::openAutoBookmark() {
    const epub::TMySpineList& spine = book->MySpineList;
    // Without a position of this book to go back to, it opens at its start.
    if (readingposition::ReadingPosition position;
        readingposition::readReadingPosition(epubFolder, spine.Count(), position)) {
        navigateToChapter(position.spine, spine.Get(position.spine).Value);
        autobookmarkoffset = position.offset;
        loadautoBookmark = true;
        return;
    }
    const epub::TMyIndexList& index = book->MyIndexList;
    if (!index.Empty()) {
        const int first = index.Get(0).spineIndex;
        navigateToChapter(first == epub::kNoSpineIndex ? 0 : first, index.Get(0).Link);
        // The entry's fragment is landed on as a table-of-contents jump is.
        createlink = linkFragment(index.Get(0).Link);
    } else if (!spine.Empty()) {
        navigateToChapter(0, spine.Get(0).Value);
    }
    focusView();
}

void TShowBookForm::saveAutoBookmark() {
    readingposition::writeReadingPosition(epubFolder, {chapterReadingOffset(), currentSpine});
}

void TShowBookForm::goToOffset(int offset) {
    focusView();
    // A document without an element to land on: from its top, spoken all
    // the same.
    if (!EmbeddedWB1->landAtOffset(offset)) EmbeddedWB1->landOnFirstText();
}

void TShowBookForm::goToAnchor(const std::string& id) {
    focusView();
    // A fragment that names nothing: the chapter from its top, spoken from
    // its first text all the same.
    if (!EmbeddedWB1->landOnId(id)) EmbeddedWB1->landOnFirstText();
}

void TShowBookForm::openIndexEntry(int n) {
    if (!book || n < 0 || n >= book->MyIndexList.Count()) return;
    const epub::TMyIndex& entry = book->MyIndexList.Get(n);
    goToLink(entry.Link, entry.spineIndex);
}

void TShowBookForm::goToLink(const std::string& link, int spineIndex) {
    if (const viewer::HtmlView::Element marker = EmbeddedWB1->getElementById("hitlink")) EmbeddedWB1->removeNode(marker);
    Cercaancora1->Enable(false);
    Cancellaricerca1->Enable(false);
    rememberPlace();
    showTree(false);
    if (spineIndex != epub::kNoSpineIndex)
        navigateToChapter(spineIndex, link);
    else
        showOutsideSpine(chapterprep::chapterFilePath(epubfolderdoc, link), std::max(0, chapterReadingOffset()));
    createlink = linkFragment(link);
}

void TShowBookForm::EmbeddedWB1DocumentComplete() {
    // A load that completes after the book was closed has nothing to act on.
    if (!book) return;
    chapterShown_ = true;
    extendToItsPages();
    Cercaancora1->Enable(false);
    Cancellaricerca1->Enable(false);
    if (returnTo_) {
        const int element = returnTo_->element;
        returnTo_.reset();
        landOnElementAt(element);
    } else if (createlink.empty()) {
        focusView();
        // Without a jump still to come the reader lands on the chapter's
        // first text, so that the screen reader speaks where reading begins.
        if (!loadautoBookmark && !gotosearchItem && !notePlace_) EmbeddedWB1->landOnFirstText();
    } else {
        goToAnchor(createlink);
        createlink.clear();
    }
    if (loadautoBookmark) {
        loadautoBookmark = false;
        goToOffset(autobookmarkoffset);
    }
    if (gotosearchItem) {
        // Every match of the search marked, the hit's own one focused; "Cerca
        // ancora" stays off, as after any load.
        gotosearchItem = false;
        itemfind = EmbeddedWB1->markMatches(searchItem_.Value);
        if (itemfind == 0 || !goToMatch(searchItem_.counterLk)) EmbeddedWB1->landOnFirstText();
    }
    if (notePlace_) {
        // A place the chapter no longer has: its start, spoken all the same.
        const auto [element, character] = *notePlace_;
        notePlace_.reset();
        if (!EmbeddedWB1->landOnPlace(element, character)) EmbeddedWB1->landOnFirstText();
    }
    if (waitingToPaginate_ && activated_) {
        waitingToPaginate_ = false;
        CallAfter(&TShowBookForm::paginateAtThisSize);
    }
}

void TShowBookForm::EmbeddedWB1KeyDown(viewer::ViewKey& key) {
    // Ctrl+O would open a file dialog of the browser engine's own.
    if (key.ctrl && (key.keyCode == 'O' || key.keyCode == 'o')) key.keyCode = 0;
    // The engine takes Alt+Left for its own history, before the menu could:
    // "Torna indietro" is run from here, once.
    if (key.alt && !key.ctrl && !key.shift && key.keyCode == WXK_LEFT) {
        key.keyCode = 0;
        CallAfter(&TShowBookForm::Tornaindietro1Click);
    }
}

void TShowBookForm::showTree(bool tree) {
    TreeView1->Show(tree);
    EmbeddedWB1->Show(!tree);
    Layout();
}

void TShowBookForm::Indice1Click() {
    showTree(true);
    TreeView1->SetFocus();
}

void TShowBookForm::Libro1Click() {
    showTree(false);
    returnToDocument();
}

void TShowBookForm::focusView() {
    // A chapter loaded while the tree is shown (the next chapter, say) does
    // not take the focus from the tree the reader is in; "Libro" lands there.
    if (!TreeView1->IsShown()) EmbeddedWB1->SetFocus();
}

void TShowBookForm::returnToDocument() {
    EmbeddedWB1->SetFocus();
    // Back where the reader was, spoken again; a chapter still loading lands
    // when it has loaded.
    if (!EmbeddedWB1->Busy()) EmbeddedWB1->landAtCaret();
}

void TShowBookForm::showChapter(int spine) { navigateToChapter(spine, book->MySpineList.Get(spine).Value); }

void TShowBookForm::clearPendingJumps() {
    createlink.clear();
    loadautoBookmark = false;
    gotosearchItem = false;
    notePlace_.reset();
    returnTo_.reset();
}

void TShowBookForm::navigateToChapter(int spine, std::string_view href) {
    clearPendingJumps();
    currentSpine = spine;
    outsideSpineDocument_.clear();
    EmbeddedWB1->NavigateHref(epubfolderdoc, href);
}

void TShowBookForm::showOutsideSpine(const std::string& filePath, int chapterOffset) {
    clearPendingJumps();
    outsideSpineDocument_ = filePath;
    outsideSpineOffset_ = chapterOffset;
    EmbeddedWB1->Navigate(filePath);
}

int TShowBookForm::chapterReadingOffset() {
    return outsideSpineDocument_.empty() ? EmbeddedWB1->readingOffset() : outsideSpineOffset_;
}

void TShowBookForm::rememberPlace() {
    // A jump before the last one has landed leaves no place of its own.
    if (!chapterShown_ || EmbeddedWB1->Busy()) return;
    history_.push({currentSpine, outsideSpineDocument_, EmbeddedWB1->caretElementIndex(), outsideSpineOffset_});
}

void TShowBookForm::followLink(const std::string& url) {
    if (!book) return;
    const booklinks::Book links{epubFolder, epubfolderdoc, epub::spineHrefs(book->MySpineList)};
    const std::string shownUrl = EmbeddedWB1->documentUrl();
    const booklinks::LinkTarget target =
        booklinks::resolveLink(links, shownUrl, url, outsideSpineDocument_.empty() ? currentSpine : -1);
    if (target.kind == booklinks::LinkKind::Web) {
        openWebLink(target.url);
        return;
    }
    if (target.kind == booklinks::LinkKind::Refused) {
        EmbeddedWB1->leaveForDialog();
        showMessage(wxS("Questo collegamento porta fuori dal libro."), wxS("Attenzione"), MsgIcon::Information,
                    MsgButtons::Ok, this);
        backFromDialog();
        return;
    }
    const bool shownHere = !EmbeddedWB1->Busy() && booklinks::resolveLink(links, shownUrl, "").filePath == target.filePath;
    rememberPlace();
    if (shownHere) {
        // Another place of the document shown: no reload.
        if (target.fragment.empty()) {
            focusView();
            EmbeddedWB1->landOnFirstText();
        } else {
            goToAnchor(target.fragment);
        }
        return;
    }
    if (target.spineIndex >= 0)
        navigateToChapter(target.spineIndex, book->MySpineList.Get(target.spineIndex).Value);
    else
        showOutsideSpine(target.filePath, std::max(0, chapterReadingOffset()));
    createlink = target.fragment;
}

void TShowBookForm::openWebLink(const std::string& url) {
    // The reading view shows the book only: the web opens in the browser,
    // if the reader wants it.
    EmbeddedWB1->leaveForDialog();
    if (showMessage(wxS("Aprire nel browser il collegamento esterno ") + wxFromUtf8(url) + wxS("?"), wxS("Attenzione"),
                    MsgIcon::Question, MsgButtons::YesNo, this) == MsgResult::Yes &&
        !openInBrowser(url))
        showMessage(wxS("Non \u00E8 stato possibile aprire il collegamento nel browser."), wxS("Attenzione"),
                    MsgIcon::Warning, MsgButtons::Ok, this);
    backFromDialog();
}

void TShowBookForm::Tornaindietro1Click() {
    if (!book) return;
    std::optional<jumphistory::Place> place = history_.pop();
    if (!place || place->spine < 0 || place->spine >= book->MySpineList.Count()) {
        EmbeddedWB1->leaveForDialog();
        showMessage(wxS("Nessuna posizione precedente."), wxS("Attenzione"), MsgIcon::Information, MsgButtons::Ok,
                    this);
        backFromDialog();
        return;
    }
    showTree(false);
    if (chapterShown_ && !EmbeddedWB1->Busy() && place->spine == currentSpine &&
        place->document == outsideSpineDocument_) {
        landOnElementAt(place->element);
        return;
    }
    if (place->document.empty())
        navigateToChapter(place->spine, book->MySpineList.Get(place->spine).Value);
    else {
        currentSpine = place->spine;
        showOutsideSpine(place->document, place->chapterOffset);
    }
    returnTo_ = std::move(place);
}

void TShowBookForm::Capitoloprecedente1Click() {
    if (book && currentSpine > 0) showChapter(currentSpine - 1);
}

void TShowBookForm::Capitolosuccessivo1Click() {
    if (book && currentSpine < book->MySpineList.Count() - 1) showChapter(currentSpine + 1);
}

void TShowBookForm::AiutoComandi1Click() {
    EmbeddedWB1->leaveForDialog();
    windows_.ShowCommandForm->showHelpFile(windows_.MainForm->FolderProg + "/bookcmd.txt");
    backFromDialog();
}

void TShowBookForm::backFromDialog() {
    if (TreeView1->IsShown())
        TreeView1->SetFocus();
    else
        returnToDocument();
}

void TShowBookForm::openSelectedEntry() {
    const wxDataViewItem item = TreeView1->GetSelection();
    if (!item.IsOk() || !book || book->MyIndexList.Empty()) return;
    openIndexEntry(std::max(0, treeModel_->entryOf(item)));
}

void TShowBookForm::TreeView1KeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        openSelectedEntry();  // consumed, so the tree does not activate the node as well
        return;
    }
    event.Skip();
}

void TShowBookForm::TreeView1DblClick(wxDataViewEvent&) { openSelectedEntry(); }

void TShowBookForm::TreeView1Enter(wxFocusEvent& event) {
    event.Skip();
    // As in the library list: the node the screen reader speaks is the one
    // Enter opens.
    if (TreeView1->GetSelection().IsOk()) return;
    wxDataViewItem item = TreeView1->GetCurrentItem();
    if (!item.IsOk()) {
        const std::vector<wxDataViewItem> top = treeModel_->topLevelItems();
        if (top.empty()) return;
        item = top.front();
    }
    TreeView1->Select(item);
}

void TShowBookForm::FormIconize(wxIconizeEvent& event) {
    event.Skip();
    if (event.IsIconized() && mywsstate == 3) mywsstate = 2;
}

void TShowBookForm::ApplicationEvents1Activate(wxActivateEvent& event) {
    event.Skip();
    if (event.GetActive() && book) activated_ = true;
    if (event.GetActive() && waitingToPaginate_ && book) {
        waitingToPaginate_ = false;
        CallAfter(&TShowBookForm::paginateAtThisSize);
    }
    if (event.GetActive() && mywsstate == 2) {
        Iconize(false);
        Maximize();
        mywsstate = 3;
    }
}

void TShowBookForm::FormClose(wxCloseEvent&) {
    windows_.MainForm->showAfterReading();
    Timer2.Stop();
    remeasure_.Stop();
    measurer_->stop();
    // A count not finished is kept as far as it got.
    if (paginating_) rememberPages();
    paginating_ = false;
    waitingToPaginate_ = false;
    remembered_.clear();
    book.reset();
    // The bookmarks, then the position; a folder that refuses them must not
    // keep the reader in the book.
    try {
        if (bookmarksLoaded_) windows_.bookmarkForm->freebookmark();
    } catch (...) {
        reportExceptionInFlight();
    }
    try {
        if (chapterShown_) saveAutoBookmark();
    } catch (...) {
        reportExceptionInFlight();
    }
    // The library holds no web engine: the next book starts it anew.
    EmbeddedWB1->release();
    endModalFrame(this);
}
