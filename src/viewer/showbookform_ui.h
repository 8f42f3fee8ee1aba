#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>

#include "epub/bookmodel.h"
#include "epub/chapterprep.h"
#include "epub/xmlscanner.h"
#include "search/booksearch.h"
#include "viewer/jumphistory.h"
#include "viewer/pagecache.h"
#include "viewer/pagination.h"

class IndexTreeModel;
class wxDataViewCtrl;
class wxDataViewEvent;
class wxMenuItem;
struct ProgramWindows;
namespace viewer {
class ChapterMeasurer;
class HtmlView;
struct ViewKey;
}  // namespace viewer

// Reading window: the table-of-contents tree or the current chapter, one at
// a time, shown modally while a book is open; closing it brings the library
// window back.
class TShowBookForm : public wxFrame {
public:
    explicit TShowBookForm(ProgramWindows& windows);
    ~TShowBookForm() override;

    // Set by the library window before showing.
    std::u16string titlebook;
    std::string epubFolder;

    // Returns when the window has been closed.
    void ShowModal();

    // The model of the open book; it exists only while a book is open.
    struct BookModel {
        epub::TMySpineList MySpineList;
        epub::TMyIndexList MyIndexList;
        pagination::TMyChapterList MyChapterList;
        epub::TMyPageList MyPageList;  // the printed edition's pages, when the book lists them
    };
    std::unique_ptr<BookModel> book;
    std::string epubfolderdoc;  // package folder, ends with the separator

    int mywsstate = 3;
    std::string createlink;
    int currentSpine = 0;
    bool loadautoBookmark = false;
    int autobookmarkoffset = 0;
    bool gotosearchItem = false;
    int itemfind = 0;         // highlight anchors of the last find in the chapter shown
    int currentitemfind = 0;  // the one "Cerca ancora" went to last
    int currentPaginating = 0;  // spine index being measured
    int totalBookSize = 0;      // pixels of the chapters measured so far

    wxDataViewCtrl* TreeView1;
    viewer::HtmlView* EmbeddedWB1;

