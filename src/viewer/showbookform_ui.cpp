#include "viewer/showbookform_ui.h"

#include <algorithm>
#include <utility>
#include <variant>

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
#include "platform/wxtext.h"
#include "search/bookmarkform_ui.h"
#include "search/bookmarks.h"
#include "search/highlightcommands_ui.h"
#include "search/noteform_ui.h"
#include "search/notes.h"
#include "search/searchinbookform_ui.h"
#include "shell/program_ui.h"
#include "speech/listening_ui.h"
#include "viewer/booklinks.h"
#include "viewer/chaptermeasurer_ui.h"
#include "viewer/formulaexplorer_ui.h"
#include "viewer/formulawords_ui.h"
#include "viewer/htmlview_ui.h"
#include "viewer/indextree_ui.h"
#include "viewer/readingcaption_ui.h"
#include "viewer/readerstyle_ui.h"
#include "viewer/readingposition.h"
#include "viewer/stylesheet.h"

namespace {

// An item of the reading window's menus.
struct Command {
    const char* menu;     // the caption of its menu
    const char* caption;  // with its shortcut after a tab
    void (TShowBookForm::*run)();
    wxItemKind kind = wxITEM_NORMAL;
};

// The menus in this order, their items each under its own.
const Command kCommands[] = {
    {"&Leggi", "&Indice\tF4", &TShowBookForm::Indice1Click},
    {"&Leggi", "&Libro\tF5", &TShowBookForm::Libro1Click},
    {"&Leggi", "Capitolo &precedente\tF6", &TShowBookForm::Capitoloprecedente1Click},
    {"&Leggi", "Capitolo &successivo\tF7", &TShowBookForm::Capitolosuccessivo1Click},
    {"&Leggi", "T&orna indietro\tAlt+Left", &TShowBookForm::Tornaindietro1Click},
    {"&Leggi", "&Esplora formula\tCtrl+M", &TShowBookForm::Esploraformula1Click},
    {"&Leggi", "Informazioni li&bro\tF10", &TShowBookForm::Informazionilibro1Click},
    {"&Leggi", "&Diminuisci font\tF11", &TShowBookForm::Diminuiscifont1Click},
    {"&Leggi", "&Aumenta font\tF12", &TShowBookForm::Aumentafont1Click},
    {"&Leggi", "Asp&etto del testo\tShift+F12", &TShowBookForm::Aspettodeltesto1Click},
    {"&Leggi", "&Torna alla libreria\tAlt+F4", &TShowBookForm::Esci1Click},
    {"&Cerca", "&Trova nel capitolo\tCtrl+F", &TShowBookForm::trovanelcapitolo1Click},
    {"&Cerca", "C&erca ancora\tCtrl+G", &TShowBookForm::Cercaancora1Click},
    {"&Cerca", "&Cancella ricerca\tCtrl+E", &TShowBookForm::Cancellaricerca1Click},
    {"&Cerca", "Trova nel &libro\tCtrl+Shift+F", &TShowBookForm::trovanellibro1Click},
    {"&Cerca", "&Vai a pagina\tCtrl+P", &TShowBookForm::Vaiapagina1Click},
    {"&Cerca", "Vai a pagina &stampata\tCtrl+Shift+P", &TShowBookForm::Vaiapaginastampata1Click},
    {"&Segnalibri", "&Apri segnalibri\tShift+F9", &TShowBookForm::Apriseganlibri1Click},
    {"&Segnalibri", "A&ggiungi segnalibro\tF9", &TShowBookForm::Aggiungisegnalibro1Click},
    {"&Segnalibri", "Apri &note\tCtrl+Shift+F9", &TShowBookForm::Aprinote1Click},
    {"&Segnalibri", "Aggiungi n&ota\tCtrl+F9", &TShowBookForm::Aggiunginota1Click},
    {"&Ascolta", "&Leggi ad alta voce\tF8", &TShowBookForm::Leggiadaltavoce1Click},
    {"&Ascolta", "Frase &precedente\tCtrl+F6", &TShowBookForm::Fraseprecedente1Click},
    {"&Ascolta", "Frase &successiva\tCtrl+F7", &TShowBookForm::Frasesuccessiva1Click},
    {"&Ascolta", "Pi\xC3\xB9 &veloce\tCtrl+F12", &TShowBookForm::Piuveloce1Click},
    {"&Ascolta", "Pi\xC3\xB9 le&nto\tCtrl+F11", &TShowBookForm::Piulento1Click},
    {"&Ascolta", "&Esci dalla struttura\tCtrl+Shift+F7", &TShowBookForm::Escidallastruttura1Click},
    {"&Ascolta", "&Impostazioni voce\tCtrl+F8", &TShowBookForm::Impostazionivoce1Click},
    {"&Segnalibri", "&Evidenzia\tCtrl+H", &TShowBookForm::Evidenzia1Click},
    {"&Segnalibri", "Apri e&videnziazioni\tCtrl+Shift+H", &TShowBookForm::Aprievidenziazioni1Click},
    {"&Segnalibri", "Evidenziazione s&uccessiva\tCtrl+J", &TShowBookForm::Evidenziazionesuccessiva1Click},
    {"&Segnalibri", "Evidenziazione p&recedente\tCtrl+Shift+J", &TShowBookForm::Evidenziazioneprecedente1Click},
    {"&Segnalibri", "&Mostra le evidenziazioni\tCtrl+Shift+E", &TShowBookForm::Mostraleevidenziazioni1Click,
     wxITEM_CHECK},
    {"&?", "&Aiuto comandi", &TShowBookForm::AiutoComandi1Click},
};

template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

}  // namespace

