#include "viewer/chaptermeasurer_ui.h"

#include <deque>
#include <filesystem>

#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <wx/app.h>

#include "platform/json.h"

namespace viewer {
namespace {

// The measuring process lies at the same place relative to the program in
// the build folder and where it is installed (libexec/ravelund from bin).
std::string measuringProgram() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / RAVELUND_MEASURE_FOLDER / "ravelund-measure").lexically_normal().string();
}

}  // namespace

struct ChapterMeasurer::Process {
    GPid pid = 0;
    int input = -1;
    GIOChannel* output = nullptr;
    guint watch = 0;
    pagecounter::Size size;
    std::optional<stylesheet::ReaderStyle> style;  // as last sent
    // Every request sent is answered in turn; only the newest one's answer
    // is wanted.
    int unanswered = 0;
    Done done;
    // Answers are handed on from the main loop, never from inside a wait.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    bool start() {
        // A process that has ended is told of by its output; writing to it
        // must not end the program.
        ::signal(SIGPIPE, SIG_IGN);
        const std::string program = measuringProgram();
        gchar* argv[] = {const_cast<gchar*>(program.c_str()), nullptr};
        int out = -1;
        if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                                      &input, &out, nullptr, nullptr))
            return false;
        g_child_watch_add(pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
        output = g_io_channel_unix_new(out);
        g_io_channel_set_close_on_unref(output, TRUE);
        watch = g_io_add_watch(output, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &onOutput, this);
        return true;
    }

    bool send(const std::string& line) {
        const std::string text = line + "\n";
        size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(input, text.data() + written, text.size() - written);
            if (n <= 0) return false;
            written += static_cast<size_t>(n);
        }
        return true;
    }

    void deliver(std::optional<pagination::MeasuredChapter> chapter) {
        Done handler = std::move(done);
        done = nullptr;
        if (!handler) return;
        wxTheApp->CallAfter([alive = std::weak_ptr<bool>(alive), handler = std::move(handler),
                             chapter = std::move(chapter)]() mutable {
            if (alive.lock()) handler(std::move(chapter));
        });
    }

    static gboolean onOutput(GIOChannel* channel, GIOCondition condition, gpointer data) {
        auto* self = static_cast<Process*>(data);
        if (condition & G_IO_IN) {
            gchar* line = nullptr;
            gsize length = 0;
            const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
            if (status == G_IO_STATUS_NORMAL && line) {
                const std::string text(line, length);
                g_free(line);
                if (self->unanswered > 0 && --self->unanswered == 0)
                    self->deliver(pagination::measuredChapterFrom(text));
                return TRUE;
            }
            g_free(line);
            if (status == G_IO_STATUS_AGAIN) return TRUE;
        }
        // The process has ended: what was asked of it gets no answer.
        self->watch = 0;
        self->stop();
        self->deliver(std::nullopt);
        return FALSE;
    }

    void stop() {
        if (watch) g_source_remove(watch);
        watch = 0;
        if (output) g_io_channel_unref(output);
        output = nullptr;
        if (input >= 0) ::close(input);  // the process ends at the end of its input
        input = -1;
        pid = 0;
        unanswered = 0;
        size = {};
        style.reset();
    }

    ~Process() {
        *alive = false;
        stop();
    }
};

ChapterMeasurer::ChapterMeasurer() = default;
ChapterMeasurer::~ChapterMeasurer() = default;

bool ChapterMeasurer::prepare() {
    if (!process_) process_ = std::make_unique<Process>();
    return process_->input >= 0 || process_->start();
}

void ChapterMeasurer::measure(const std::string& path, pagecounter::Size size, const stylesheet::ReaderStyle& style,
                              Done done) {
    const bool running = prepare();
    Process& p = *process_;
    p.done = std::move(done);
    if (!running) {
        p.deliver(std::nullopt);
        return;
    }
    bool sent = true;
    if (size != p.size) {
        sent = p.send("{\"size\": [" + std::to_string(size.width) + ", " + std::to_string(size.height) + "]}");
        p.size = size;
    }
    if (sent && style != p.style) {
        sent = p.send("{\"readerStyle\": {\"zoom\": " + std::to_string(style.zoom) +
                      ", \"rules\": " + json::quote(stylesheet::readerStyleSheet(style)) + "}}");
        p.style = style;
    }
    sent = sent && p.send("{\"measure\": " + json::quote(path) + "}");
    if (!sent) {
        p.stop();
        p.deliver(std::nullopt);
        return;
    }
    ++p.unanswered;
}

void ChapterMeasurer::cancel() {
    if (process_) process_->done = nullptr;
}

void ChapterMeasurer::stop() {
    // The process ends at the end of its input, and its web process with it.
    process_.reset();
}

}  // namespace viewer
