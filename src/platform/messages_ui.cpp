/*
 * Puts every message box through one wxMessageDialog wrapper and turns failures into such boxes.
 * showMessage maps the icon and button kinds to wx styles and labels the buttons in Italian. While
 * the box is modal, and only then, it hooks GTK's map signal so the box's accessible name becomes
 * its caption. reportFailure picks a caption and icon from the failure's form, and every
 * unexpected path ends in showUnexpectedError.
 */
#include "platform/messages_ui.h"

#include <exception>

#include <gtk/gtk.h>
#include <wx/msgdlg.h>

#include "platform/errortext.h"
#include "platform/fileio.h"
#include "platform/wxtext.h"

const wxString kAppTitle = wxS("raveLund");

namespace {

// GTK names a message box for the screen reader after its kind, in English
// unless its own catalogue is in use ("Information"): the reader hears the
// box's caption instead, as it is written.
gboolean nameAfterCaption(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
    auto* widget = static_cast<GtkWidget*>(g_value_get_object(&params[0]));
    if (GTK_IS_MESSAGE_DIALOG(widget))
        if (const gchar* caption = gtk_window_get_title(GTK_WINDOW(widget)))
            if (AtkObject* accessible = gtk_widget_get_accessible(widget)) atk_object_set_name(accessible, caption);
    // params[0] is the widget being mapped, and only message dialogs that have a title are
    // renamed. Returning TRUE keeps the hook installed for later map signals until showMessage
    // removes it.
    return TRUE;
}

}  // namespace

MsgResult showMessage(const wxString& text, const wxString& caption, MsgIcon icon, MsgButtons buttons,
                      wxWindow* parent) {
    long style = wxCENTRE;
    switch (icon) {
        case MsgIcon::None: style |= wxICON_NONE; break;
        case MsgIcon::Warning: style |= wxICON_WARNING; break;
        case MsgIcon::Error: style |= wxICON_ERROR; break;
        case MsgIcon::Information: style |= wxICON_INFORMATION; break;
        case MsgIcon::Question: style |= wxICON_QUESTION; break;
    }
    switch (buttons) {
        case MsgButtons::Ok: style |= wxOK; break;
        case MsgButtons::OkCancel: style |= wxOK | wxCANCEL; break;
        case MsgButtons::YesNo: style |= wxYES_NO; break;
    }
    wxMessageDialog dialog(parent, text, caption, style);
    dialog.SetOKCancelLabels(wxS("OK"), wxS("Annulla"));
    dialog.SetYesNoLabels(wxString::FromUTF8("S\xC3\xAC"), wxS("No"));
    const guint map = g_signal_lookup("map", GTK_TYPE_WIDGET);
    const gulong hook = g_signal_add_emission_hook(map, 0, &nameAfterCaption, nullptr, nullptr);
    const int answer = dialog.ShowModal();
    // Removed as soon as the box closes, so widgets mapped later keep the names GTK gives them.
    g_signal_remove_emission_hook(map, hook);
    switch (answer) {
        case wxID_OK: return MsgResult::Ok;
        case wxID_YES: return MsgResult::Yes;
        case wxID_NO: return MsgResult::No;
        // Any other answer, such as wxID_CANCEL, counts as Cancel.
        default: return MsgResult::Cancel;
    }
}

void reportFailure(const Result& failure, wxWindow* parent) {
    const FailureMessage message = failureMessage(failure);
    const wxString text = wxFromUtf8(message.text);
    switch (message.form) {
        case FailureMessage::Form::Refusal:
            showMessage(text, wxS("Attenzione"), MsgIcon::None, MsgButtons::Ok, parent);
            break;
        case FailureMessage::Form::WrongFile:
            showMessage(text, wxS("I/O Error"), MsgIcon::Error, MsgButtons::Ok, parent);
            break;
        case FailureMessage::Form::Unexpected:
            // The UTF-8 text is passed on unchanged and shown without the parent window.
            showUnexpectedError(message.text);
            break;
    }
}

void showUnexpectedError(const std::string& what) {
    showMessage(wxFromUtf8(errorMessageText(what)), kAppTitle, MsgIcon::Error, MsgButtons::Ok);
}

bool reportExceptionInFlight() {
    try {
        // Rethrows the current exception so it can be sorted by type. Called outside a catch
        // handler, throw; has no exception to rethrow and calls std::terminate.
        throw;
    } catch (const fileio::FileError& e) {
        showUnexpectedError(e.what());  // in our own words
    } catch (const std::exception& e) {
        showUnexpectedError(unforeseenErrorText(e.what()));
    } catch (...) {
        showUnexpectedError(unforeseenErrorText({}));
    }
    return true;
}