TShowBookForm::TShowBookForm(wxWindow* parent, ProgramWindows& windows)
    : wxFrame(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
              wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCAPTION | wxRESIZE_BORDER | wxCLOSE_BOX),
      pages(std::make_unique<viewer::ChapterMeasurer>(), [this] { paginationDone(); }),
      windows_(windows) {
    auto* bar = new wxMenuBar;
    std::vector<std::pair<std::string, wxMenu*>> menus;
    int id = wxID_HIGHEST + 1;
    for (const Command& command : kCommands) {
        if (menus.empty() || menus.back().first != command.menu) {
            menus.emplace_back(command.menu, new wxMenu);
            bar->Append(menus.back().second, wxString::FromUTF8(command.menu));
        }
        wxMenuItem* item =
            menus.back().second->Append(id, wxString::FromUTF8(command.caption), wxEmptyString, command.kind);
        if (command.run == &TShowBookForm::Cercaancora1Click) Cercaancora1 = item;
        if (command.run == &TShowBookForm::Cancellaricerca1Click) Cancellaricerca1 = item;
        if (command.run == &TShowBookForm::Mostraleevidenziazioni1Click) Mostraleevidenziazioni1 = item;
        Bind(wxEVT_MENU, [this, run = command.run](wxCommandEvent&) { (this->*run)(); }, id++);
    }
    SetMenuBar(bar);
    Cercaancora1->Enable(false);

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
    listening = std::make_unique<speech::Listening>(*EmbeddedWB1, static_cast<speech::ListeningWindow&>(*this));
    explorer_ = std::make_unique<viewer::FormulaExplorer>(*EmbeddedWB1);
    formulaWords_ = std::make_unique<viewer::FormulaWords>(*EmbeddedWB1);
    highlights = linkHighlights();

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
    book = std::make_unique<BookModel>();
    place.openBook();
    showTree(false);
    // Hits of another book can no longer be chosen.
    windows_.SearchInBookForm->clearSearch();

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
    openBookForListening();
    formulaWords_->open(epubFolder, epubfolderdoc, book->MySpineList);
    // Before the first chapter completes: its highlights are shown then.
    highlights->openBook(epubFolder, windows_.settings.showHighlights);
    Mostraleevidenziazioni1->Check(windows_.settings.showHighlights);
    openAutoBookmark();
    startPaginating();
    windows_.bookmarkForm->loadbookmarkfile(bookmarks::bookmarkFilePath(epubfolderdoc));
    bookmarksLoaded_ = true;
    windows_.noteForm->loadnotefile(notes::noteFilePath(epubFolder));
    SetTitle(wxFromUtf16(titlebook));
    if (!preparationError.empty()) throw fileio::FileError(preparationError);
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
    const ReaderSettings& settings = windows_.settings;
    setListColor(TreeView1, settings.color);
    // The book's own style would win over the file's rules for the body:
    // the views lay the reader's choice over every element.
    EmbeddedWB1->setReaderStyle(readerStyleFor(settings));
    stylesheet::writeStyleSheet(epubfolderdoc,
                                chapterprep::hrefsInsideBook(epubFolder, epubfolderdoc, epub::spineHrefs(book->MySpineList)),
                                settings.zoom, settings.color, lastReadEncoding_);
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
        showChapter(position.spine, readerplace::Offset{position.offset});
    } else if (!book->MyIndexList.Empty()) {
        // The first entry is landed on as a table-of-contents jump is.
        const epub::TMyIndex& first = book->MyIndexList.Get(0);
        goToLink(first.Link, first.spineIndex);
    } else if (!spine.Empty()) {
        showChapter(0, readerplace::FirstText{});
    }
    focusView();
}

