#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>

#include "epub/bookmodel.h"
#include "epub/chapterprep.h"
#include "epub/xmlscanner.h"
#include "platform/messages_ui.h"
#include "search/searchedbook.h"
#include "speech/listeningwindow.h"
#include "viewer/pagecounter.h"
#include "viewer/readerplace.h"

class HighlightCommands;
class IndexTreeModel;
class wxDataViewCtrl;
class wxDataViewEvent;
class wxMenuItem;
struct ProgramWindows;
namespace speech { class Listening; }
namespace viewer {
class FormulaExplorer;
class FormulaWords;
class HtmlView;
struct ViewKey;
}  // namespace viewer

// Reading window: the table-of-contents tree or the current chapter, one at
// a time, shown modally while a book is open. The window holds the menus,
// the focus, the tree and the dialogs; where the reader is lives in `place`,
// the counting of the pages in `pages`, listening to the book in
// `listening`. Its commands are in readingcommands_ui.cpp, those of the
// menu "Ascolta" in listencommands_ui.cpp.
class TShowBookForm : public wxFrame, private booksearch::SearchedBook, private speech::ListeningWindow {
public:
    // parent: the library window, whose child it is.
    TShowBookForm(wxWindow* parent, ProgramWindows& windows);
    ~TShowBookForm() override;

    // Set by the library window before showing: the book, the file of the
    // command help, and what to do once reading has ended.
    std::u16string titlebook;
    std::string epubFolder;
    std::string commandHelpFile;
    std::function<void()> readingEnded;

    // Returns when the window has been closed.
    void ShowModal();

    // The model of the open book; it exists only while a book is open.
    struct BookModel {
        epub::TMySpineList MySpineList;
        epub::TMyIndexList MyIndexList;
        epub::TMyPageList MyPageList;  // the printed edition's pages, when the book lists them
    };
    std::unique_ptr<BookModel> book;
    std::string epubfolderdoc;  // package folder, ends with the separator

    int mywsstate = 3;
    int itemfind = 0;         // highlight anchors of the last find in the chapter shown
    int currentitemfind = 0;  // the one "Cerca ancora" went to last

    readerplace::ReaderPlace place;

    wxDataViewCtrl* TreeView1;
    viewer::HtmlView* EmbeddedWB1;
    wxTimer Timer2;  // the page-status timer
    // The menu items that find in chapter enables.
    wxMenuItem* Cercaancora1;
    wxMenuItem* Cancellaricerca1;
    wxMenuItem* Mostraleevidenziazioni1;  // a check item

    // The reader's highlights of the open book.
    std::unique_ptr<HighlightCommands> highlights;

    pagecounter::PageCounter pages;
    std::unique_ptr<speech::Listening> listening;

    void openIndexEntry(int n);
    void startPaginating();
    // Whether every chapter has been counted at the present page height.
    bool paginated() const;
    // The page height: the visible view's height.
    int pageHeight() const override;
    void showPageStatus();

    // The commands of the menus.
    void Indice1Click();
    void Libro1Click();
    void Capitoloprecedente1Click();
    void Capitolosuccessivo1Click();
    void Tornaindietro1Click();  // back to the place before the last jump
    void Esploraformula1Click();
    void Informazionilibro1Click();
    void Diminuiscifont1Click();
    void Aumentafont1Click();
    void Aspettodeltesto1Click();
    void Esci1Click();
    void trovanelcapitolo1Click();
    void Cercaancora1Click();
    void Cancellaricerca1Click();
    void trovanellibro1Click();
    void Vaiapagina1Click();
    void Vaiapaginastampata1Click();
    void Apriseganlibri1Click();
    void Aggiungisegnalibro1Click();
    void Aprinote1Click();
    void Aggiunginota1Click();
    void Leggiadaltavoce1Click();
    void Fraseprecedente1Click();
    void Frasesuccessiva1Click();
    void Piuveloce1Click();
    void Piulento1Click();
    void Escidallastruttura1Click();
    void Impostazionivoce1Click();
    void Evidenzia1Click();
    void Aprievidenziazioni1Click();
    void Evidenziazionesuccessiva1Click();
    void Evidenziazioneprecedente1Click();
    void Mostraleevidenziazioni1Click();
    void AiutoComandi1Click();

private:
    void FormShow();
    void FormClose(wxCloseEvent& event);
    void FormIconize(wxIconizeEvent& event);
    void FormResize(wxSizeEvent& event);
    void ApplicationEvents1Activate(wxActivateEvent& event);
    void EmbeddedWB1DocumentComplete();
    void EmbeddedWB1KeyDown(viewer::ViewKey& key);
    void TreeView1KeyDown(wxKeyEvent& event);
    void TreeView1DblClick(wxDataViewEvent& event);
    void TreeView1Enter(wxFocusEvent& event);
    void openSelectedEntry();
    void setIndexView();

    // The opening: the chapters prepared once, the style sheet written.
    void setUTF8();
    void writeStyleSheet();
    void openAutoBookmark();
    void saveAutoBookmark();
    // The open book given to listening.
    void openBookForListening();

