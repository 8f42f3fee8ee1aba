/*
 * Speaks MathML through a JavaScript engine, run either in-process in a JavaScriptCore context or
 * in a helper process that exchanges one JSON line per request over pipes. load runs once,
 * starting the helper or bootstrapping the context, and caches whether the engine is ready. call,
 * speak, walk and step all pass through load. step answers only after a walk gave non-empty words.
 * The destructor releases the context, closes the pipes and reaps the helper.
 */
#include "epub/mathspeech.h"

#include "platform/fileio.h"
#include "platform/json.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <jsc/jsc.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn, so the helper inherits this process's environment.
extern char** environ;

namespace mathspeech {
namespace {

// The bootstrap script is compiled in. load calls it as a function on globalThis, with the engine
// folder as argument.
const char kBootstrap[] =
#include "epub/mathspeech.js.inc"
    ;

// The engine asks only for files of its own folder; anything else reads as
// missing.
struct Reader {
    std::filesystem::path folder;
};

// The engine's __read callback. The path is normalized and related to the engine folder, and it is
// refused when it cannot be related (empty result) or climbs out, as "../x.js" does. A null path
// or an unreadable file also gives null.
char* readEngineFile(const char* path, gpointer data) {
    const auto* reader = static_cast<const Reader*>(data);
    if (!path) return nullptr;
    const std::filesystem::path file = std::filesystem::path(path).lexically_normal();
    const auto relative = file.lexically_relative(reader->folder);
    if (relative.empty() || *relative.begin() == "..") return nullptr;
    std::string bytes;
    if (!fileio::tryReadWholeFile(file, bytes)) return nullptr;
    return g_strndup(bytes.data(), bytes.size());
}

// A script's value as text; nothing when it threw or gave no string.
std::optional<std::string> evaluate(JSCContext* context, std::string_view script) {
    JSCValue* value = jsc_context_evaluate(context, script.data(), static_cast<gssize>(script.size()));
    std::optional<std::string> text;
    // The exception is cleared so that a later evaluation does not see this stale one and fail
    // too.
    if (jsc_context_get_exception(context)) {
        jsc_context_clear_exception(context);
    } else if (value && jsc_value_is_string(value)) {
        gchar* chars = jsc_value_to_string(value);
        text = chars;
        g_free(chars);
    }
    // The value is released on every path, the exception path included.
    if (value) g_object_unref(value);
    return text;
}

}  // namespace

std::string programFolder() {
    std::error_code ec;
    // Linux's link to the running executable; if it cannot be read, an empty text comes back.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return fileio::fromPath((program.parent_path() / RAVELUND_SRE_FOLDER).lexically_normal());
}

std::string helperProgram() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return fileio::fromPath((program.parent_path() / RAVELUND_HELPER_FOLDER / "ravelund-mathspeech").lexically_normal());
}

Engine::Engine(std::string folder) : folder_(std::move(folder)) {}

Engine::Engine(InHelper helper) : helper_(std::move(helper.program)) {}

Engine::~Engine() {
    if (context_) g_object_unref(context_);
    if (toHelper_ >= 0) ::close(toHelper_);
    if (fromHelper_) std::fclose(static_cast<FILE*>(fromHelper_));
    if (helperPid_ > 0) {
        // Its input closed, the helper ends after the formula it is
        // speaking; one still loading the engine, given a little while, is
        // stopped.
        int status = 0;
        // Polls every 10 ms. After 200 polls (about 2 s) it sends SIGKILL, and a blocking waitpid
        // then reaps the helper.
        for (int waited = 0; ::waitpid(helperPid_, &status, WNOHANG) == 0; ++waited) {
            if (waited == 200) {
                ::kill(helperPid_, SIGKILL);
                ::waitpid(helperPid_, &status, 0);
                break;
            }
            ::usleep(10000);
        }
    }
}