void TShowBookForm::saveAutoBookmark() {
    readingposition::writeReadingPosition(epubFolder, {chapterReadingOffset(), place.currentSpine});
}

int TShowBookForm::pageHeight() const { return EmbeddedWB1->GetSize().y; }

bool TShowBookForm::paginated() const {
    const wxSize size = EmbeddedWB1->GetSize();
    return book && pages.counted() && pages.size() == pagecounter::Size{size.x, size.y};
}

void TShowBookForm::startPaginating() {
    Timer2.Stop();
    waitingToPaginate_ = false;
    pages.forget();
    if (!book) return;
    // The window has its size once the window manager has made it active,
    // and the reader hears the first chapter sooner when the counting waits
    // for it too. Counted anew later, the pages need not wait for the window
    // to be active: a search waiting for them may stand in front of it.
    if (!IsShownOnScreen() || !activated_ || EmbeddedWB1->Busy()) {
        waitingToPaginate_ = true;
        return;
    }
    // The chapters are measured one after another at the visible view's
    // size, in a process of their own that the screen reader does not hear.
    const wxSize size = EmbeddedWB1->GetSize();
    const stylesheet::ReaderStyle style = EmbeddedWB1->readerStyle();
    pages.startPaginating({epubFolder, epubfolderdoc, epub::spineHrefs(book->MySpineList)}, {size.x, size.y}, style,
                          viewer::layoutRules(style.color));
}

void TShowBookForm::paginateAtThisSize() {
    const wxSize size = EmbeddedWB1->GetSize();
    if (book && pages.size() != pagecounter::Size{size.x, size.y}) startPaginating();
}

void TShowBookForm::paginationDone() {
    if (pages.counted()) moveBookmarksToNewLayout();
    if (pages.counted()) {
        if (!EmbeddedWB1->Busy()) extendToItsPages();
        Timer2.Start(1000);
        showPageStatus();
    }
    // The search that waited for the pages goes on.
    if (std::function<void()> counted = std::exchange(whenCounted_, nullptr)) counted();
}

void TShowBookForm::extendToItsPages() {
    // The last page of a chapter is counted whole: the chapter shown gets
    // the blank rest of it, so that going to that page shows it, and the
    // caption then names it.
    const int spine = place.currentSpine;
    if (!paginated() || !place.outsideDocument().empty() || spine < 0 || spine >= pages.MyChapterList.Count() - 1)
        return;
    EmbeddedWB1->extendTo(pages.MyChapterList.Get(spine).totalSize);
}

