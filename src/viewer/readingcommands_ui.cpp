// The commands of the reading window's menus: moving through the book,
// pages, find and search, bookmarks, notes, highlights, the font size and
// the help.
#include <algorithm>

#include <wx/dataview.h>
#include <wx/menuitem.h>
#include <wx/textctrl.h>

#include "platform/desktop_ui.h"
#include "platform/textconv.h"
#include "platform/wxtext.h"
#include "search/bookmarkform_ui.h"
#include "search/bookmarks.h"
#include "search/highlightcommands_ui.h"
#include "search/infobook.h"
#include "search/infobookform_ui.h"
#include "search/noteform_ui.h"
#include "search/notes.h"
#include "search/notetextform_ui.h"
#include "search/searchinbookform_ui.h"
#include "shell/catalogue.h"
#include "shell/program_ui.h"
#include "shell/settings.h"
#include "shell/showcommandform_ui.h"
#include "platform/colours_ui.h"
#include "viewer/appearanceform_ui.h"
#include "speech/listening_ui.h"
#include "viewer/findtextform_ui.h"
#include "viewer/formulaexplorer_ui.h"
#include "viewer/htmlview_ui.h"
#include "viewer/pageform_ui.h"
#include "viewer/printpageform_ui.h"
#include "viewer/readerstyle_ui.h"
#include "viewer/showbookform_ui.h"
#include "viewer/stylesheet.h"

// Shows the tree and moves the keyboard focus into it.
void TShowBookForm::Indice1Click() {
    showTree(true);
    TreeView1->SetFocus();
}

// Hides the tree and hands the focus back to the document being read.
void TShowBookForm::Libro1Click() {
    showTree(false);
    returnToDocument();
}

void TShowBookForm::Capitoloprecedente1Click() {
    // The first chapter has no previous one. The chapter reached lands on its first text.
    if (book && place.currentSpine > 0) showChapter(place.currentSpine - 1, readerplace::FirstText{});
}

void TShowBookForm::Capitolosuccessivo1Click() {
    // Count() - 1 is the last spine index, so the last chapter has no next one.
    if (book && place.currentSpine < book->MySpineList.Count() - 1)
        showChapter(place.currentSpine + 1, readerplace::FirstText{});
}

void TShowBookForm::Tornaindietro1Click() {
    if (!book) return;
    // Busy() is true while the view still loads. Only a loaded document lets back() land in place
    // instead of loading again.
    const std::optional<readerplace::ReaderPlace::Back> back = place.back(!EmbeddedWB1->Busy(), book->MySpineList.Count());
    if (!back) {
        tell(wxS("Nessuna posizione precedente."), MsgIcon::Information);
        return;
    }
    showTree(false);
    // With a load, the place is reached by loading its document and landing once it completes.
    // Listening is told of the jump before the load starts.
    if (back->load) {
        listening->jumpStarted();
        load(*back->load);
    } else {
        // With no load, the place is in the document shown, and its element is landed on at once.
        landHere(readerplace::ElementAt{back->element});
    }
}

void TShowBookForm::Esploraformula1Click() {
    // A chapter still loading has no formula to point at yet.
    if (!book || EmbeddedWB1->Busy()) return;
    // The formula meant is the one of the chapter being read.
    if (TreeView1->IsShown()) Libro1Click();
    using Start = viewer::FormulaExplorer::Start;
    // Every outcome but Exploring is told to the reader; Exploring needs no message.
    switch (explorer_->start()) {
        case Start::Exploring: break;
        case Start::NoFormula: tell(wxS("Nessuna formula in questo capitolo."), MsgIcon::Information); break;
        case Start::NoEngine:
            tell(wxS("Non \u00E8 possibile esplorare le formule: il programma che le legge non \u00E8 disponibile."),
                 MsgIcon::Warning);
            break;
        case Start::Unreadable:
            tell(wxS("Questa formula non si pu\u00F2 esplorare: non \u00E8 scritta in modo corretto."), MsgIcon::Warning);
            break;
    }
}

void TShowBookForm::Esci1Click() { Close(); }

void TShowBookForm::AiutoComandi1Click() {
    leaveForDialog();
    // As around every dialog here, the view is left before the help and returned to after it.
    windows_.ShowCommandForm->showHelpFile(commandHelpFile);
    backFromDialog();
}

