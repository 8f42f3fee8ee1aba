/*
 * Orders the one-time work of giving each chapter's formulas their words. The constructor lists
 * chapter files by spine index and queues those to do. prefer moves the reader's chapter to the
 * front, and next hands out one chapter at a time until done or giveUp ends it. done writes the
 * marker once the queue is empty.
 */
#include "epub/formulawords.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "epub/chapterprep.h"
#include "platform/fileio.h"

namespace formulawords {

Queue::Queue(const std::string& bookFolder, std::string packageFolder, const epub::TMySpineList& spine)
    : packageFolder_(std::move(packageFolder)) {
    std::error_code ec;
    // An existing marker leaves waiting_ empty, so over() is true at once; a failed existence
    // check counts as no marker.
    if (std::filesystem::exists(fileio::toPath(packageFolder_ + std::string(kMarkerFileName)), ec)) return;
    std::set<std::string> files;
    for (const epub::TMySpine& chapter : spine) {
        // Every spine item gets an entry here, picture or not, so files_ indices stay equal to
        // spine indices.
        files_.push_back(chapterprep::chapterFilePath(packageFolder_, chapter.Value));
        // A picture is no text to rewrite, and nothing outside the book is
        // ever written.
        if (chapter.xhtml && fileio::isInsideFolder(files_.back(), bookFolder) && files.insert(files_.back()).second)
            waiting_.push_back(static_cast<int>(files_.size()) - 1);
    }
}

void Queue::prefer(int spine) {
    const auto found = std::find(waiting_.begin(), waiting_.end(), spine);
    // Rotating only [found, found+1) moves that one index to the front and keeps the others in
    // order.
    if (found != waiting_.end()) std::rotate(waiting_.begin(), found, found + 1);
}

std::optional<Queue::Chapter> Queue::next() {
    if (doing_ >= 0 || waiting_.empty()) return std::nullopt;
    doing_ = waiting_.front();
    waiting_.erase(waiting_.begin());
    return Chapter{doing_, files_[static_cast<size_t>(doing_)]};
}

void Queue::done() {
    if (doing_ < 0) return;
    doing_ = -1;
    if (!waiting_.empty()) return;
    try {
        fileio::writeWholeFileAtomic(fileio::toPath(packageFolder_ + std::string(kMarkerFileName)), "");
    } catch (const fileio::FileError&) {
    }
}

void Queue::giveUp() {
    doing_ = -1;
    waiting_.clear();
}

}  // namespace formulawords