void TShowBookForm::showPageStatus() {
    // A document outside the spine has no pages: the caption keeps the page
    // of the chapter it was reached from.
    if (!paginated() || !place.outsideDocument().empty() || place.currentSpine >= pages.MyChapterList.Count())
        return;
    // The screen reader speaks a new caption, and would cut into the voice
    // at every page it reads: the caption waits until listening stops.
    if (listening->listening()) return;
    const int scrollTop = EmbeddedWB1->verticalScrollPosition();
    // A chapter still loading has no page yet.
    if (scrollTop < 0) return;
    const wxString caption = wxFromUtf8(pagination::pageStatus(
        text::utf16ToUtf8(titlebook), pageAt(scrollTop), pagination::totalPages(pages.totalBookSize, pageHeight())));
    // Only a new page is worth saying, and never between two lines read.
    viewer::showReadingCaption(*this, *EmbeddedWB1, caption);
}

int TShowBookForm::pageAt(int offset) const {
    const int spine = place.currentSpine;
    const int startSize =
        spine >= 0 && spine < pages.MyChapterList.Count() ? pages.MyChapterList.Get(spine).startSize : 0;
    return pagination::currentPage(startSize, std::max(0, offset), pageHeight());
}

void TShowBookForm::FormResize(wxSizeEvent& event) {
    event.Skip();
    // Pages are one screen each: a new page height counts them again, once
    // the resizing has settled.
    const wxSize size = event.GetSize();
    if (book && pages.size() != pagecounter::Size{size.x, size.y} &&
        (pages.counting() || !pages.MyChapterList.Empty()))
        remeasure_.StartOnce(500);
}

bool TShowBookForm::stillPaginating() {
    if (paginated()) return false;
    tell(pages.failed() ? wxS("Non \u00E8 stato possibile contare le pagine del libro.")
                        : wxS("Le pagine del libro sono ancora in conteggio: riprova tra qualche secondo."),
         MsgIcon::Warning);
    return true;
}

void TShowBookForm::openIndexEntry(int n) {
    if (!book || n < 0 || n >= book->MyIndexList.Count()) return;
    const epub::TMyIndex& entry = book->MyIndexList.Get(n);
    goToLink(entry.Link, entry.spineIndex);
}

void TShowBookForm::goToLink(const std::string& link, int spineIndex) {
    // Nothing is shown yet as a book opens on its first entry: asking the
    // page would wait for the engine to start before the chapter is asked for.
    if (place.chapterShown())
        if (const viewer::HtmlView::Element marker = EmbeddedWB1->getElementById("hitlink"))
            EmbeddedWB1->removeNode(marker);
    enableFindAgain(false);
    rememberPlace();
    showTree(false);
    if (spineIndex != epub::kNoSpineIndex)
        showChapter(spineIndex, readerplace::landingForHref(link));
    else
        showOutsideSpine(chapterprep::chapterFilePath(epubfolderdoc, link), readerplace::landingForHref(link));
}

void TShowBookForm::jumpToChapter(int spine, readerplace::Landing landing) {
    rememberPlace();
    showTree(false);
    showChapter(spine, std::move(landing));
}

void TShowBookForm::showChapter(int spine, readerplace::Landing landing) {
    listening->jumpStarted();
    load(place.showChapter(spine, std::move(landing)));
}

void TShowBookForm::showOutsideSpine(const std::string& filePath, readerplace::Landing landing) {
    listening->jumpStarted();
    load(place.showOutsideSpine(filePath, std::max(0, chapterReadingOffset()), std::move(landing)));
}

void TShowBookForm::load(const readerplace::Load& target) {
    EmbeddedWB1->Navigate(target.outsideDocument.empty()
                              ? chapterprep::chapterFilePath(epubfolderdoc, book->MySpineList.Get(target.spine).Value)
                              : target.outsideDocument);
}

