#include "viewer/htmlview_ui.h"

#include "epub/chapterprep.h"
#include "platform/fileio.h"
#include "platform/fileurl.h"
#include "platform/json.h"
#include "platform/textconv.h"
#include "viewer/accessibledocument_ui.h"
#include "viewer/readerstyle_webkit.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/nativewin.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <unistd.h>

namespace viewer {
namespace {

const char kScript[] =
#include "viewer/htmlview.js.inc"
    ;

constexpr auto kReloadTimeout = std::chrono::seconds(10);
// A script that has not answered by then never will (its document is gone).
constexpr auto kScriptTimeout = std::chrono::seconds(10);

// Numbers the pages that stand for missing files, one per view.
int missingPages = 0;

std::string withoutFragment(std::string_view url) {
    return std::string(url.substr(0, url.find('#')));
}

// WebKit may spell a URL differently (escapes); compare what they name.
bool sameDocument(std::string_view a, std::string_view b) {
    return fileurl::percentDecode(withoutFragment(a)) == fileurl::percentDecode(withoutFragment(b));
}

// The key codes wxWidgets gives its key-down events, for the GDK keys.
int wxKeyCode(guint keyval) {
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return WXK_F1 + static_cast<int>(keyval - GDK_KEY_F1);
    switch (keyval) {
        case GDK_KEY_Return: case GDK_KEY_KP_Enter: case GDK_KEY_ISO_Enter: return WXK_RETURN;
        case GDK_KEY_Escape: return WXK_ESCAPE;
        case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: case GDK_KEY_KP_Tab: return WXK_TAB;
        case GDK_KEY_BackSpace: return WXK_BACK;
        case GDK_KEY_Delete: case GDK_KEY_KP_Delete: return WXK_DELETE;
        case GDK_KEY_Insert: case GDK_KEY_KP_Insert: return WXK_INSERT;
        case GDK_KEY_Home: case GDK_KEY_KP_Home: return WXK_HOME;
        case GDK_KEY_End: case GDK_KEY_KP_End: return WXK_END;
        case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: return WXK_PAGEUP;
        case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: return WXK_PAGEDOWN;
        case GDK_KEY_Left: case GDK_KEY_KP_Left: return WXK_LEFT;
        case GDK_KEY_Right: case GDK_KEY_KP_Right: return WXK_RIGHT;
        case GDK_KEY_Up: case GDK_KEY_KP_Up: return WXK_UP;
        case GDK_KEY_Down: case GDK_KEY_KP_Down: return WXK_DOWN;
        case GDK_KEY_Shift_L: case GDK_KEY_Shift_R: return WXK_SHIFT;
        case GDK_KEY_Control_L: case GDK_KEY_Control_R: return WXK_CONTROL;
        case GDK_KEY_Alt_L: case GDK_KEY_Alt_R: case GDK_KEY_Meta_L: case GDK_KEY_Meta_R: return WXK_ALT;
        case GDK_KEY_space: case GDK_KEY_KP_Space: return WXK_SPACE;
        case GDK_KEY_Menu: return WXK_MENU;
        default: break;
    }
    // Letters come in upper case, as in wxWidgets' key-down events.
    const guint32 ch = gdk_keyval_to_unicode(gdk_keyval_to_upper(keyval));
    return static_cast<int>(ch);  // 0 for keys without a character
}

// WebKit's accessible for its widget reports no state but the focus, so
// when the widget takes the focus a screen reader speaks it as unavailable
// ("non disponibile") before the page's own focus. It stands for a document
// that can be used: its class is made to report the states of one (again at
// every focus, since WebKit sets its own back), and the screen reader, which
// keeps the states it was told of, is told them.
constexpr AtkStateType kUsableStates[] = {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_FOCUSABLE,
                                         ATK_STATE_VISIBLE, ATK_STATE_SHOWING};
AtkStateSet* (*webKitRefStateSet)(AtkObject*) = nullptr;

AtkStateSet* usableWidgetStates(AtkObject* accessible) {
    AtkStateSet* states = webKitRefStateSet(accessible);
    if (!atk_state_set_contains_state(states, ATK_STATE_DEFUNCT))
        for (const AtkStateType state : kUsableStates) atk_state_set_add_state(states, state);
    return states;
}

gboolean reportWidgetAsUsable(GtkWidget* widget, GdkEvent* = nullptr, gpointer = nullptr) {
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    if (!accessible) return FALSE;
    AtkObjectClass* type = ATK_OBJECT_GET_CLASS(accessible);
    if (type->ref_state_set && type->ref_state_set != &usableWidgetStates) {
        webKitRefStateSet = type->ref_state_set;
        type->ref_state_set = &usableWidgetStates;
    }
    for (const AtkStateType state : kUsableStates) atk_object_notify_state_change(accessible, state, TRUE);
    return FALSE;
}

}  // namespace

// A script's answer, or nothing for a script that failed; for the view that
// sent it while its engine lives.
struct ScriptCall {
    std::weak_ptr<bool> engineAlive;
    HtmlView* view;
    unsigned long serial;
};

HtmlView::HtmlView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE) {
    Bind(wxEVT_SIZE, &HtmlView::onSize, this);
    // Only the document takes the focus: the frame around it must be no
    // nameless stop for the keyboard or the screen reader.
    gtk_widget_set_can_focus(GetHandle(), FALSE);
    gtk_widget_set_can_focus(GetConnectWidget(), FALSE);
}

