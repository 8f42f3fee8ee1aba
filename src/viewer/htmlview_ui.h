// The HTML view in which chapters are shown: a WebKit view with the document
// operations the reading window, find and search need (the chapters are
// measured in a process of their own, viewer/chaptermeasurer). The document
// work is done by our own script in the page; each operation is one script
// call.
//
// The web engine behind the view (its web and network processes) starts
// with the first navigation and is let go by release(): while no book is
// read, the program holds none of it. wxWebView is not used because it keeps
// WebKit's default context, whose network process lives as long as the
// program once a page has been loaded.
//
// Contract:
// - one Navigate gives exactly one document-complete notification, also when
//   only the fragment differs from the document shown (a newer Navigate
//   before the completion replaces the older one, which then reports none);
//   it comes once the document has loaded whole, its window is active and,
//   while a screen reader listens, the web process has made the document's
//   accessible objects (viewer/accessibledocument); until then the document
//   is hidden from the screen reader, and the view is Busy() while the
//   accessible objects are being made;
// - reloadDocument() reloads from the file, dropping every change made in
//   memory, reports no completion, and has finished when it returns; while
//   it waits, as while a script's answer is waited for, only timers and the
//   engine's own work run;
// - every operation is safe while a load is in progress or before the
//   first navigation (reads give their "unreadable" value, changes do
//   nothing, nothing waits) and when the element asked for does not exist.
//   Element handles belong to one document: on any other they name nothing.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/window.h>

#include "search/highlights.h"
#include "viewer/stylesheet.h"

class wxNativeWindow;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
namespace json { struct Value; }

namespace viewer {

// A key arriving at the view, before the view acts on it. A handler that sets
// keyCode to 0 swallows the key.
struct ViewKey {
    int keyCode = 0;
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

class HtmlView : public wxWindow {
public:
    struct Element {
        long document = -1;
        int index = -1;
        explicit operator bool() const { return index >= 0; }
    };

    HtmlView(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);
    ~HtmlView() override;

    // Called once per completed document, with this view.
    void setDocumentCompleteHandler(std::function<void(HtmlView&)> handler);
    // Called for every key that reaches the view. Ctrl+N is swallowed after
    // the handler has seen it.
    void setKeyDownHandler(std::function<void(HtmlView&, ViewKey&)> handler);
    // Called, after the event that caused it, for every navigation the
    // document would make on its own (a link followed with Enter or a click,
    // a script), with the absolute URL it leads to. The view follows none of
    // them: the handler decides. A highlight's own "#local" is no navigation
    // at all.
    //
    // The document's links are plain text to the screen reader while the
    // reader reads, so that a line is read whole with its links: each is a
    // link only while it has the focus (Tab and Shift+Tab go to it from the
    // caret, Enter follows it); a click follows it too. The text of a list
    // item with a bullet or number is a paragraph of its own to the screen
    // reader, so that each of its lines is read once.
    void setLinkHandler(std::function<void(HtmlView&, const std::string& url)> handler);
    // The URL of the document shown or being loaded; empty before any.
    std::string documentUrl() const;

    // The reader's style (zoom, colours, the text's appearance), laid over
    // the document shown and every one loaded after (white at 100%, the
    // book's own appearance, until set). The document shown is laid out anew
    // at once, the line of the caret (without a caret in view, the first
    // text in view) kept as far from the top of the view as it was.
    void setReaderStyle(const stylesheet::ReaderStyle& style);
    const stylesheet::ReaderStyle& readerStyle() const { return readerStyle_; }

    // Starts loading a file (a plain path, not URL-encoded); where the
    // reader lands in it is the caller's landing to make once it completes.
    // A file that is missing (or no regular file) is shown as a page saying
    // so, which completes like any document.
    void Navigate(std::string_view filePath);
    bool Busy() const;
    // Reloads the document from its file; see the contract above.
    void reloadDocument();

    // The document's vertical scroll offset in pixels, -1 when unreadable.
    int verticalScrollPosition();
    // Where the reader is, as an offset that landAtOffset finds again: the
    // top of the block holding the caret while the caret is in view (a
    // screen reader reads at the caret), else the scroll position; -1 when
    // unreadable.
    int readingOffset();
    // Whether the reader moves through the document with the caret (an
    // arrow, page or Home/End key reached the view since the last landing
    // or navigation), as when reading line by line.
    bool readingWithCaret() const { return readingWithCaret_; }
    // The focus goes to the document itself, not to the frame around it.
    void SetFocus() override;
    // Takes the keyboard focus from the document before a dialog opens over
    // it; see the definition.
    void leaveForDialog();
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
    // Starts the web engine, if it is not running, so that it is ready
    // sooner for the first document asked for.
    void prepare();
    // Ends the web engine and lets go of the document: the next navigation
    // starts it anew.
    void release();
    // The engine's view, and the window that holds it; none while the
    // engine is not running.
    WebKitWebView* webKitView() const { return webkit_; }
    wxWindow* webView() const;
    // Sends an operation of the page script that needs no answer (a highlight
    // moved while narration runs): nothing waits, nothing when no engine runs.
    void post(std::string_view operation, const std::string& jsonArgs);
    // Runs a script in the document and gives its value as text; nothing
    // when it fails or no answer comes in time. Every operation is one such
    // call. The wait for the answer handles neither user input nor queued
    // events, so no command and no load notification runs in the middle of
    // it, and calls made meanwhile (from a timer, say) each get their own
    // answer.
    std::optional<std::string> runScript(std::string_view javascript);
    // An operation of the page script for a part of the program with
    // operations of its own there (read aloud): its answer, nothing when it
    // fails or a document is loading. One round trip, as every operation.
    std::optional<json::Value> ask(std::string_view operation, const std::string& jsonArgs);

