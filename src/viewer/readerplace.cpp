/*
 * Keeps the reader's place as plain state, with no windows. Each jump stores its landing in
 * pending_ and returns the document to load. documentComplete hands that landing over once the
 * load ends. rememberPlace and back move places through the jump history, and openBook resets all
 * of it for a new book.
 */
#include "viewer/readerplace.h"

#include <utility>

#include "platform/fileurl.h"

namespace readerplace {

Landing landingForHref(const std::string& href) {
    std::string fragment = fileurl::hrefFragment(href);
    // An href with no fragment lands on the first text.
    if (fragment.empty()) return FirstText{};
    return Fragment{std::move(fragment)};
}

void ReaderPlace::openBook() {
    currentSpine = 0;
    outsideDocument_.clear();
    outsideOffset_ = 0;
    chapterShown_ = false;
    history_.clear();
    pending_.reset();
}

Load ReaderPlace::jump(Landing landing) {
    // emplace replaces any landing still waiting, so only the latest jump's landing is ever taken.
    pending_.emplace(std::move(landing));
    return {currentSpine, outsideDocument_};
}

Load ReaderPlace::showChapter(int spine, Landing landing) {
    currentSpine = spine;
    // An empty outside document makes the load the chapter itself. outsideOffset_ is left as it
    // was, and offsetInChapter ignores it while the chapter is shown.
    outsideDocument_.clear();
    return jump(std::move(landing));
}

Load ReaderPlace::showOutsideSpine(const std::string& filePath, int chapterOffset, Landing landing) {
    outsideDocument_ = filePath;
    outsideOffset_ = chapterOffset;
    return jump(std::move(landing));
}

Landing ReaderPlace::documentComplete() {
    chapterShown_ = true;
    // With no jump waiting, the load lands on the first text. The reset makes a second completion
    // land there too.
    Landing landing = pending_.value_or(FirstText{});
    pending_.reset();
    return landing;
}

std::optional<int> ReaderPlace::offsetInChapter() const {
    if (outsideDocument_.empty()) return std::nullopt;
    return outsideOffset_;
}

void ReaderPlace::rememberPlace(std::optional<int> caretElement) {
    // A jump before the last one has landed leaves no place of its own.
    if (!chapterShown_ || !caretElement) return;
    history_.push({currentSpine, outsideDocument_, *caretElement, outsideOffset_});
}

std::optional<ReaderPlace::Back> ReaderPlace::back(bool documentReady, int spineCount) {
    std::optional<jumphistory::Place> place = history_.pop();
    if (!place || place->spine < 0 || place->spine >= spineCount) return std::nullopt;
    // The place is in the chapter and document already loaded and shown, so there is nothing to
    // reload: the element is landed on now.
    if (documentReady && chapterShown_ && place->spine == currentSpine && place->document == outsideDocument_)
        return Back{std::nullopt, place->element};
    const ElementAt landing{place->element};
    if (place->document.empty()) return Back{showChapter(place->spine, landing), place->element};
    // The spine is set here because showOutsideSpine keeps currentSpine as the chapter the outside
    // document was reached from.
    currentSpine = place->spine;
    return Back{showOutsideSpine(place->document, place->chapterOffset, landing), place->element};
}

}  // namespace readerplace