HtmlView::~HtmlView() {
    release();
    std::error_code ec;
    if (!missingPage_.empty()) std::filesystem::remove(missingPage_, ec);
}

void HtmlView::startEngine() {
    // A context of its own, so that its network process ends with it.
    context_ = webkit_web_context_new();
    // A document viewer: every chapter, and the style sheet written again
    // for a new font size, read from its file.
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script = webkit_user_script_new(kScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    // A document is kept from the screen reader until it has loaded whole
    // and its window is active (see completeDocument): shown while it is
    // being built, or first met by the screen reader whole, every block told
    // the screen reader of itself on its own, and the landing was spoken
    // seconds after a long chapter loaded. Hidden, it keeps its layout.
    WebKitUserStyleSheet* untilLoaded = webkit_user_style_sheet_new(
        "html:not([data-ravelund-shown]) { visibility: hidden !important; }", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, untilLoaded);
    webkit_user_style_sheet_unref(untilLoaded);
    webkit_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content, nullptr));
    g_object_unref(content);
    GtkWidget* widget = GTK_WIDGET(webkit_);
    // A screen reader reads the page line by line through WebKit's caret:
    // without it the arrow keys only scroll, and nothing is spoken.
    webkit_settings_set_enable_caret_browsing(webkit_web_view_get_settings(webkit_), TRUE);
    applyReaderStyle(webkit_, readerStyle_);
    // The browser's own menu has nothing for a reader.
    g_signal_connect(widget, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                            WebKitHitTestResult*, gpointer) { return TRUE; }),
                     nullptr);
    g_signal_connect(widget, "load-changed", G_CALLBACK(&HtmlView::onLoadChanged), this);
    // The book's links are the reader's to follow, not the engine's.
    g_signal_connect(widget, "decide-policy", G_CALLBACK(&HtmlView::onDecidePolicy), this);
    // Keys are taken from the view's widget before WebKit acts on them.
    g_signal_connect(widget, "key-press-event", G_CALLBACK(&HtmlView::onNativeKeyPress), this);
    // Once shown, and just before each focus is announced.
    g_signal_connect(widget, "map-event", G_CALLBACK(&reportWidgetAsUsable), nullptr);
    g_signal_connect(widget, "focus-in-event", G_CALLBACK(&reportWidgetAsUsable), nullptr);
    engineAlive_ = std::make_shared<bool>(true);
    holder_ = new wxNativeWindow(this, wxID_ANY, widget);
    holder_->SetSize(GetClientSize());
    gtk_widget_show(widget);
}

void HtmlView::prepare() {
    if (webkit_) return;
    startEngine();
    // A load starts the web process; the first chapter will replace it.
    webkit_web_view_load_uri(webkit_, "about:blank");
}