    // Document operations.
    Element getElementById(std::string_view id);
    bool removeNode(Element element);      // with its content
    // Blank space at the end, so that the document is height pixels high:
    // a chapter counted as whole pages can show each of them.
    void extendTo(int height);

    // Landing: where a jump or a return to the document leaves the reader.
    // Each removes the jump marker of an earlier landing, inserts a new one
    // (text "*", id "hitlink", a focus stop that is no link) just before the
    // element landed on, puts the caret at the first text from there and
    // gives the marker the focus. The marker is labelled with that line of
    // text, which the screen reader speaks, and nothing else, as the marker
    // takes the focus; the next line down is the one after it. A note landed
    // on by its id that begins with a link back to its reference, on a line
    // of its own, is landed on at its text, and Enter on the marker follows
    // that link.
    struct Landing {
        bool focused = false;  // the marker stands and has the focus
        std::string text;      // what the marker tells the screen reader
        explicit operator bool() const { return focused; }
    };
    // On the element with this id (or anchor name), scrolled to the top.
    Landing landOnId(std::string_view id);
    // On the first body element whose offsetTop is at least offset (below
    // the last one, on the document's last text); the document is then
    // scrolled to exactly offset, or as far as it goes.
    Landing landAtOffset(int offset);
    // On the first text of the document.
    Landing landOnFirstText();
    // On the element at this place in document order (as caretElementIndex
    // counts it), the same after the document is loaded again.
    Landing landOnElement(int index);
    // The place of the element holding the caret; -1 without one.
    int caretElementIndex();
    // Where the reader is, as a place that a new layout keeps: the element
    // holding the caret (as caretElementIndex counts it, and among the
    // elements the counting of pages lists, -1 when it lists none such) and
    // the character of its text at the caret. Nothing without a caret.
    struct CaretPlace {
        int element = -1;
        int character = 0;
        int measuredElement = -1;
    };
    std::optional<CaretPlace> caretPlace();
    // On the line that holds character `character` of the element at this
    // place (as caretElementIndex counts it), brought to the top.
    Landing landOnPlace(int element, int character);
    // Of these ids (or anchor names), the ones whose element begins at or
    // before the caret (the first text in view without a caret); an id the
    // document does not have counts as its start. Nothing when unreadable.
    std::optional<std::vector<std::string>> idsAtOrBeforeCaret(const std::vector<std::string>& ids);
    // On the line of the caret, the page left as it is: where the reader was.
    Landing landAtCaret();
    // Of these ids, in document order, the place of the first whose element
    // holds the reader's place (the place given; else the caret; without
    // one, the first text in view) or begins after it: where the recorded
    // voice starts, or goes on after a jump. -1 when none does, or when
    // unreadable.
    int firstIdFromCaret(const std::vector<std::string>& ids, std::optional<CaretPlace> place = std::nullopt);
    // The caret at the first text of the element with this id (or anchor
    // name), the focus where it is and the screen reader told nothing: where
    // a voice stopped before a dialog takes the focus. False when there is
    // no such element.
    bool putCaretOn(std::string_view id);

    // The reader's highlights. The chapter's text as they are anchored to it
    // (highlights::PageText), with the reader's selection (the caret as an
    // empty one); nothing when unreadable.
    std::optional<highlights::PageText> pageText();
    // Where the caret is in that text (the start of a selection); nothing
    // without one.
    std::optional<int> caretInText();
    // Marks these ranges of that text in their colours, with the words the
    // screen reader says at their start and end (highlights::spokenWords),
    // in place of the marks shown (none: the text plain), also after every
    // reload of this document; the caret and the selection stay where they
    // are.
    void showHighlights(const std::vector<highlights::Mark>& marks);
    // On the line that holds character `character` of the element at this
    // place (as caretElementIndex counts it), brought to the top and spoken
    // whole, the caret on that character: the start of a highlight.
    Landing landOnHighlight(int element, int character);

