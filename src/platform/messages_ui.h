// Every message box of the program goes through here, so captions, icons
// and the Italian buttons are alike everywhere and tests can answer them.
#pragma once

#include <string>

#include <wx/string.h>

#include "platform/result.h"

class wxWindow;

enum class MsgIcon { None, Warning, Error, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgResult { Ok, Cancel, Yes, No };

extern const wxString kAppTitle;  // "raveLund"

MsgResult showMessage(const wxString& text, const wxString& caption, MsgIcon icon, MsgButtons buttons,
                      wxWindow* parent = nullptr);

// Tells the user of an expected failure in the words of failureMessage
// (platform/errortext.h): the one place where a Result becomes a message.
void reportFailure(const Result& failure, wxWindow* parent = nullptr);

// Shows an error that no command expected, with the application title as
// caption; the program then goes on with the next user action.
void showUnexpectedError(const std::string& what);
// For wxApp::OnExceptionInMainLoop and every catch (...) that reports: shows
// the exception in flight (ours in their own words, any other after an
// Italian sentence) and returns true so that the event loop goes on.
bool reportExceptionInFlight();