void HtmlView::release() {
    if (!webkit_) return;
    g_signal_handlers_disconnect_by_data(webkit_, this);
    engineAlive_.reset();
    // The view goes with its holder, and its web process with it.
    holder_->Destroy();
    holder_ = nullptr;
    webkit_ = nullptr;
    g_object_unref(context_);
    context_ = nullptr;
    navigating_ = reloading_ = lateReload_ = focusWhenActive_ = completeWhenActive_ = buildingAccessible_ = false;
    if (waitingForActivation_) {
        if (auto* top = wxGetTopLevelParent(this)) top->Unbind(wxEVT_ACTIVATE, &HtmlView::onTopLevelActivate, this);
        waitingForActivation_ = false;
    }
    expectedUrl_.clear();
    highlights_.clear();
    ++document_;  // the handles of the last document name nothing now
}

wxWindow* HtmlView::webView() const { return holder_; }

void HtmlView::setDocumentCompleteHandler(std::function<void(HtmlView&)> handler) {
    onComplete_ = std::move(handler);
}

void HtmlView::setKeyDownHandler(std::function<void(HtmlView&, ViewKey&)> handler) {
    onKey_ = std::move(handler);
}

void HtmlView::setLinkHandler(std::function<void(HtmlView&, const std::string&)> handler) {
    onLink_ = std::move(handler);
}

std::string HtmlView::documentUrl() const {
    const gchar* uri = webkit_ ? webkit_web_view_get_uri(webkit_) : nullptr;
    return uri ? uri : "";
}

void HtmlView::setReaderStyle(const stylesheet::ReaderStyle& style) {
    // The same style again would lay the document out anew for nothing.
    if (style == readerStyle_) return;
    readerStyle_ = style;
    if (!webkit_) return;
    // The place is taken before the rules change and put back after: the
    // engine runs both in the order they are sent.
    const bool shown = !Busy();
    if (shown) post("markViewPlace", "[]");
    applyReaderStyle(webkit_, readerStyle_);
    if (shown) call("keepViewPlace", "[]");
}

void HtmlView::Navigate(std::string_view filePath) {
    // Always a whole load: a change of fragment alone would not load, and so
    // would never complete.
    expectedUrl_ = fileurl::fileUrlFromPath(filePath);
    highlights_.clear();
    navigating_ = true;
    reloading_ = false;
    lateReload_ = false;
    buildingAccessible_ = false;
    readingWithCaret_ = false;
    if (!webkit_) startEngine();
    std::error_code ec;
    const std::filesystem::path file = fileio::toPath(filePath);
    if (!std::filesystem::is_regular_file(file, ec)) {
        // WebKit's own page for a file it cannot load says little, and not in
        // Italian. The reader is told in a page of our own, in the book's
        // colours, loaded from a file like any chapter so that it completes
        // like one.
        const std::string styleSheet =
            fileurl::fileUrlFromPath(fileio::fromPath(file.parent_path() / chapterprep::kStyleSheetFileName));
        if (missingPage_.empty())
            missingPage_ = std::filesystem::temp_directory_path(ec) /
                           ("ravelund-" + std::to_string(::getpid()) + "-" + std::to_string(++missingPages) + ".html");
        try {
            fileio::writeWholeFileAtomic(
                missingPage_, "<!DOCTYPE html><html lang=\"it\"><head><meta charset=\"utf-8\" />"
                              "<title>Capitolo mancante</title><link rel=\"stylesheet\" type=\"text/css\" href=\"" +
                                  text::escapedMarkup(styleSheet) +
                                  "\" /></head><body><p>Questo capitolo non si trova nel libro: " +
                                  text::escapedMarkup(fileio::fromPath(file.filename())) + "</p></body></html>");
            expectedUrl_ = fileurl::fileUrlFromPath(fileio::fromPath(missingPage_));
        } catch (const fileio::FileError&) {
            // Without a page of our own WebKit's stands; nothing more to do.
        }
    }
    webkit_web_view_load_uri(webkit_, expectedUrl_.c_str());
}