    // Jumps: the chapter, or a document outside the spine, loaded and landed
    // on as the landing says once it has loaded; the place jumped from is
    // kept for "Torna indietro" where the jump says so.
    void showChapter(int spine, readerplace::Landing landing);
    void showOutsideSpine(const std::string& filePath, readerplace::Landing landing);
    void load(const readerplace::Load& target);
    // The jump to a link of the book (a table-of-contents entry, a printed
    // page) or to a place of a chapter (a page, a bookmark, a note, a search
    // hit), read in the chapter also when asked for from the tree.
    void goToLink(const std::string& link, int spineIndex);
    void jumpToChapter(int spine, readerplace::Landing landing);
    void land(const readerplace::Landing& landing);
    // A jump to a place of the document shown, landed on at once.
    void landHere(const readerplace::Landing& landing);
    void goToOffset(int offset);
    void goToAnchor(const std::string& id);
    // The focus on highlight anchor n; false when there is none.
    bool goToMatch(int n);
    // On the element at this place in document order (as caretElementIndex
    // counts it: the same after the document is loaded again), else on the
    // first text.
    void landOnElementAt(int element);
    // The chapter again from its file, the reader left where the caret was:
    // gives that element.
    int reloadChapter();
    // After the reload: listening goes on, or the reader lands on the
    // element the caret was in.
    void backAfterReload(int caretElement);
    // Keeps the place the reader is about to jump from, for "Torna indietro".
    void rememberPlace();
    // Where the reader is in chapter currentSpine: -1 when unreadable.
    int chapterReadingOffset();
    // A link of the book followed: see HtmlView::setLinkHandler.
    void followLink(const std::string& url);
    void openWebLink(const std::string& url);

    void paginateAtThisSize();
    // Every chapter is counted, or none could be: the pages are shown.
    void paginationDone();
    void extendToItsPages();
    // Tells the reader that the pages are still being counted; true when so.
    bool stillPaginating();
    // The page of an offset in chapter currentSpine.
    int pageAt(int offset) const;
    // The pages of the notes, as the notes window lists them.
    std::vector<std::string> notePages() const;
    // The highlight commands, linked to this window.
    std::unique_ptr<HighlightCommands> linkHighlights();
    void changeFontZoom(bool up);
    // The bookmarks' offsets moved from the layout they were set in
    // (bookmarksLaidOutIn_) to the pages just counted.
    void moveBookmarksToNewLayout();
    void enableFindAgain(bool enable);

    void showTree(bool tree);
    // Gives the view the keyboard focus unless the tree is shown.
    void focusView();
    // Gives the document the focus back, the reader where the caret was.
    void returnToDocument();
    // Before a dialog of the reading window: listening stops (to go on where
    // the dialog's jump lands, if it may end in one) and the document lets
    // the focus go.
    void leaveForDialog(bool thenMayJump = false);
    // After a dialog of the reading window: the focus back where reading goes on.
    void backFromDialog();
    // A message over the book, the reader back where reading goes on after it.
    void tell(const wxString& text, MsgIcon icon, const wxString& caption = wxS("Attenzione"));
    // Whether the chapter is one of the book's (a bookmark or a note may name
    // one of another edition); if not, the reader is told so with refusal.
    bool chapterInBookOrSaySo(int spine, const wxString& refusal);

    // What the whole-book search asks of the book.
    Pages pageState() const override;
    const pagination::TMyChapterList& chapters() const override;
    std::optional<std::vector<std::pair<char16_t, char16_t>>> caseFolding() override;
    void whenCounted(std::function<void()> counted) override;

    // What listening asks of the window.
    int chapterShown() const override;
    int chapterReadIn() const override;
    bool showChapterQuietly(int spine) override;
    void showListeningMessage(const std::string& message, Tone tone) override;

    ProgramWindows& windows_;
    IndexTreeModel* treeModel_;
    // One scanner for the whole run: its encoding state carries over.
    epub::TXmlScanner XmlScanner1;
    chapterprep::TextEncoding lastReadEncoding_ = chapterprep::TextEncoding::Ansi;
    // Whether the bookmarks of the open book were read: only then are they
    // written back at the closing.
    bool bookmarksLoaded_ = false;
    bool waitingToPaginate_ = false;  // until the window is active
    bool activated_ = false;  // the window has been active since the book was opened
    wxTimer remeasure_;       // counts the pages again once a resize has settled
    std::function<void()> whenCounted_;  // the search's, once the count ends
    // The chapters as counted before the text's appearance changed, while
    // the bookmarks set in them wait to be moved to the new layout.
    std::vector<pagination::ChapterText> bookmarksLaidOutIn_;
    // The formulas: the parts of one explored, and the words of the book's
    // made while it is read.
    std::unique_ptr<viewer::FormulaExplorer> explorer_;
    std::unique_ptr<viewer::FormulaWords> formulaWords_;
};