void TShowBookForm::Vaiapagina1Click() {
    // Page numbers exist only once pagination has finished, so until then the command does
    // nothing.
    if (!book || stillPaginating()) return;
    TpageForm& form = *windows_.pageForm;
    // The highest page the form accepts: the total for the whole book's size at the current page
    // height.
    form.maxpage = pagination::totalPages(pages.totalBookSize, pageHeight());
    leaveForDialog(true);
    const bool chosen = form.ShowModal() == wxID_OK;
    // A cancelled dialog, or a page pageTarget cannot place, gives no target and the reader simply
    // returns. Otherwise the page becomes a chapter and a pixel offset in it.
    const std::optional<pagination::PageTarget> target =
        chosen ? pagination::pageTarget(pages.MyChapterList, pages.totalBookSize, form.currentpage, pageHeight())
               : std::nullopt;
    if (!target) {
        backFromDialog();
        return;
    }
    jumpToChapter(target->spine, readerplace::Offset{target->offset});
}

void TShowBookForm::Informazionilibro1Click() {
    if (!book || stillPaginating()) return;
    TinfobookForm& form = *windows_.infobookForm;
    form.totpage = pagination::totalPages(pages.totalBookSize, pageHeight());
    const std::optional<int> kept = place.offsetInChapter();
    // Outside the spine, the page is that of the offset kept in the chapter the document was
    // reached from. In the chapter itself, it is the view's scroll position.
    form.curpage = pageAt(kept ? *kept : EmbeddedWB1->verticalScrollPosition());
    // The entry and the printed page whose places are the last at or before
    // the caret; the page is asked once about the ids of both in the chapter.
    const int spine = place.currentSpine;
    const std::vector<infobook::Place> sections = infobook::placesOf(book->MyIndexList);
    const std::vector<infobook::Place> printed = infobook::placesOf(book->MyPageList);
    std::vector<std::string> ids = infobook::idsInChapter(sections, spine);
    // The section ids and the printed-page ids go in one list, so the view is asked a single time.
    for (std::string& id : infobook::idsInChapter(printed, spine)) ids.push_back(std::move(id));
    // A document outside the spine holds none of the chapter's places.
    const std::vector<std::string> reached = place.outsideDocument().empty()
                                                 ? EmbeddedWB1->idsAtOrBeforeCaret(ids).value_or(std::vector<std::string>())
                                                 : std::vector<std::string>();
    const int section = infobook::lastPlaceAtOrBefore(sections, spine, reached);
    // When no index entry is reached, the book's title stands as the section.
    form.section = section >= 0 ? book->MyIndexList.Get(section).Value : text::utf16ToUtf8(titlebook);
    const int page = infobook::lastPlaceAtOrBefore(printed, spine, reached);
    // When no printed page is reached, printedPage stays empty and the form gets no label.
    form.printedPage = page >= 0 ? std::optional(book->MyPageList.Get(page).Label) : std::nullopt;
    leaveForDialog();
    form.ShowModal();
    backFromDialog();
}

void TShowBookForm::Vaiapaginastampata1Click() {
    if (!book) return;
    // A book with no printed-edition page list gets a warning, and the dialog never opens.
    if (book->MyPageList.Empty()) {
        tell(wxS("Questo libro non ha i numeri di pagina dell'edizione stampata."), MsgIcon::Warning);
        return;
    }
    leaveForDialog(true);
    TprintPageForm& form = *windows_.printPageForm;
    // The form holds the page list only while it is shown and is cleared right after, whatever the
    // answer.
    form.pages = &book->MyPageList;
    const bool chosen = form.ShowModal() == wxID_OK;
    form.pages = nullptr;
    // The chosen index is checked against the list again before Get, and a bad one returns the
    // reader to the document.
    if (!chosen || form.chosenPage < 0 || form.chosenPage >= book->MyPageList.Count()) {
        backFromDialog();
        return;
    }
    const epub::TMyPage& page = book->MyPageList.Get(form.chosenPage);
    goToLink(page.Link, page.spineIndex);
}

// Returns whether spine is a chapter of the book, telling the refusal otherwise. A book must be
// open, since it is dereferenced.
bool TShowBookForm::chapterInBookOrSaySo(int spine, const wxString& refusal) {
    if (spine >= 0 && spine < book->MySpineList.Count()) return true;
    tell(refusal, MsgIcon::Warning);
    return false;
}