bool HtmlView::Busy() const { return navigating_ || reloading_ || buildingAccessible_; }

void HtmlView::reloadDocument() {
    // A document still coming in, or not yet shown, is fresh from its file
    // already.
    if (Busy() || !webkit_) return;
    reloading_ = true;
    reloaded_ = false;
    webkit_web_view_reload_bypass_cache(webkit_);
    // Its end is told by the engine, as a script's answer is: no command and
    // no queued call (a measurer's answer, say) runs in the middle of it.
    waitUntil([this] { return reloaded_; }, kReloadTimeout);
    reloading_ = false;
    // A reload that never finished leaves the document as it is; later
    // operations must not wait for it for ever, and its late end is not
    // reported as a new document.
    if (!reloaded_) {
        lateReload_ = true;
        return;
    }
    call("claim", "[]");
    ++document_;
    // The file as it was, the reader's highlights on it as before.
    if (!highlights_.empty()) call("showHighlights", highlights_);
    call("reveal", "[]");
}

void HtmlView::onLoadChanged(WebKitWebView* view, int loadEvent, void* self) {
    if (loadEvent != WEBKIT_LOAD_FINISHED) return;
    auto* htmlView = static_cast<HtmlView*>(self);
    // A reload is waited for where it was asked for.
    if (htmlView->reloading_) {
        htmlView->reloaded_ = true;
        return;
    }
    // The URL this notification is about, before a later load changes it.
    const gchar* uri = webkit_web_view_get_uri(view);
    htmlView->CallAfter([htmlView, url = std::string(uri ? uri : ""), alive = std::weak_ptr<bool>(
                                                                          htmlView->engineAlive_)] {
        if (alive.lock()) htmlView->processLoad(url);
    });
}

bool HtmlView::ownNavigation(const std::string& url, int navigationType) const {
    // Our own loads, the reloads that drop what was changed in memory, and
    // the empty page the engine starts with.
    return (navigating_ && sameDocument(url, expectedUrl_)) || navigationType == WEBKIT_NAVIGATION_TYPE_RELOAD ||
           url == "about:blank";
}