bool Engine::request(std::string_view method, const std::string& argument) {
    if (!fromHelper_) return false;
    // The argument must already be JSON text: request("label", "\"a.xhtml\"") writes
    // ["label","a.xhtml"] and a newline.
    const std::string line = "[" + json::quote(method) + "," + argument + "]\n";
    // A helper gone makes the write fail, not the program end.
    std::signal(SIGPIPE, SIG_IGN);
    for (size_t written = 0; written < line.size();) {
        const ssize_t n = ::write(toHelper_, line.data() + written, line.size() - written);
        // An interrupted write is retried, and a partial one continues from where it stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> Engine::ask(std::string_view method, const std::string& argument) {
    if (!request(method, argument)) return std::nullopt;
    return answer();
}

bool Engine::requestChapterWords(const std::string& chapterFile) {
    // The helper loads the engine for its first request, not before: the
    // program does not wait for it.
    if (helper_.empty() || (!fromHelper_ && !startHelper())) return false;
    // This only sends the request; the reply is read later through answer, and answerSource gives
    // the descriptor to wait on.
    return request("label", json::quote(chapterFile));
}

int Engine::answerSource() const { return fromHelper_ ? ::fileno(static_cast<FILE*>(fromHelper_)) : -1; }

std::optional<std::string> Engine::answer() {
    if (!fromHelper_) return std::nullopt;
    char* line = nullptr;
    size_t capacity = 0;
    // getline blocks until a whole line arrives. End of input or an error gives -1 and so nothing;
    // a reply that is not a JSON string also gives nothing.
    const ssize_t length = ::getline(&line, &capacity, static_cast<FILE*>(fromHelper_));
    std::optional<json::Value> answer = length > 0 ? json::parse(std::string_view(line, length)) : std::nullopt;
    std::free(line);
    if (!answer || answer->kind != json::Value::Kind::String) return std::nullopt;
    return answer->string;
}

bool Engine::available() { return load(); }

bool Engine::startHelper() {
    // Not inherited by the program's other processes: the helper must see
    // its input end when this engine closes it.
    int in[2], out[2];
    // The helper writes to in[0] as its stdin and reads from out[1] as its stdout; this side keeps
    // in[1] for writing and out[0] for reading. The dup2 copies onto 0 and 1 do not carry
    // close-on-exec.
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The helper runs the engine lying beside this program.
    std::string folder = programFolder();
    // argv needs non-const char*, hence data() on the strings.
    char* argv[] = {helper_.data(), folder.data(), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, helper_.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (failed) {
        ::close(in[1]);
        ::close(out[0]);
        return false;
    }
    helperPid_ = pid;
    toHelper_ = in[1];
    // If fdopen fails, the helper's pid and write end stay set for the destructor to release.
    fromHelper_ = ::fdopen(out[0], "r");
    return fromHelper_ != nullptr;
}

bool Engine::load() {
    // A failed load is never retried, since tried_ stays set.
    if (tried_) return ready_;
    tried_ = true;
    std::error_code ec;
    if (!helper_.empty()) {
        // Ready only when the helper answers "available" with the JSON string "true".
        ready_ = (fromHelper_ || startHelper()) && ask("available", "null") == "true";
        return ready_;
    }
    if (folder_.empty() || !std::filesystem::is_regular_file(fileio::toPath(folder_) / "sre.js", ec)) return false;
    context_ = jsc_context_new();
    // The function value owns the Reader; the destroy lambda deletes it when JavaScriptCore
    // releases the function.
    auto* reader = new Reader{fileio::toPath(folder_).lexically_normal()};
    JSCValue* read = jsc_value_new_function(context_, "__read", G_CALLBACK(&readEngineFile), reader,
                                            [](gpointer data) { delete static_cast<Reader*>(data); },
                                            G_TYPE_STRING, 1, G_TYPE_STRING);
    jsc_context_set_value(context_, "__read", read);
    g_object_unref(read);
    // The engine's setup goes through promises and timers: each evaluation
    // runs the promises, the drain runs the timers.
    const std::string start = std::string(kBootstrap) + ".call(globalThis, " +
                              json::quote(fileio::fromPath(reader->folder)) + "); __ravelundDrain(); ''";
    // The trailing '' makes a run without exception yield a string, so this test means the
    // bootstrap did not throw. The second drain runs timers queued by the first.
    if (!evaluate(context_, start)) return false;
    evaluate(context_, "__ravelundDrain(); ''");
    ready_ = evaluate(context_, "String(__ravelundMath.state.ready)") == "true";
    return ready_;
}

std::optional<std::string> Engine::call(std::string_view method, const std::string& argument) {
    if (!load()) return std::nullopt;
    if (!helper_.empty()) return ask(method, argument);
    // Drains after the call as well, then maps anything but a string to null, which evaluate turns
    // into nothing.
    const std::string script = "(function () { var words = __ravelundMath." + std::string(method) + "(" +
                               argument + "); __ravelundDrain(); return typeof words === 'string' ? words : null; })()";
    return evaluate(context_, script);
}

std::optional<std::string> Engine::speak(std::string_view mathml) {
    std::optional<std::string> words = call("speak", json::quote(mathml));
    if (words && words->empty()) return std::nullopt;
    return words;
}

std::optional<std::string> Engine::walk(std::string_view mathml) {
    std::optional<std::string> words = call("walk", json::quote(mathml));
    // Each walk resets walking_, so a failed walk also stops step.
    walking_ = words && !words->empty();
    return walking_ ? words : std::nullopt;
}

std::optional<std::string> Engine::step(Step direction) {
    if (!walking_) return std::nullopt;
    // The key codes the walker knows the arrows by.
    int key = 40;
    switch (direction) {
        case Step::Down: key = 40; break;
        case Step::Up: key = 38; break;
        case Step::Left: key = 37; break;
        case Step::Right: key = 39; break;
    }
    // The helper names this method "step" and the in-process engine "move"; the key number itself
    // is the JSON argument.
    std::optional<std::string> words = call(helper_.empty() ? "move" : "step", std::to_string(key));
    if (words && words->empty()) return std::nullopt;
    return words;
}

}  // namespace mathspeech
