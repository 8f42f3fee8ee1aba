// Message boxes as the screen reader finds them when they open: every kind
// the program shows is an alert named by its caption, whose labels hold its
// whole text (what Orca reads of an alert as it opens, besides its name and
// the focused button) and whose buttons have Italian names.
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "harness.h"
#include "platform/messages_ui.h"
#include "platform/result.h"
#include "shell/program_ui.h"

namespace {

struct Announced {
    bool shown = false;
    bool alert = false;
    std::string name;
    std::vector<std::string> texts;  // the labels read as the alert's text
    std::vector<std::string> buttons;
};

// The labels Orca reads as an alert's text are those shown, in no relation
// with a control, that have a text; a part not shown is passed over whole.
void collect(AtkObject* object, Announced& out) {
    for (int i = 0; i < atk_object_get_n_accessible_children(object); ++i) {
        AtkObject* child = atk_object_ref_accessible_child(object, i);
        if (!child) continue;
        AtkStateSet* states = atk_object_ref_state_set(child);
        const bool showing = atk_state_set_contains_state(states, ATK_STATE_SHOWING);
        g_object_unref(states);
        AtkRelationSet* relations = atk_object_ref_relation_set(child);
        const bool related = relations && atk_relation_set_get_n_relations(relations) > 0;
        if (relations) g_object_unref(relations);
        const char* name = atk_object_get_name(child);
        if (showing && name && *name) {
            if (atk_object_get_role(child) == ATK_ROLE_LABEL && !related) out.texts.push_back(name);
            if (atk_object_get_role(child) == ATK_ROLE_PUSH_BUTTON) out.buttons.push_back(name);
        }
        if (showing) collect(child, out);
        g_object_unref(child);
    }
}

// Runs show(), which opens a message box; the box is read through the
// accessibility interface once it is on screen, then closed.
Announced announced(const std::function<void()>& show) {
    Announced seen;
    const guint watch = g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
            auto& seen = *static_cast<Announced*>(data);
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w && !seen.shown; w = w->next) {
                GtkWidget* window = GTK_WIDGET(w->data);
                if (!GTK_IS_MESSAGE_DIALOG(window) || !gtk_widget_get_mapped(window)) continue;
                AtkObject* accessible = gtk_widget_get_accessible(window);
                seen.shown = true;
                seen.alert = atk_object_get_role(accessible) == ATK_ROLE_ALERT;
                const char* name = atk_object_get_name(accessible);
                seen.name = name ? name : "";
                collect(accessible, seen);
                gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
            }
            g_list_free(windows);
            return seen.shown ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
        },
        &seen);
    show();
    if (!seen.shown) g_source_remove(watch);
    std::sort(seen.buttons.begin(), seen.buttons.end());
    return seen;
}

class MessageBoxes : public gui::GuiTest {};

}  // namespace

TEST_F(MessageBoxes, EveryKindOpensWithItsWholeTextForTheScreenReader) {
    const std::string noMore = "Nessun altro elemento da cercare. Vado al primo elemento da inizio pagina?";
    const std::string preparation =
        "Impossibile aprire il file \"/libri/Libro.epub/OEBPS/Text/cap2.xhtml\": Is a directory. "
        "Ci sono stati altri 2 errori.";
    const struct {
        std::string kind;
        std::function<void()> show;
        std::string caption, text;
        std::vector<std::string> buttons;
    } cases[] = {
        {"warning",
         [] { showMessage(wxS("Nessuna corrispondenza trovata"), wxS("Attenzione"), MsgIcon::Warning, MsgButtons::Ok); },
         "Attenzione", "Nessuna corrispondenza trovata", {"OK"}},
        {"refusal", [] { reportFailure({ResultKind::NotABook, "/d/Rotto.epub"}); }, "Attenzione", "File non valido",
         {"OK"}},
        {"question, OK or Annulla",
         [] { showMessage(wxS("Vuoi cancellare il libro"), wxS("Attenzione"), MsgIcon::None, MsgButtons::OkCancel); },
         "Attenzione", "Vuoi cancellare il libro", {"Annulla", "OK"}},
        {"question, S\xC3\xAC or No",
         [&] { showMessage(wxString::FromUTF8(noMore), wxS("Attenzione"), MsgIcon::None, MsgButtons::YesNo); },
         "Attenzione", noMore, {"No", "S\xC3\xAC"}},
        {"confirmation",
         [] { showMessage(wxS("Segnalibro inserito"), wxS("Informazione"), MsgIcon::Information, MsgButtons::Ok); },
         "Informazione", "Segnalibro inserito", {"OK"}},
        {"a file of the wrong kind", [] { reportFailure({ResultKind::NotACatalogue, "/l/epub/library.bin"}); },
         "I/O Error", "\"library.bin\" non \xC3\xA8 un file libreria!", {"OK"}},
        {"unexpected error of the opening", [&] { showUnexpectedError(preparation); }, "raveLund", preparation, {"OK"}},
        {"unexpected error of another origin",
         [] {
             try {
                 throw std::out_of_range("vector::_M_range_check");
             } catch (...) {
                 reportExceptionInFlight();
             }
         },
         "raveLund", "Errore imprevisto: vector::_M_range_check.", {"OK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const Announced seen = announced(c.show);
        ASSERT_TRUE(seen.shown);
        EXPECT_TRUE(seen.alert);
        EXPECT_EQ(seen.name, c.caption);
        EXPECT_EQ(seen.texts, std::vector<std::string>{c.text});
        EXPECT_EQ(seen.buttons, c.buttons);
    }
}
