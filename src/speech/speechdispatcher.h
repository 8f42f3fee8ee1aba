// The voice of the desktop: speech-dispatcher, the service the screen reader
// speaks through too, through its C library.
#pragma once

#include <functional>
#include <memory>

#include "speech/speechservice.h"

namespace speech {

// Hands a function to the main loop to run there; callable from any thread.
using MainLoopPost = std::function<void(std::function<void()>)>;

// Opens a connection the library's standard way: the address in
// SPEECHD_ADDRESS when it is set, else the user's own service, started if it
// is not running. The service's notifications come on a thread of the
// library's and are handed to `post`; nothing of the library is called from
// there. Nothing when the service cannot be reached.
std::unique_ptr<SpeechService> connectSpeechDispatcher(MainLoopPost post);

}  // namespace speech
