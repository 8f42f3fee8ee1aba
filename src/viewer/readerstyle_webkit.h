// Lays the reader's style (zoom, colours, the text's appearance) over every
// document of a WebKit view: the visible view and the measuring process's
// view do it alike, so that pages are counted as the reader sees them.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "viewer/stylesheet.h"

namespace viewer {

// Replaces the rules (stylesheet::readerStyleSheet) and the text zoom
// factor an earlier call gave the view. They reach the document shown at
// once and every document loaded after.
inline void applyReaderRules(WebKitWebView* view, const std::string& rules, double zoom) {
    static constexpr char kSheetKey[] = "ravelund-reader-style";
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    if (auto* old = static_cast<WebKitUserStyleSheet*>(g_object_get_data(G_OBJECT(view), kSheetKey)))
        webkit_user_content_manager_remove_style_sheet(content, old);
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(rules.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, sheet);
    g_object_set_data_full(G_OBJECT(view), kSheetKey, sheet,
                           reinterpret_cast<GDestroyNotify>(&webkit_user_style_sheet_unref));
    // Text zoom multiplies every font size and line height, in pixels and
    // points too, and is what the document's computed sizes report; page
    // zoom would scale the whole layout, images and widths included.
    webkit_settings_set_zoom_text_only(webkit_web_view_get_settings(view), TRUE);
    webkit_web_view_set_zoom_level(view, zoom);
}

inline void applyReaderStyle(WebKitWebView* view, const stylesheet::ReaderStyle& style) {
    applyReaderRules(view, stylesheet::readerStyleSheet(style), stylesheet::textZoom(style.zoom));
}

}  // namespace viewer
