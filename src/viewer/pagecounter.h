// The counting of the open book's pages: which chapters still need
// measuring at the reading view's size, the measuring of them one after
// another, the totals, and the book's file of pages (viewer/pagecache) that
// spares a count at the next opening. No windows: the reading window hands
// it the view's size and style and shows what it counts.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/pagecache.h"
#include "viewer/pagination.h"
#include "viewer/stylesheet.h"

namespace pagecounter {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Lays chapters out as the reading view does and measures them, one request
// at a time (viewer/chaptermeasurer in the program).
class Measurer {
public:
    // Called from the main loop with the chapter measured; nothing when
    // measuring could not be done.
    using Done = std::function<void(std::optional<pagination::MeasuredChapter>)>;
    virtual ~Measurer() = default;
    // A later request replaces one whose answer has not come yet.
    virtual void measure(const std::string& path, Size size, const stylesheet::ReaderStyle& style, Done done) = 0;
    // Forgets the request under way: its answer comes to nobody.
    virtual void cancel() = 0;
    // Lets go of what measuring holds (its process), until the next request.
    virtual void stop() = 0;
};

// The book whose pages are counted.
struct CountedBook {
    std::string epubFolder;     // the page file's folder
    std::string packageFolder;  // ends with the separator
    std::vector<std::string> spineHrefs;
};

class PageCounter {
public:
    // `counted` is called once a count has ended, with every chapter counted
    // or with measuring found impossible.
    PageCounter(std::unique_ptr<Measurer> measurer, std::function<void()> counted);

    // Counts the pages of the book at this size and style; `rules` is what
    // else lays the chapters out (see pagecache::layoutFor). The chapters the
    // page file holds for this layout are taken from it, the others measured
    // one after another. A count under way is given up for the new one.
    void startPaginating(const CountedBook& book, Size size, const stylesheet::ReaderStyle& style,
                         std::string_view rules);
    // The pages are forgotten until the next count; a count under way is
    // given up.
    void forget();
    // The book is closed: a count under way stops, what was counted anew is
    // kept in the page file, measuring lets go of what it holds, and the
    // pages are forgotten.
    void close();

    bool counting() const { return counting_; }
    // Every chapter counted, at size().
    bool counted() const { return !counting_ && !failed_ && !MyChapterList.Empty(); }
    // Measuring could not be done: the book has no page numbers.
    bool failed() const { return failed_; }
    // The size the pages are counted at (the page height is its height).
    Size size() const { return size_; }

    // The chapters counted so far, by spine index, and their total height.
    pagination::TMyChapterList MyChapterList;
    int totalBookSize = 0;
    int currentPaginating = 0;  // spine index being counted

private:
    // Counts the chapters from n on.
    void countChapters(int n);
    void loadChapterForMeasure(int n);
    void chapterDocumentComplete(std::optional<pagination::MeasuredChapter> measured);
    void addCountedChapter(pagination::MeasuredChapter measured);
    void finish(bool failed);
    // Writes what was counted anew into the book's file of pages.
    void rememberPages();

    std::unique_ptr<Measurer> measurer_;
    std::function<void()> onCounted_;
    CountedBook book_;
    Size size_;
    stylesheet::ReaderStyle style_;
    bool counting_ = false;
    bool failed_ = false;
    pagecache::Layout layout_;                    // what the pages are counted with
    std::vector<pagecache::ChapterFile> files_;   // the chapter files as they were then
    // What the page file still holds, by spine index, until taken.
    std::vector<std::optional<pagination::MeasuredChapter>> remembered_;
    bool countedAnew_ = false;  // a chapter measured since the file was read
};

}  // namespace pagecounter