void TShowBookForm::EmbeddedWB1DocumentComplete() {
    // A load that completes after the book was closed has nothing to act on.
    if (!book) return;
    explorer_->stop();
    extendToItsPages();
    enableFindAgain(false);
    // The chapter's highlights marked before the reader lands in it.
    highlights->documentComplete();
    land(place.documentComplete());
    listening->documentShown();
    formulaWords_->shown(place.outsideDocument().empty() ? place.currentSpine : -1);
    if (waitingToPaginate_ && activated_) {
        waitingToPaginate_ = false;
        CallAfter(&TShowBookForm::paginateAtThisSize);
    }
}

void TShowBookForm::land(const readerplace::Landing& landing) {
    using namespace readerplace;
    viewer::HtmlView& view = *EmbeddedWB1;
    // Every landing is spoken: where its place is not in the document, the
    // reader lands on the first text.
    std::visit(Overloaded{
                   [&](const FirstText&) {
                       focusView();
                       view.landOnFirstText();
                   },
                   [&](const Fragment& fragment) { goToAnchor(fragment.id); },
                   [&](const Offset& offset) { goToOffset(offset.offset); },
                   [&](const Match& match) {
                       // Every match of the search marked, the hit's own one
                       // focused; "Cerca ancora" stays off, as after any load.
                       focusView();
                       itemfind = view.markMatches(match.text);
                       if (itemfind == 0 || !goToMatch(match.number)) view.landOnFirstText();
                   },
                   [&](const CaretPlace& note) {
                       focusView();
                       if (!(note.highlight ? view.landOnHighlight(note.element, note.character)
                                            : view.landOnPlace(note.element, note.character)))
                           view.landOnFirstText();
                   },
                   [&](const ElementAt& at) { landOnElementAt(at.element); },
                   // A chapter listened on into: the voice goes on in it.
                   [&](const Nowhere&) {},
               },
               landing);
}

void TShowBookForm::landHere(const readerplace::Landing& landing) {
    listening->jumpStarted();
    land(landing);
    listening->documentShown();
}

void TShowBookForm::goToOffset(int offset) {
    focusView();
    if (!EmbeddedWB1->landAtOffset(offset)) EmbeddedWB1->landOnFirstText();
}

void TShowBookForm::goToAnchor(const std::string& id) {
    focusView();
    if (!EmbeddedWB1->landOnId(id)) EmbeddedWB1->landOnFirstText();
}

bool TShowBookForm::goToMatch(int n) {
    focusView();
    return EmbeddedWB1->goToMatch(n).focused;
}

void TShowBookForm::landOnElementAt(int caretElement) {
    focusView();
    if (caretElement < 0 || !EmbeddedWB1->landOnElement(caretElement)) EmbeddedWB1->landOnFirstText();
}

int TShowBookForm::reloadChapter() {
    const int caretElement = EmbeddedWB1->caretElementIndex();
    EmbeddedWB1->reloadDocument();
    return caretElement;
}

void TShowBookForm::backAfterReload(int caretElement) {
    if (!listening->documentReloaded()) landOnElementAt(caretElement);
}

void TShowBookForm::rememberPlace() {
    if (!place.chapterShown()) return;
    place.rememberPlace(EmbeddedWB1->Busy() ? std::nullopt : std::optional(EmbeddedWB1->caretElementIndex()));
}

int TShowBookForm::chapterReadingOffset() {
    const std::optional<int> kept = place.offsetInChapter();
    return kept ? *kept : EmbeddedWB1->readingOffset();
}