    // Every match of text in the document wrapped in its highlight anchor
    // (the link "hitlink" + n, dark red on light green), n from 1 in
    // document order, in one call; the number of matches. Matches are found
    // ignoring case (as caseFolding folds it), inside words and across inline
    // elements, in the text the chapter's measuring takes for searching the
    // book, so that hit n of a chapter there is anchor n here.
    int markMatches(std::string_view text);
    // The case folding of the view's engine that markMatches finds with:
    // the UTF-16 units it changes, each with what it becomes; nothing when
    // the view cannot tell.
    std::optional<std::vector<std::pair<char16_t, char16_t>>> caseFolding();
    // Lands on highlight anchor n, the caret at its start, spoken as the
    // line that holds it; not focused when there is no such anchor.
    Landing goToMatch(int n);

    // Formulas (MathML). Each carries its spoken words as its aria-label
    // from the chapter's preparation, which is what the screen reader and
    // read aloud take. The formula the reader means: the one holding the
    // caret, else the first in the caret's block, else the first after it
    // (else the chapter's first); its place as caretElementIndex counts
    // (landOnElement lands back on it) and its markup. Nothing without one.
    struct Formula {
        int element = -1;
        std::string mathml;
    };
    std::optional<Formula> formulaAtCaret();
    // Tells the screen reader the words of a part of the formula at this
    // place: a jump marker labelled with them takes the focus before the
    // formula, the caret left where it is. Any landing removes it.
    Landing showFormulaPart(int element, std::string_view words);

private:
    std::optional<json::Value> call(std::string_view operation, const std::string& jsonArgs,
                                    bool evenWhenBusy = false);
    // Runs timers and the engine's own work (its answers, its loads) until
    // done or the time is out; user input and queued events wait.
    void waitUntil(const std::function<bool()>& done, std::chrono::seconds timeout);
    Element elementFrom(const std::optional<json::Value>& answer);
    // The answer as a whole number, or `unreadable` when there is none.
    int intAnswer(std::string_view operation, const std::string& jsonArgs, int unreadable);
    // An operation on an element of the document shown: nothing for an
    // element of another document.
    std::optional<json::Value> callOn(Element element, std::string_view operation);
    Landing land(const std::string& jsonArgs);
    static Landing landingFrom(const std::optional<json::Value>& answer);
    bool current(long document) const { return document == document_ && !Busy(); }

    void startEngine();
    void processLoad(const std::string& url);
    // GTK signal handlers, with this view as their data.
    static void onLoadChanged(WebKitWebView* view, int loadEvent, void* self);
    static int onDecidePolicy(WebKitWebView* view, void* decision, int decisionType, void* self);
    // Whether a navigation is one the view asked for itself.
    bool ownNavigation(const std::string& url, int navigationType) const;
    static int onNativeKeyPress(void* widget, void* gdkEvent, void* self);
    void onSize(wxSizeEvent& event);
    void onTopLevelActivate(wxActivateEvent& event);
    void waitForActivation();
    // Shows the document loaded to the screen reader and reports it, once its
    // window is active and its accessible objects are made.
    void completeDocument();

    WebKitWebContext* context_ = nullptr;  // the engine's own, ended with it
    WebKitWebView* webkit_ = nullptr;
    wxNativeWindow* holder_ = nullptr;     // holds webkit_
    // Script answers that come after the view or its engine is gone reach
    // nobody.
    std::shared_ptr<bool> engineAlive_;
    stylesheet::ReaderStyle readerStyle_;
    std::function<void(HtmlView&)> onComplete_;
    std::function<void(HtmlView&, ViewKey&)> onKey_;
    std::function<void(HtmlView&, const std::string&)> onLink_;
    std::string expectedUrl_;       // URL of the navigation under way
    std::string highlights_;        // the marks of the document shown, as showHighlights sends them
    bool navigating_ = false;
    bool reloading_ = false;
    bool reloaded_ = false;         // the reload waited for has loaded
    bool lateReload_ = false;       // a reload given up on, whose end is still to come
    bool focusWhenActive_ = false;  // the focus waits for the window to activate
    bool readingWithCaret_ = false;
    bool completeWhenActive_ = false;  // so does the completion of a document loaded
    bool waitingForActivation_ = false;
    bool buildingAccessible_ = false;  // the loaded document's accessible objects are being made
    std::filesystem::path missingPage_;  // the page that stands for a missing file
    struct ScriptAnswer {
        bool came = false;
        std::optional<std::string> value;  // nothing for a failed script
    };
    unsigned long lastScript_ = 0;  // serial of the newest script sent
    std::map<unsigned long, ScriptAnswer> answers_;  // of the scripts waited for, by serial
    long document_ = 0;             // serial of the document shown
    struct RecentKey {
        unsigned time = 0;
        unsigned keyval = 0;
        unsigned keycode = 0;
        friend bool operator==(const RecentKey&, const RecentKey&) = default;
    };
    std::array<RecentKey, 16> recentKeys_{};  // key presses seen lately, to know them again
    size_t nextRecentKey_ = 0;
};

// Everything but the view's size and the zoom that decides how a chapter
// is laid out and what measuring takes of it: the rules laid over every
// document for this colour scheme, the page script, and the web engine's
// version. Pages counted with other rules are counted again.
std::string layoutRules(ColourScheme color);

}  // namespace viewer
