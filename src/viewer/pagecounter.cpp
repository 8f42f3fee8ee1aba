#include "viewer/pagecounter.h"

#include <utility>

#include "epub/chapterprep.h"
#include "platform/fileio.h"

namespace pagecounter {

PageCounter::PageCounter(std::unique_ptr<Measurer> measurer, std::function<void()> counted)
    : measurer_(std::move(measurer)), onCounted_(std::move(counted)) {}

void PageCounter::startPaginating(const CountedBook& book, Size size, const stylesheet::ReaderStyle& style,
                                  std::string_view rules) {
    forget();
    book_ = book;
    size_ = size;
    style_ = style;
    counting_ = !book_.spineHrefs.empty();
    if (!counting_) return;
    layout_ = pagecache::layoutFor(size.width, size.height, style, rules);
    files_.clear();
    for (const std::string& href : book_.spineHrefs) files_.push_back(pagecache::chapterFile(book_.packageFolder, href));
    countedAnew_ = false;
    // A file that is missing, damaged or of another book holds nothing: its
    // chapters are counted anew, and the file replaced.
    pagecache::PageFile pages;
    if (pagecache::readPageFile(book_.epubFolder, pages))
        remembered_ = pagecache::stillValid(std::move(pages), layout_, files_);
    else
        remembered_.assign(files_.size(), std::nullopt);
    countChapters(0);
}

void PageCounter::forget() {
    measurer_->cancel();
    counting_ = false;
    failed_ = false;
    size_ = {};
    remembered_.clear();
    MyChapterList.Clear();
    totalBookSize = 0;
    currentPaginating = 0;
}

void PageCounter::close() {
    measurer_->stop();
    // A count not finished is kept as far as it got.
    if (counting_) rememberPages();
    forget();
}

void PageCounter::countChapters(int n) {
    const int last = static_cast<int>(book_.spineHrefs.size()) - 1;
    for (currentPaginating = n; currentPaginating <= last; ++currentPaginating) {
        std::optional<pagination::MeasuredChapter>& kept = remembered_[static_cast<size_t>(currentPaginating)];
        // Measuring starts only for a chapter never counted.
        if (!kept) {
            loadChapterForMeasure(currentPaginating);
            return;
        }
        addCountedChapter(std::move(*kept));
        kept.reset();
    }
    finish(false);
}

void PageCounter::loadChapterForMeasure(int n) {
    currentPaginating = n;
    measurer_->measure(chapterprep::chapterFilePath(book_.packageFolder, book_.spineHrefs[static_cast<size_t>(n)]),
                      size_, style_, [this](std::optional<pagination::MeasuredChapter> measured) {
                          chapterDocumentComplete(std::move(measured));
                      });
}

void PageCounter::chapterDocumentComplete(std::optional<pagination::MeasuredChapter> measured) {
    if (!counting_) return;
    // Without measuring, no page numbers rather than wrong ones; what was
    // counted is kept for the next opening.
    if (!measured) {
        finish(true);
        return;
    }
    countedAnew_ = true;
    addCountedChapter(std::move(*measured));
    countChapters(currentPaginating + 1);
}

void PageCounter::addCountedChapter(pagination::MeasuredChapter measured) {
    totalBookSize = pagination::addChapter(MyChapterList, measured.scrollHeight, size_.height,
                                           currentPaginating == static_cast<int>(book_.spineHrefs.size()) - 1,
                                           std::move(measured.content));
}

void PageCounter::finish(bool failed) {
    counting_ = false;
    failed_ = failed;
    remembered_.clear();
    // Nothing is left to measure: what measuring holds goes until pages must
    // be counted again.
    measurer_->stop();
    rememberPages();
    if (onCounted_) onCounted_();
}

void PageCounter::rememberPages() {
    if (!countedAnew_) return;
    countedAnew_ = false;
    // The file only spares a count: a book folder that refuses it costs the
    // reader nothing but counting again at the next opening.
    try {
        pagecache::writePageFile(book_.epubFolder, layout_, files_, MyChapterList);
    } catch (const fileio::FileError&) {
    }
}

}  // namespace pagecounter