void TShowBookForm::Aggiunginota1Click() {
    if (!book) return;
    // Where the reader is: the caret's place, which a new layout keeps.
    const std::optional<viewer::HtmlView::CaretPlace> caret = EmbeddedWB1->caretPlace();
    if (!caret) {
        backFromDialog();
        return;
    }
    leaveForDialog();
    TnoteTextForm& form = *windows_.noteTextForm;
    // A note is made only when edit returns true. It records chapter, element, character and
    // measured element, so its place and page can be found again.
    if (form.edit(wxS("Aggiungi nota"), wxString())) {
        notes::TNote note;
        note.spIndex = place.currentSpine;
        note.element = caret->element;
        note.character = caret->character;
        note.measuredElement = caret->measuredElement;
        note.time = nowAsReadDate();
        note.text = toUtf16(form.Memo1->GetValue());
        windows_.noteForm->addNote(std::move(note));
    }
    backFromDialog();
}

// One label per note, in the list's order. The label is empty while pages are uncounted or when
// notePage gives no page.
std::vector<std::string> TShowBookForm::notePages() const {
    std::vector<std::string> listed;
    for (const notes::TNote& note : windows_.noteForm->noteList) {
        const std::optional<int> page =
            paginated() ? notes::notePage(pages.MyChapterList, note, pageHeight()) : std::nullopt;
        listed.push_back(page ? std::to_string(*page) : std::string());
    }
    return listed;
}

void TShowBookForm::Aprinote1Click() {
    if (!book) return;
    TnoteForm& form = *windows_.noteForm;
    leaveForDialog(true);
    // A false result means no note was chosen.
    if (!form.ShowModal(windows_.settings.color, notePages())) {
        backFromDialog();
        return;
    }
    const notes::TNote& note = form.noteList.Get(form.selectNote);
    // A note naming a chapter outside the book is refused before any jump.
    if (!chapterInBookOrSaySo(note.spIndex, wxS("Questa nota indica un capitolo che nel libro non c'\u00E8."))) return;
    jumpToChapter(note.spIndex, readerplace::CaretPlace{note.element, note.character});
}

// Gives the highlight commands the window only through callbacks. Each one reads place when it is
// called, so it follows later jumps.
std::unique_ptr<HighlightCommands> TShowBookForm::linkHighlights() {
    ReadingWindowLink link;
    link.view = EmbeddedWB1;
    link.chapter = [this] { return place.currentSpine; };
    // True only while no document outside the spine is shown.
    link.chapterShown = [this] { return place.outsideDocument().empty(); };
    link.landHere = [this](const HighlightPlace& at) {
        showTree(false);
        // true marks a highlight's start: the caret goes on that character and its whole line is
        // spoken.
        landHere(readerplace::CaretPlace{at.element, at.character, true});
    };
    link.backFromDialog = [this] { backFromDialog(); };
    link.jumpTo = [this](const HighlightPlace& at) {
        if (chapterInBookOrSaySo(at.spIndex, wxS("Questa evidenziazione indica un capitolo che nel libro non c'\u00E8.")))
            jumpToChapter(at.spIndex, readerplace::CaretPlace{at.element, at.character, true});
    };
    link.pageOf = [this](int spIndex, int measuredElement) {
        // No page is given before pagination has counted the chapters.
        return paginated() ? pagination::elementPage(pages.MyChapterList, spIndex, measuredElement, pageHeight())
                           : std::nullopt;
    };
    link.colours = [this] { return windows_.settings.color; };
    return std::make_unique<HighlightCommands>(windows_, std::move(link));
}

void TShowBookForm::Evidenzia1Click() {
    // Each highlight command is passed on only while a book is open.
    if (book) highlights->Evidenzia1Click();
}

void TShowBookForm::Aprievidenziazioni1Click() {
    if (book) highlights->Aprievidenziazioni1Click();
}

void TShowBookForm::Evidenziazionesuccessiva1Click() {
    if (book) highlights->Evidenziazionesuccessiva1Click();
}

void TShowBookForm::Evidenziazioneprecedente1Click() {
    if (book) highlights->Evidenziazioneprecedente1Click();
}

