// The texts the user is shown for errors.
#pragma once

#include <string>

#include "platform/result.h"

// The text of an unexpected error as the user is shown it: a full stop is
// added when the text's last character sorts after ".".
std::string errorMessageText(std::string what);

// An error of no kind the program knows, as the user is shown it: our own
// words first, then what the error says of itself (for diagnosis, in the
// words of the library that raised it), when it says anything.
std::string unforeseenErrorText(const std::string& detail);

// How the user is told of an expected failure: a file that is not the
// library's or the bookmarks' own is named under "I/O Error", a file that
// cannot be added is refused, and anything else is shown as an unexpected
// error is, in its own words.
struct FailureMessage {
    enum class Form {
        Refusal,     // caption "Attenzione", no icon
        WrongFile,   // caption "I/O Error", error icon
        Unexpected,  // as an unexpected error (errorMessageText)
    };
    Form form;
    std::string text;  // UTF-8
};
FailureMessage failureMessage(const Result& failure);
