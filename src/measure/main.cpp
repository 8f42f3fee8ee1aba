// ravelund-measure: lays the chapters of a book out as the reading window's
// view would, one at a time, and tells their heights and texts. It runs as a
// process of its own with no screen reader support at all: a screen reader
// told of every element of every chapter measured would be busy with them
// for minutes and speak nothing else.
//
// Reads JSON lines on standard input:
//   {"size": [width, height]}     the size of the view to lay out in
//   {"readerStyle": {"zoom": 150, "rules": "html, body { ..."}}
//                                 the reader's zoom and the rules made from
//                                 the reader's style, laid over the
//                                 chapters as the reading view lays them
//   {"measure": "/path/of/chapter.xhtml"}
// and writes one JSON line for each "measure": the answer of the view
// script's "measure" operation ({"height": ..., "text": ..., "elements":
// [...]}), or {"height": 0} for a chapter that cannot be loaded. Ends when
// its standard input ends.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>

#include <gtk/gtk.h>
#include <sys/resource.h>
#include <webkit2/webkit2.h>

#include "platform/fileurl.h"
#include "platform/json.h"
#include "viewer/readerstyle_webkit.h"

namespace {

const char kScript[] =
#include "viewer/htmlview.js.inc"
    ;

struct Measurer {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    std::deque<std::string> queue;  // chapters waiting, while one is measured
    bool busy = false;
    std::string url;      // of the chapter being loaded
    bool failed = false;  // it could not be
};

void answer(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void next(Measurer& m);

void onScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
    auto& m = *static_cast<Measurer*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    std::string line = "{\"height\": 0}";
    if (value) {
        if (gchar* text = jsc_value_to_string(value)) {
            if (json::parse(text)) line = text;
            g_free(text);
        }
        g_object_unref(value);
    }
    if (error) g_error_free(error);
    answer(line);
    m.busy = false;
    next(m);
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    auto& m = *static_cast<Measurer*>(data);
    // The blank page the view starts with, or a load given up on, is no
    // chapter asked for.
    const gchar* uri = webkit_web_view_get_uri(view);
    if (!m.busy || !uri || fileurl::percentDecode(m.url) != fileurl::percentDecode(uri)) return;
    if (m.failed) {
        answer("{\"height\": 0}");
        m.busy = false;
        next(m);
        return;
    }
    webkit_web_view_evaluate_javascript(view, "window.__ravelund ? window.__ravelund.call('measure', []) : 'null'",
                                        -1, nullptr, nullptr, nullptr, &onScriptDone, &m);
}

// The finished load that follows a failed one is answered as an empty page.
gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) {
    static_cast<Measurer*>(data)->failed = true;
    return FALSE;
}

void next(Measurer& m) {
    while (!m.busy && !m.queue.empty()) {
        const std::string path = std::move(m.queue.front());
        m.queue.pop_front();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            answer("{\"height\": 0}");
            continue;
        }
        m.busy = true;
        m.failed = false;
        m.url = fileurl::fileUrlFromPath(path);
        webkit_web_view_load_uri(m.view, m.url.c_str());
    }
}

gboolean onInput(GIOChannel* channel, GIOCondition condition, gpointer data) {
    auto& m = *static_cast<Measurer*>(data);
    if (condition & G_IO_IN) {
        gchar* line = nullptr;
        gsize length = 0;
        const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
        if (status == G_IO_STATUS_NORMAL && line) {
            if (const auto request = json::parse(std::string_view(line, length))) {
                if (const json::Value* size = request->get("size"); size && size->items.size() == 2)
                    gtk_widget_set_size_request(GTK_WIDGET(m.view), size->items[0].toInt(1), size->items[1].toInt(1));
                if (const json::Value* style = request->get("readerStyle")) {
                    const json::Value* zoom = style->get("zoom");
                    const json::Value* rules = style->get("rules");
                    viewer::applyReaderRules(m.view, rules ? rules->string : std::string(),
                                             stylesheet::textZoom(zoom ? zoom->toInt(100) : 100));
                }
                if (const json::Value* path = request->get("measure")) {
                    m.queue.push_back(path->string);
                    next(m);
                }
            }
            g_free(line);
            return TRUE;
        }
        g_free(line);
        if (status == G_IO_STATUS_AGAIN) return TRUE;
    }
    gtk_main_quit();
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    // Counting pages can wait for the reader, the screen reader and the
    // chapter being shown; the web process started from here waits too.
    setpriority(PRIO_PROCESS, 0, 10);
    // Neither this process nor its web process joins the accessibility bus.
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 1);
    gtk_init(&argc, &argv);

    Measurer m;
    // Every chapter is read from its file as it is now: a style sheet
    // written again for a new font size must not come from a cache.
    webkit_web_context_set_cache_model(webkit_web_context_get_default(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    WebKitUserContentManager* scripts = webkit_user_content_manager_new();
    WebKitUserScript* script = webkit_user_script_new(kScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts, script);
    webkit_user_script_unref(script);
    m.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(scripts));
    viewer::applyReaderStyle(m.view, {});
    // Laid out off screen, at the size asked for, as if it were shown.
    m.window = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(m.window), GTK_WIDGET(m.view));
    g_signal_connect(m.view, "load-changed", G_CALLBACK(&onLoadChanged), &m);
    g_signal_connect(m.view, "load-failed", G_CALLBACK(&onLoadFailed), &m);
    gtk_widget_show_all(m.window);
    // Its web process starts at once, ready for the first chapter.
    webkit_web_view_load_uri(m.view, "about:blank");

    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &onInput, &m);
    gtk_main();
    g_io_channel_unref(input);
    return 0;
}