void TShowBookForm::Mostraleevidenziazioni1Click() {
    ReaderSettings& settings = windows_.settings;
    // The setting follows the menu check even with no book open; only updating the view's
    // highlights needs a book.
    settings.showHighlights = Mostraleevidenziazioni1->IsChecked();
    if (book) highlights->Mostraleevidenziazioni1Click(settings.showHighlights);
    // Kept for every book at once: a folder that refuses the file is told,
    // and the choice holds until the program ends.
    try {
        // 1 or 0 is written at once to the settings file in the documents folder.
        IniFile(settingsFilePath(documentsFolder())).WriteInteger(kSettingsSection, kShowHighlightsKey,
                                                                  settings.showHighlights ? 1 : 0);
    } catch (...) {
        // The error is reported between leaving the view and returning to it, as around the
        // dialogs.
        EmbeddedWB1->leaveForDialog();
        reportExceptionInFlight();
        backFromDialog();
    }
}

void TShowBookForm::Aggiungisegnalibro1Click() {
    if (!book || stillPaginating()) return;
    // Where the reader is: the caret, or the page shown.
    const int offset = chapterReadingOffset();
    if (offset < 0) {
        backFromDialog();
        return;
    }
    const int spine = place.currentSpine;
    // The bookmark's title comes from the index for this chapter. Its page is that of the offset
    // in the current pagination.
    windows_.bookmarkForm->addRecord(text::utf8ToUtf16(bookmarks::bookmarkTitle(book->MyIndexList, spine)), spine,
                                     offset, pageAt(offset));
    tell(wxS("Segnalibro inserito"), MsgIcon::Information, wxS("Informazione"));
}

void TShowBookForm::Apriseganlibri1Click() {
    if (!book) return;
    TbookmarkForm& form = *windows_.bookmarkForm;
    leaveForDialog(true);
    if (!form.ShowModal(windows_.settings.color)) {
        backFromDialog();
        return;
    }
    const bookmarks::TbkmRecord& bookmark = form.bkmRecordList.Get(form.selectBookmark);
    if (!chapterInBookOrSaySo(bookmark.spIndex,
                              wxS("Questo segnalibro indica un capitolo che nel libro non c'\u00E8.")))
        return;
    jumpToChapter(bookmark.spIndex, readerplace::Offset{bookmark.offset});
}

void TShowBookForm::Diminuiscifont1Click() { changeFontZoom(false); }

void TShowBookForm::Aumentafont1Click() { changeFontZoom(true); }

void TShowBookForm::changeFontZoom(bool up) {
    if (!book) return;
    TbookmarkForm& marks = *windows_.bookmarkForm;
    // Bookmarks hold pixel offsets at the current size, so a size change erases them all, but only
    // if the reader agrees. Cancel leaves the zoom unchanged.
    if (!marks.bkmRecordList.Empty()) {
        leaveForDialog();
        if (showMessage(wxS("Attenzione. Tutti i segnalibri verranno cancellati"), wxS("Attenzione"), MsgIcon::None,
                        MsgButtons::OkCancel, this) != MsgResult::Ok) {
            backFromDialog();
            return;
        }
        marks.eraseBookmarks();
    }
    ReaderSettings& settings = windows_.settings;
    // changedZoom gives the next size up or down from the current one.
    settings.zoom = stylesheet::changedZoom(settings.zoom, up);
    writeStyleSheet();
    // The chapter again at the new size, the reader where the caret was;
    // its pages are counted anew, the page numbers being those of the size.
    backAfterReload(reloadChapter());
    startPaginating();
}

void TShowBookForm::Aspettodeltesto1Click() {
    if (!book) return;
    ReaderSettings& settings = windows_.settings;
    // The style before the dialog, compared afterwards to tell whether anything changed.
    const stylesheet::ReaderStyle before = readerStyleFor(settings);
    EmbeddedWB1->leaveForDialog();
    // Each change shown in the book behind the dialog, and in the tree.
    const std::optional<ReaderSettings> chosen =
        windows_.appearanceForm->ShowModal(settings, [this](const ReaderSettings& shown) {
            setListColor(TreeView1, shown.color);
            EmbeddedWB1->setReaderStyle(readerStyleFor(shown));
        });
    // Only the colours and the appearance are taken from the choice; the zoom stays as it was.
    if (chosen) {
        settings.color = chosen->color;
        settings.appearance = chosen->appearance;
    }
    // A cancelled dialog, or one that leaves the style unchanged, leaves the layout and the pages
    // as they are.
    if (chosen && readerStyleFor(settings) != before) {
        // The bookmarks' offsets belong to the layout they were set in: they
        // follow their elements into the new one once it is counted.
        if (!windows_.bookmarkForm->bkmRecordList.Empty() && paginated() && bookmarksLaidOutIn_.empty())
            for (const pagination::TMyChapter& chapter : pages.MyChapterList)
                bookmarksLaidOutIn_.push_back(chapter.content);
        writeStyleSheet();
        startPaginating();
    }
    backFromDialog();
}

