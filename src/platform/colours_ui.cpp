/*
 * Chooses the colours of lists and other controls. setListColourChoice stores the reader's own
 * pair, and whether the desktop's high-contrast theme is followed, in file-level state that every
 * later setListColor reads. setListColor picks through pageColours, where the theme's pair, when
 * followed and found, comes before the own pair. desktopHighContrast reads that pair from the
 * theme's text view colours.
 */
#include "platform/colours_ui.h"

#include <cstdlib>
#include <string>

#include <gtk/gtk.h>
#include <wx/window.h>

namespace {

std::optional<ColourPair> ownColours;
bool followHighContrast = true;

wxColour toColour(uint32_t rgb) { return wxColour(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF); }

std::uint32_t toRgb(const GdkRGBA& c) {
    // Each 0..1 channel is rounded to 0..255: 0.5 becomes 128.
    auto channel = [](double v) { return static_cast<std::uint32_t>(v * 255.0 + 0.5) & 0xFF; };
    return channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

// The theme GTK draws with: the one GTK_THEME names ("Name" or
// "Name:variant") wins over the desktop's setting.
std::string themeName() {
    if (const char* forced = std::getenv("GTK_THEME"); forced && *forced) {
        const std::string name = forced;
        // "Adwaita:dark" gives "Adwaita"; without a colon, npos keeps the whole name.
        return name.substr(0, name.find(':'));
    }
    gchar* name = nullptr;
    // g_object_get hands back a copy that must be g_free'd; it can be null.
    g_object_get(gtk_settings_get_default(), "gtk-theme-name", &name, nullptr);
    std::string out = name ? name : "";
    g_free(name);
    return out;
}

}  // namespace

void setListColourChoice(std::optional<ColourPair> own, bool followHighContrastTheme) {
    ownColours = own;
    followHighContrast = followHighContrastTheme;
}

std::optional<ColourPair> desktopHighContrast() {
    if (!isHighContrastTheme(themeName())) return std::nullopt;
    // The colours of text to read in the theme: those of its text areas.
    GtkWidgetPath* path = gtk_widget_path_new();
    gtk_widget_path_append_type(path, GTK_TYPE_WINDOW);
    gtk_widget_path_append_type(path, GTK_TYPE_TEXT_VIEW);
    GtkStyleContext* context = gtk_style_context_new();
    gtk_style_context_set_path(context, path);
    gtk_widget_path_unref(path);
    GdkRGBA text{}, background{};
    const bool found = gtk_style_context_lookup_color(context, "theme_text_color", &text) &&
                       gtk_style_context_lookup_color(context, "theme_base_color", &background);
    g_object_unref(context);
    // Equal text and background would hide the text, so they count as no pair.
    if (!found || toRgb(text) == toRgb(background)) return std::nullopt;
    return ColourPair{toRgb(text), toRgb(background)};
}

void setListColor(wxWindow* control, ColourScheme scheme) {
    const SchemeColours colours =
        pageColours(scheme, ownColours, followHighContrast ? desktopHighContrast() : std::nullopt);
    control->SetBackgroundColour(toColour(colours.background));
    control->SetForegroundColour(toColour(colours.text));
    control->Refresh();
}