int HtmlView::onDecidePolicy(WebKitWebView*, void* decision, int decisionType, void* self) {
    if (decisionType != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        decisionType != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* view = static_cast<HtmlView*>(self);
    auto* policy = WEBKIT_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string url = uri ? uri : "";
    if (decisionType == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        view->ownNavigation(url, webkit_navigation_action_get_navigation_type(action))) {
        webkit_policy_decision_use(policy);
        return TRUE;
    }
    webkit_policy_decision_ignore(policy);
    // A highlight ("#local") clicked goes nowhere.
    const size_t hash = url.find('#');
    if (hash != std::string::npos && url.compare(hash, std::string::npos, "#local") == 0 &&
        sameDocument(url, view->documentUrl()))
        return TRUE;
    view->CallAfter([view, url, alive = std::weak_ptr<bool>(view->engineAlive_)] {
        if (alive.lock() && view->onLink_) view->onLink_(*view, url);
    });
    return TRUE;
}

void HtmlView::processLoad(const std::string& url) {
    // A notification left over from an earlier load is not ours.
    if (navigating_ && !sameDocument(url, expectedUrl_)) return;
    const std::optional<json::Value> answer = call("claim", "[]", true);
    if (!answer || answer->items.size() != 2 || !answer->items[0].boolean) return;
    const std::string& documentUrl = answer->items[1].string;
    if (navigating_ && documentUrl != "about:blank" && !sameDocument(documentUrl, expectedUrl_))
        return;
    ++document_;
    if (!navigating_) {
        if (lateReload_) {
            lateReload_ = false;
            // The file as it was, the reader's highlights on it as before.
            if (!highlights_.empty()) call("showHighlights", highlights_, true);
            call("reveal", "[]", true);
            return;
        }
        // The empty page a view starts with is nobody's document.
        if (url.starts_with("about:")) return;
    }
    navigating_ = false;
    completeDocument();
}

void HtmlView::completeDocument() {
    // The screen reader first meets the document when its window becomes
    // active: the document is shown, and reported, only then, so that the
    // screen reader meets it whole and is not told of it block by block.
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
    if (top && !top->IsActive()) {
        completeWhenActive_ = true;
        waitForActivation();
        return;
    }
    buildingAccessible_ = true;
    buildAccessibleDocument(GTK_WIDGET(webkit_), [this, alive = std::weak_ptr<bool>(engineAlive_),
                                                  document = document_] {
        // A view gone since lets its engine go first: its answer reaches
        // nobody. Otherwise it is acted on out of the bus's answer, as every
        // answer of the engine.
        if (!alive.lock()) return;
        CallAfter([this, alive, document] {
            if (!alive.lock() || document != document_ || !buildingAccessible_) return;
            buildingAccessible_ = false;
            call("reveal", "[]");
            if (onComplete_) onComplete_(*this);
        });
    });
}

void HtmlView::waitForActivation() {
    if (waitingForActivation_) return;
    if (auto* top = wxGetTopLevelParent(this)) {
        top->Bind(wxEVT_ACTIVATE, &HtmlView::onTopLevelActivate, this);
        waitingForActivation_ = true;
    }
}

int HtmlView::onNativeKeyPress(void* /*widget*/, void* gdkEvent, void* self) {
    const auto* event = static_cast<const GdkEventKey*>(gdkEvent);
    auto* view = static_cast<HtmlView*>(self);
    // WebKit hands a key the page left unhandled back to its widget as the
    // same event again, possibly after later keys; the handler must see each
    // key once.
    const RecentKey recent{event->time, event->keyval, event->hardware_keycode};
    for (const RecentKey& seen : view->recentKeys_)
        if (seen == recent) return FALSE;
    view->recentKeys_[view->nextRecentKey_] = recent;
    view->nextRecentKey_ = (view->nextRecentKey_ + 1) % view->recentKeys_.size();
    ViewKey key{wxKeyCode(event->keyval), (event->state & GDK_SHIFT_MASK) != 0,
                (event->state & GDK_MOD1_MASK) != 0, (event->state & GDK_CONTROL_MASK) != 0};
    const int code = key.keyCode;
    switch (code) {
        case WXK_UP: case WXK_DOWN: case WXK_LEFT: case WXK_RIGHT: case WXK_PAGEUP: case WXK_PAGEDOWN:
        case WXK_HOME: case WXK_END:
            view->readingWithCaret_ = !key.alt;
            break;
        default: break;
    }
    if (view->onKey_) view->onKey_(*view, key);
    if (code != 0 && key.keyCode == 0) return TRUE;
    if (key.ctrl && code == 'N') return TRUE;
    return FALSE;
}

void HtmlView::onSize(wxSizeEvent& event) {
    if (holder_) holder_->SetSize(GetClientSize());
    event.Skip();
}

void HtmlView::SetFocus() {
    if (!webkit_) return;
    GtkWidget* widget = GTK_WIDGET(webkit_);
    // A window that is not yet active would give the document the focus as
    // it activates, and the screen reader, which then forgets what it knew
    // of the window, would speak it as unavailable: the focus waits.
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
    if (top && !top->IsActive()) {
        focusWhenActive_ = true;
        waitForActivation();
        return;
    }
    // The page itself takes the focus: a screen reader finds the document
    // there.
    gtk_widget_grab_focus(widget);
}

void HtmlView::leaveForDialog() {
    GtkWidget* widget = webkit_ ? GTK_WIDGET(webkit_) : nullptr;
    if (!widget || !gtk_widget_has_focus(widget)) return;
    // WebKit tells the screen reader from its web process that the caret's
    // place lost the focus, and the screen reader then takes that place for
    // the current one: told after the dialog's own focus, it leaves the
    // dialog's keys unspoken. The focus leaves the document first, and a
    // script's round trip to the web process makes sure it has told so.
    gtk_window_set_focus(GTK_WINDOW(gtk_widget_get_toplevel(widget)), nullptr);
    runScript("0");
}

void HtmlView::onTopLevelActivate(wxActivateEvent& event) {
    event.Skip();
    if (!event.GetActive() || !waitingForActivation_) return;
    waitingForActivation_ = false;
    if (auto* top = wxGetTopLevelParent(this)) top->Unbind(wxEVT_ACTIVATE, &HtmlView::onTopLevelActivate, this);
    CallAfter([this] {
        // The document takes the focus still hidden, then is shown whole.
        if (focusWhenActive_) {
            focusWhenActive_ = false;
            SetFocus();
        }
        if (completeWhenActive_) {
            completeWhenActive_ = false;
            if (!Busy()) completeDocument();
        }
    });
}

namespace {

std::string operationScript(std::string_view operation, const std::string& jsonArgs) {
    return "window.__ravelund ? window.__ravelund.call(" + json::quote(operation) + ", " + jsonArgs +
           ") : \"missing\"";
}

}  // namespace

void HtmlView::post(std::string_view operation, const std::string& jsonArgs) {
    if (!webkit_) return;
    const std::string script = operationScript(operation, jsonArgs);
    webkit_web_view_evaluate_javascript(webkit_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

std::optional<json::Value> HtmlView::call(std::string_view operation, const std::string& jsonArgs,
                                          bool evenWhenBusy) {
    if (!evenWhenBusy && Busy()) return std::nullopt;
    // Before the first navigation there is no engine to answer.
    if (!webkit_) return std::nullopt;
    const std::string script = operationScript(operation, jsonArgs);
    std::optional<std::string> out = runScript(script);
    if (out == "missing") {
        // A document the user script did not reach (an error page, say).
        runScript(kScript);
        out = runScript(script);
    }
    if (!out) return std::nullopt;
    return json::parse(*out);
}

std::optional<std::string> HtmlView::runScript(std::string_view javascript) {
    if (!webkit_) return std::nullopt;
    // Each call waits for its own answer: a command or a timer that runs a
    // script of its own meanwhile must not take another's.
    const unsigned long serial = ++lastScript_;
    // Stays valid while calls made during the wait add and remove their own.
    const auto slot = answers_.emplace(serial, ScriptAnswer{}).first;
    webkit_web_view_evaluate_javascript(
        webkit_, javascript.data(), static_cast<gssize>(javascript.size()), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            std::optional<std::string> text;
            if (value) {
                if (gchar* chars = jsc_value_to_string(value)) {
                    text = chars;
                    g_free(chars);
                }
                g_object_unref(value);
            }
            if (error) g_error_free(error);
            if (!call->engineAlive.lock()) return;
            // A script given up on answers to nobody.
            const auto found = call->view->answers_.find(call->serial);
            if (found == call->view->answers_.end()) return;
            found->second.came = true;
            found->second.value = std::move(text);
        },
        new ScriptCall{engineAlive_, this, serial});
    waitUntil([&] { return slot->second.came; }, kScriptTimeout);
    std::optional<std::string> value = std::move(slot->second.value);
    answers_.erase(slot);
    return value;
}

void HtmlView::waitUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
    // Before the main loop runs (a program's start), a loop of our own.
    std::unique_ptr<wxEventLoopBase> ownLoop;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) {
        ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = ownLoop.get();
    }
    const wxEventLoopActivator activate(loop);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Timers and WebKit's own sources go on; user input and queued events
    // (load notifications among them) wait for the main loop.
    while (!done() && std::chrono::steady_clock::now() < deadline) loop->YieldFor(wxEVT_CATEGORY_TIMER);
}

