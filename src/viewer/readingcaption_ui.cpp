#include "viewer/readingcaption_ui.h"

#include "viewer/htmlview_ui.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace viewer {

void showReadingCaption(wxTopLevelWindow& window, const HtmlView& view, const wxString& caption) {
    if (caption == window.GetTitle()) return;
    GtkWidget* widget = window.GetHandle();
    if (!widget || !view.readingWithCaret()) {
        window.SetTitle(caption);
        return;
    }
    // GTK's accessible of a window turns the window's "notify::title" into
    // a change of its accessible name, which the accessibility bus carries
    // to the screen reader; it listens to "notify" with no data of its own.
    // Those listeners wait while the title changes; the name, asked for
    // later, is the new title.
    const auto match = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA);
    const guint notify = g_signal_lookup("notify", G_TYPE_OBJECT);
    g_signal_handlers_block_matched(widget, match, notify, 0, nullptr, nullptr, nullptr);
    window.SetTitle(caption);
    g_signal_handlers_unblock_matched(widget, match, notify, 0, nullptr, nullptr, nullptr);
}

}  // namespace viewer