// With the new layout counted, each bookmark's offset is carried from the kept content to the new
// one. Its page is then worked out again, and the kept layouts are dropped.
void TShowBookForm::moveBookmarksToNewLayout() {
    if (bookmarksLaidOutIn_.empty()) return;
    for (bookmarks::TbkmRecord& bookmark : windows_.bookmarkForm->bkmRecordList) {
        const auto spine = static_cast<size_t>(bookmark.spIndex);
        // A bookmark whose chapter lacks an old or a new layout keeps its offset and page
        // unchanged.
        if (bookmark.spIndex < 0 || spine >= bookmarksLaidOutIn_.size() ||
            bookmark.spIndex >= pages.MyChapterList.Count())
            continue;
        const pagination::TMyChapter& chapter = pages.MyChapterList.Get(bookmark.spIndex);
        bookmark.offset = bookmarks::offsetInNewLayout(bookmarksLaidOutIn_[spine], chapter.content, bookmark.offset);
        bookmark.page = pagination::currentPage(chapter.startSize, bookmark.offset, pageHeight());
    }
    bookmarksLaidOutIn_.clear();
}

void TShowBookForm::trovanelcapitolo1Click() {
    if (!book) return;
    // Every find starts from the chapter as its file has it: earlier
    // highlights go, and the numbering starts at 1 again. Without a match
    // the reader is back on the element the caret was in. Listening stops
    // before the reload, which takes from read aloud the page it knows.
    listening->dialogOpening();
    const int caretElement = reloadChapter();
    leaveForDialog();
    TFindText1& form = *windows_.FindText1;
    if (form.ShowModal() != wxID_OK) {
        landOnElementAt(caretElement);
        return;
    }
    // markMatches marks every match in the chapter and returns how many there are.
    itemfind = EmbeddedWB1->markMatches(toUtf8(form.Edit1->GetValue()));
    if (itemfind == 0) {
        showMessage(wxS("Nessuna corrispondenza trovata"), wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok, this);
        landOnElementAt(caretElement);
        return;
    }
    enableFindAgain(true);
    // Matches are numbered from 1, so the first find lands on the first match.
    currentitemfind = 1;
    goToMatch(currentitemfind);
}

void TShowBookForm::Cercaancora1Click() {
    // Nothing is found again until a find has matched something.
    if (itemfind == 0) return;
    ++currentitemfind;
    // Past the last match, the reader is asked whether to wrap around to the first.
    if (currentitemfind > itemfind) {
        leaveForDialog();
        // On No the next "Cerca ancora" asks again; the reader stays on the
        // last match.
        if (showMessage(wxS("Nessun altro elemento da cercare. Vado al primo elemento da inizio pagina?"),
                        wxS("Attenzione"), MsgIcon::None, MsgButtons::YesNo, this) != MsgResult::Yes) {
            goToMatch(itemfind);
            return;
        }
        // Yes starts again from the first match.
        currentitemfind = 1;
    }
    goToMatch(currentitemfind);
}

void TShowBookForm::Cancellaricerca1Click() {
    if (!book) return;
    // Reloading drops the marks of the find, and the reader lands back on the element the caret
    // was in.
    const int caretElement = reloadChapter();
    enableFindAgain(false);
    backAfterReload(caretElement);
}

void TShowBookForm::trovanellibro1Click() {
    if (!book) return;
    leaveForDialog(true);
    const std::optional<booksearch::TMySearch> hit =
        windows_.SearchInBookForm->chooseHit(*this, windows_.settings.color);
    // A hit naming a chapter outside the book is dropped, and the reader returns.
    if (!hit || hit->spIndex < 0 || hit->spIndex >= book->MySpineList.Count()) {
        backFromDialog();
        return;
    }
    // The hit's text is marked throughout the chapter, and the match with the hit's number is
    // landed on.
    jumpToChapter(hit->spIndex, readerplace::Match{hit->Value, hit->counterLk});
}