std::optional<json::Value> HtmlView::ask(std::string_view operation, const std::string& jsonArgs) {
    return call(operation, jsonArgs);
}

HtmlView::Element HtmlView::elementFrom(const std::optional<json::Value>& answer) {
    const int index = answer ? answer->toInt(-1) : -1;
    return index >= 0 ? Element{document_, index} : Element{};
}

int HtmlView::intAnswer(std::string_view operation, const std::string& jsonArgs, int unreadable) {
    const auto answer = call(operation, jsonArgs);
    return answer ? answer->toInt(unreadable) : unreadable;
}

std::optional<json::Value> HtmlView::callOn(Element element, std::string_view operation) {
    if (!current(element.document) || !element) return std::nullopt;
    return call(operation, "[" + std::to_string(element.index) + "]");
}

int HtmlView::verticalScrollPosition() { return intAnswer("scrollTop", "[]", -1); }

int HtmlView::readingOffset() { return intAnswer("readingOffset", "[]", -1); }

HtmlView::Element HtmlView::getElementById(std::string_view id) {
    return elementFrom(call("getElementById", "[" + json::quote(id) + "]"));
}

bool HtmlView::removeNode(Element element) {
    const auto answer = callOn(element, "removeNode");
    return answer && answer->boolean;
}

void HtmlView::extendTo(int height) { call("extendTo", "[" + std::to_string(height) + "]"); }