void TShowBookForm::followLink(const std::string& url) {
    if (!book) return;
    const booklinks::Book links{epubFolder, epubfolderdoc, epub::spineHrefs(book->MySpineList)};
    const std::string shownUrl = EmbeddedWB1->documentUrl();
    const booklinks::LinkTarget target =
        booklinks::resolveLink(links, shownUrl, url, place.outsideDocument().empty() ? place.currentSpine : -1);
    if (target.kind == booklinks::LinkKind::Web) {
        openWebLink(target.url);
        return;
    }
    if (target.kind == booklinks::LinkKind::Refused) {
        tell(wxS("Questo collegamento porta fuori dal libro."), MsgIcon::Information);
        return;
    }
    const bool shownHere = !EmbeddedWB1->Busy() && booklinks::resolveLink(links, shownUrl, "").filePath == target.filePath;
    rememberPlace();
    const readerplace::Landing landing = target.fragment.empty() ? readerplace::Landing(readerplace::FirstText{})
                                                                 : readerplace::Fragment{target.fragment};
    // Another place of the document shown: no reload.
    if (shownHere)
        landHere(landing);
    else if (target.spineIndex >= 0)
        showChapter(target.spineIndex, landing);
    else
        showOutsideSpine(target.filePath, landing);
}

void TShowBookForm::openWebLink(const std::string& url) {
    // The reading view shows the book only: the web opens in the browser,
    // if the reader wants it.
    leaveForDialog();
    if (showMessage(wxS("Aprire nel browser il collegamento esterno ") + wxFromUtf8(url) + wxS("?"), wxS("Attenzione"),
                    MsgIcon::Question, MsgButtons::YesNo, this) == MsgResult::Yes &&
        !openInBrowser(url))
        showMessage(wxS("Non \u00E8 stato possibile aprire il collegamento nel browser."), wxS("Attenzione"),
                    MsgIcon::Warning, MsgButtons::Ok, this);
    backFromDialog();
}

void TShowBookForm::EmbeddedWB1KeyDown(viewer::ViewKey& key) {
    // While a formula is explored, the arrows and Esc are the explorer's.
    if (explorer_->handleKey(key)) return;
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

void TShowBookForm::leaveForDialog(bool thenMayJump) {
    listening->dialogOpening(thenMayJump);
    EmbeddedWB1->leaveForDialog();
}

void TShowBookForm::backFromDialog() {
    listening->dialogClosed();
    if (TreeView1->IsShown())
        TreeView1->SetFocus();
    else
        returnToDocument();
}

void TShowBookForm::tell(const wxString& text, MsgIcon icon, const wxString& caption) {
    leaveForDialog();
    showMessage(text, caption, icon, MsgButtons::Ok, this);
    backFromDialog();
}

void TShowBookForm::enableFindAgain(bool enable) {
    Cercaancora1->Enable(enable);
    Cancellaricerca1->Enable(enable);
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
    // Where listening stopped is where the reading position is saved.
    listening->closeBook();
    if (readingEnded) readingEnded();
    Timer2.Stop();
    remeasure_.Stop();
    pages.close();
    waitingToPaginate_ = false;
    whenCounted_ = nullptr;
    bookmarksLaidOutIn_.clear();
    explorer_->release();
    formulaWords_->close();
    highlights->closeBook();
    book.reset();
    // The bookmarks, then the position; a folder that refuses them must not
    // keep the reader in the book.
    try {
        if (bookmarksLoaded_) windows_.bookmarkForm->freebookmark();
    } catch (...) {
        reportExceptionInFlight();
    }
    try {
        if (place.chapterShown()) saveAutoBookmark();
    } catch (...) {
        reportExceptionInFlight();
    }
    // The library holds no web engine: the next book starts it anew.
    EmbeddedWB1->release();
    endModalFrame(this);
}

booksearch::SearchedBook::Pages TShowBookForm::pageState() const {
    if (pages.failed()) return Pages::Uncountable;
    return paginated() ? Pages::Counted : Pages::Counting;
}

const pagination::TMyChapterList& TShowBookForm::chapters() const { return pages.MyChapterList; }

std::optional<std::vector<std::pair<char16_t, char16_t>>> TShowBookForm::caseFolding() {
    return EmbeddedWB1->caseFolding();
}

void TShowBookForm::whenCounted(std::function<void()> counted) { whenCounted_ = std::move(counted); }