    void openIndexEntry(int n);
    // The jump to a link of the book (a table-of-contents entry, a printed
    // page): its chapter shown, the reader landed on its fragment.
    void goToLink(const std::string& link, int spineIndex);
    void goToAnchor(const std::string& id);
    void goToOffset(int offset);
    void openAutoBookmark();
    void saveAutoBookmark();
    void setIndexView();
    void setUTF8();
    void writeStyleSheet();
    void changeFontZoom(bool up);
    void startPaginating();
    // Whether every chapter has been measured at the present page height.
    bool paginated() const;
    // Whether the chapters could not be measured at all.
    bool pagesUncountable() const { return paginationFailed_; }
    // The page height: the visible view's height.
    int pageHeight() const;
    void showPageStatus();
    wxTimer Timer2;  // the page-status timer
    // The menu items that find in chapter enables.
    wxMenuItem* Cercaancora1;
    wxMenuItem* Cancellaricerca1;

private:
    void FormShow();
    void FormClose(wxCloseEvent& event);
    void FormIconize(wxIconizeEvent& event);
    void ApplicationEvents1Activate(wxActivateEvent& event);
    void EmbeddedWB1DocumentComplete();
    void EmbeddedWB1KeyDown(viewer::ViewKey& key);
    void TreeView1KeyDown(wxKeyEvent& event);
    void TreeView1DblClick(wxDataViewEvent& event);
    void TreeView1Enter(wxFocusEvent& event);
    void Indice1Click();
    void Libro1Click();
    void Capitoloprecedente1Click();
    void Capitolosuccessivo1Click();
    // Back to the place before the last jump.
    void Tornaindietro1Click();
    void AiutoComandi1Click();
    void Vaiapagina1Click();
    void Informazionilibro1Click();
    void Aggiungisegnalibro1Click();
    void Vaiapaginastampata1Click();
    void Aggiunginota1Click();
    void Aprinote1Click();
    // The pages of the notes, as the notes window lists them.
    std::vector<std::string> notePages();
    void trovanelcapitolo1Click();
    void Cercaancora1Click();
    void Cancellaricerca1Click();
    void trovanellibro1Click();
    // The focus on highlight anchor n; false when there is none.
    bool goToMatch(int n);
    // On the element at this place in document order (as caretElementIndex
    // counts it: the same after the document is loaded again), else on the
    // first text.
    void landOnElementAt(int element);
    void Apriseganlibri1Click();
    // Counts the chapters from n on: those the book's file of pages still
    // holds are taken from it, the others measured.
    void countChapters(int n);
    void loadChapterForMeasure(int n);
    void addCountedChapter(pagination::MeasuredChapter measured);
    // Every chapter is counted: the measuring process ends, the pages are shown.
    void paginationDone();
    // What of the book's file of pages still holds at the present layout.
    void readRememberedPages();
    // Writes the chapters counted anew into the book's file of pages.
    void rememberPages();
    // Counts the pages again when the view's size is not the one they were
    // counted at.
    void paginateAtThisSize();
    void chapterDocumentComplete(std::optional<pagination::MeasuredChapter> measured);
    void FormResize(wxSizeEvent& event);
    void extendToItsPages();
    // Tells the reader that the pages are still being counted; true when so.
    bool stillPaginating();
    // After a dialog of the reading window: the focus back where reading goes on.
    void backFromDialog();
    // Whether the chapter is one of the book's (a bookmark or a note may name
    // one of another edition); if not, the reader is told so with refusal.
    bool chapterInBookOrSaySo(int spine, const wxString& refusal);
    void openSelectedEntry();
    // Gives the view the keyboard focus unless the tree is shown.
    void focusView();
    // Gives the document the focus back, the reader where the caret was.
    void returnToDocument();
    void showChapter(int spine);
    // Loads a chapter of the spine by its href (a table-of-contents link may
    // add a fragment): the reader is in that chapter from now on. Every jump
    // still waiting for its load is forgotten; the caller sets its own after.
    void navigateToChapter(int spine, std::string_view href);
    // Shows a document of the book that is not in the spine (a notes file);
    // for the pages, the bookmarks and the position the reader stays in
    // chapter currentSpine, at chapterOffset.
    void showOutsideSpine(const std::string& filePath, int chapterOffset);
    void clearPendingJumps();
    // Where the reader is in chapter currentSpine: -1 when unreadable.
    int chapterReadingOffset();
    // A link of the book followed: see HtmlView::setLinkHandler.
    void followLink(const std::string& url);
    void openWebLink(const std::string& url);
    // Keeps the place the reader is about to jump from, for "Torna indietro".
    void rememberPlace();
    void showTree(bool tree);

    ProgramWindows& windows_;
    IndexTreeModel* treeModel_;
    // One scanner for the whole run: its encoding state carries over.
    epub::TXmlScanner XmlScanner1;
    chapterprep::TextEncoding lastReadEncoding_ = chapterprep::TextEncoding::Ansi;
    // Whether a chapter of the open book has been shown: an opening that
    // failed before must not overwrite the remembered position.
    bool chapterShown_ = false;
    // Whether the bookmarks of the open book were read: only then are they
    // written back at the closing.
    bool bookmarksLoaded_ = false;
    // The whole-book search hit to mark when its chapter has loaded.
    booksearch::TMySearch searchItem_;
    // The place of a note to land on when its chapter has loaded: element
    // and character.
    std::optional<std::pair<int, int>> notePlace_;
    std::unique_ptr<viewer::ChapterMeasurer> measurer_;
    bool paginating_ = false;
    bool paginationFailed_ = false;  // the chapters could not be measured
    bool waitingToPaginate_ = false;  // until the window is active
    bool activated_ = false;  // the window has been active since the book was opened
    wxSize paginatedSize_;  // the view's size the pages were counted at
    // The document outside the spine shown, empty while a chapter is.
    std::string outsideSpineDocument_;
    int outsideSpineOffset_ = 0;  // where the reader was in chapter currentSpine meanwhile
    jumphistory::JumpHistory history_;
    // A place of the history to land on when its document has loaded.
    std::optional<jumphistory::Place> returnTo_;
    pagecache::Layout countedLayout_;                   // what the pages are being counted with
    std::vector<pagecache::ChapterFile> countedFiles_;  // the chapter files as they were then
    // The chapters the book's file still holds, by spine index, until taken.
    std::vector<std::optional<pagination::MeasuredChapter>> remembered_;
    bool countedAnew_ = false;  // a chapter has been measured since the file was read
    wxTimer remeasure_;     // counts the pages again once a resize has settled
};