HtmlView::Landing HtmlView::land(const std::string& jsonArgs) {
    readingWithCaret_ = false;
    return landingFrom(call("land", jsonArgs));
}

HtmlView::Landing HtmlView::landingFrom(const std::optional<json::Value>& answer) {
    Landing landing;
    if (!answer) return landing;
    if (const json::Value* focused = answer->get("focused")) landing.focused = focused->boolean;
    if (const json::Value* text = answer->get("text")) landing.text = text->string;
    return landing;
}

HtmlView::Landing HtmlView::landOnId(std::string_view id) { return land("[\"id\"," + json::quote(id) + "]"); }

HtmlView::Landing HtmlView::landAtOffset(int offset) {
    return land("[\"offset\"," + std::to_string(offset) + "]");
}

HtmlView::Landing HtmlView::landOnFirstText() { return land("[\"text\"]"); }

HtmlView::Landing HtmlView::landAtCaret() { return land("[\"caret\"]"); }

HtmlView::Landing HtmlView::landOnElement(int index) {
    return land("[\"element\"," + std::to_string(index) + "]");
}

int HtmlView::caretElementIndex() { return intAnswer("caretElementIndex", "[]", -1); }

HtmlView::Landing HtmlView::landOnPlace(int element, int character) {
    return land("[\"place\"," + std::to_string(element) + "," + std::to_string(character) + "]");
}

std::optional<HtmlView::CaretPlace> HtmlView::caretPlace() {
    const auto answer = call("caretPlace", "[]");
    const json::Value* element = answer ? answer->get("element") : nullptr;
    const json::Value* character = answer ? answer->get("character") : nullptr;
    const json::Value* measured = answer ? answer->get("measured") : nullptr;
    if (!element || !character || !measured) return std::nullopt;
    return CaretPlace{element->toInt(-1), character->toInt(0), measured->toInt(-1)};
}

std::optional<std::vector<std::string>> HtmlView::idsAtOrBeforeCaret(const std::vector<std::string>& ids) {
    const auto answer = call("idsAtOrBeforeCaret", "[" + json::quoteList(ids) + "]");
    if (!answer || answer->kind != json::Value::Kind::Array) return std::nullopt;
    std::vector<std::string> reached;
    for (const json::Value& id : answer->items) reached.push_back(id.string);
    return reached;
}

std::optional<highlights::PageText> HtmlView::pageText() {
    const auto answer = call("pageText", "[true]");
    const json::Value* text = answer ? answer->get("text") : nullptr;
    const json::Value* elements = answer ? answer->get("elements") : nullptr;
    if (!text || !elements) return std::nullopt;
    highlights::PageText page;
    page.text = text::utf8ToUtf16(text->string);
    const int length = static_cast<int>(page.text.size());
    for (const json::Value& e : elements->items) {
        if (e.items.size() != 3) return std::nullopt;
        const int start = std::clamp(e.items[0].toInt(0), 0, length);
        page.elements.push_back({start, std::clamp(e.items[1].toInt(0), start, length), e.items[2].toInt(-1)});
    }
    if (const json::Value* selection = answer->get("selection"); selection && selection->items.size() == 2) {
        const int start = std::clamp(selection->items[0].toInt(0), 0, length);
        page.selection = highlights::PageText::Range{start, std::clamp(selection->items[1].toInt(0), start, length)};
    }
    return page;
}

std::optional<int> HtmlView::caretInText() {
    const auto answer = call("pageText", "[false]");
    const json::Value* selection = answer ? answer->get("selection") : nullptr;
    if (!selection || selection->items.size() != 2) return std::nullopt;
    return selection->items[0].toInt(0);
}

void HtmlView::showHighlights(const std::vector<highlights::Mark>& marks) {
    std::string ranges;
    for (const highlights::Mark& m : marks) {
        const highlights::SpokenWords words = highlights::spokenWords(m.colour);
        ranges += (ranges.empty() ? "[" : ",[") + std::to_string(m.start) + "," + std::to_string(m.end) + "," +
                  std::to_string(static_cast<int>(m.colour)) + "," + json::quote(words.before) + "," +
                  json::quote(words.after) + "]";
    }
    const std::string args = "[[" + ranges + "]]";
    const auto shown = call("showHighlights", args);
    if (!shown || !shown->boolean) return;
    highlights_ = marks.empty() ? std::string() : args;
}

HtmlView::Landing HtmlView::landOnHighlight(int element, int character) {
    return land("[\"place\"," + std::to_string(element) + "," + std::to_string(character) + ",true]");
}

int HtmlView::markMatches(std::string_view text) {
    // Anchor n: before, n, middle, the match's own markup, after.
    const std::string before = json::quote("<a href=\"#local\" id=\"hitlink");
    const std::string middle = json::quote("\" style=\"color: #800000; text-decoration: none; background: #80FF80\" >");
    const std::string after = json::quote("</a>");
    return intAnswer("markMatches", "[" + json::quote(text) + "," + before + "," + middle + "," + after + "]", 0);
}

int HtmlView::firstIdFromCaret(const std::vector<std::string>& ids, std::optional<CaretPlace> place) {
    const std::string at =
        place ? "[" + std::to_string(place->element) + "," + std::to_string(place->character) + "]" : "null";
    return intAnswer("firstIdFromCaret", "[" + json::quoteList(ids) + "," + at + "]", -1);
}

bool HtmlView::putCaretOn(std::string_view id) {
    const std::optional<json::Value> answer = call("caretOnId", "[" + json::quote(id) + "]");
    return answer && answer->boolean;
}

HtmlView::Landing HtmlView::goToMatch(int n) { return land("[\"match\"," + std::to_string(n) + "]"); }

std::optional<HtmlView::Formula> HtmlView::formulaAtCaret() {
    const auto answer = call("formulaAtCaret", "[]");
    const json::Value* element = answer ? answer->get("element") : nullptr;
    const json::Value* mathml = answer ? answer->get("mathml") : nullptr;
    if (!element || !mathml || element->toInt(-1) < 0) return std::nullopt;
    return Formula{element->toInt(-1), mathml->string};
}

HtmlView::Landing HtmlView::showFormulaPart(int element, std::string_view words) {
    return landingFrom(call("showFormulaPart", "[" + std::to_string(element) + "," + json::quote(words) + "]"));
}

std::optional<std::vector<std::pair<char16_t, char16_t>>> HtmlView::caseFolding() {
    // Not tied to a document: asked also while one loads.
    const auto answer = call("foldTable", "[]", true);
    if (!answer || answer->items.empty()) return std::nullopt;
    std::vector<std::pair<char16_t, char16_t>> table;
    table.reserve(answer->items.size());
    for (const json::Value& pair : answer->items)
        if (pair.items.size() == 2)
            table.emplace_back(static_cast<char16_t>(pair.items[0].toInt(0)), static_cast<char16_t>(pair.items[1].toInt(0)));
    return table;
}

std::string layoutRules(ColourScheme color) {
    stylesheet::ReaderStyle scheme;
    scheme.color = color;
    return stylesheet::readerStyleSheet(scheme) + kScript + "WebKitGTK " + std::to_string(webkit_get_major_version()) +
           "." + std::to_string(webkit_get_minor_version()) + "." + std::to_string(webkit_get_micro_version());
}

}  // namespace viewer
