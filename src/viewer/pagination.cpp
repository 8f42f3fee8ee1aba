/*
 * Keeps the page arithmetic of a book laid out as one column of chapters. Each measured chapter
 * gets a height rounded up to whole pages and starts where the previous one stopped. Page numbers,
 * element pages and go-to-page targets are all worked out from those offsets with 64-bit sums. It
 * also reads the measuring script's JSON answer and the typed page number.
 */
#include "viewer/pagination.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/json.h"
#include "platform/textconv.h"

namespace pagination {

int chapterSize(int scrollHeight, int pageHeight, bool lastChapter) {
    if (lastChapter || pageHeight <= 0) return scrollHeight;
    // With pages of 600, a height of 1500 gives 2 + 1 = 3 pages, or 1800; a height of 1200 also
    // gives 3 pages, one more than it fills.
    const std::int64_t pages = std::int64_t{scrollHeight} / pageHeight + 1;
    return static_cast<int>(std::min<std::int64_t>(pages * pageHeight, INT32_MAX));
}

int addChapter(TMyChapterList& chapters, int scrollHeight, int pageHeight, bool lastChapter, ChapterText content) {
    TMyChapter chapter;
    chapter.totalSize = chapterSize(scrollHeight, pageHeight, lastChapter);
    // Chapters are chained: each starts at the stopsize of the one before, so chapters must be
    // added in spine order.
    chapter.startSize = chapters.Empty() ? 0 : chapters.Get(chapters.Count() - 1).stopsize;
    chapter.stopsize = static_cast<int>(
        std::min<std::int64_t>(std::int64_t{chapter.startSize} + chapter.totalSize, INT32_MAX));
    chapter.scrollHeight = scrollHeight;
    chapter.content = std::move(content);
    const int total = chapter.stopsize;
    chapters.Add(std::move(chapter));
    return total;
}

int totalPages(int totalBookSize, int pageHeight) {
    // A book of 1800 pixels at 600 a page has 1800 / 600 + 1 = 4 pages.
    return pageHeight > 0 ? totalBookSize / pageHeight + 1 : 1;
}

int currentPage(int startSize, int scrollTop, int pageHeight) {
    if (pageHeight <= 0) return 1;
    // The sum is taken in 64 bits; a chapter starting at 1800, scrolled to 700, with pages of 600,
    // shows page 2500 / 600 + 1 = 5.
    return static_cast<int>((std::int64_t{startSize} + scrollTop) / pageHeight + 1);
}

std::string pageStatus(std::string_view title, int page, int pages) {
    return std::string(title) + " Pagina " + std::to_string(page) + " di " + std::to_string(pages);
}

std::optional<int> elementTop(const TMyChapterList& chapters, int spIndex, int measuredElement) {
    if (spIndex < 0 || spIndex >= chapters.Count() || measuredElement < 0) return std::nullopt;
    const std::vector<ElementBox>& elements = chapters.Get(spIndex).content.elements;
    if (static_cast<size_t>(measuredElement) >= elements.size()) return std::nullopt;
    return elements[static_cast<size_t>(measuredElement)].offsetTop;
}

std::optional<int> elementPage(const TMyChapterList& chapters, int spIndex, int measuredElement, int pageHeight) {
    const std::optional<int> top = elementTop(chapters, spIndex, measuredElement);
    if (!top || pageHeight <= 0) return std::nullopt;
    return currentPage(chapters.Get(spIndex).startSize, *top, pageHeight);
}

std::optional<PageTarget> pageTarget(const TMyChapterList& chapters, int totalBookSize, int page, int pageHeight) {
    std::int64_t target = (std::int64_t{page} - 1) * pageHeight;
    // The target is pulled back so that a full page still fits: with a total of 2000 and pages of
    // 600, page 4 would begin at 1800, so it becomes 1399 instead. A book shorter than one page
    // gives a negative target, which no chapter holds.
    if (target + pageHeight > totalBookSize) target = std::int64_t{totalBookSize} - pageHeight - 1;
    for (int i = 0; i < chapters.Count(); ++i) {
        const TMyChapter& c = chapters.Get(i);
        if (c.startSize <= target && target < std::int64_t{c.startSize} + c.totalSize)
            return PageTarget{i, static_cast<int>(target - c.startSize)};
    }
    return std::nullopt;
}

std::optional<int> pageNumberFromText(std::string_view text) {
    // An empty field gives 0, which the go-to-page dialog refuses as below 1.
    if (text.empty()) return 0;
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Leading spaces, a plus sign, trailing characters or a value beyond int all fail here.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<MeasuredChapter> measuredChapterFrom(std::string_view line) {
    const std::optional<json::Value> answer = json::parse(line);
    const json::Value* height = answer ? answer->get("height") : nullptr;
    if (!height || height->kind != json::Value::Kind::Number) return std::nullopt;
    MeasuredChapter chapter;
    chapter.scrollHeight = std::max(0, height->toInt(0));
    ChapterText& content = chapter.content;
    if (const json::Value* text = answer->get("text")) content.text = text::utf8ToUtf16(text->string);
    const int length = static_cast<int>(content.text.size());
    if (const json::Value* elements = answer->get("elements")) {
        content.elements.reserve(elements->items.size());
        for (const json::Value& e : elements->items) {
            if (e.items.size() != 3) continue;
            // The start is clamped to the text and the end to the range from the start to the
            // text's end: with 10 code units, [4, 20, 300] becomes {4, 10, 300}. The offsetTop is
            // kept as given.
            const int start = std::clamp(e.items[0].toInt(0), 0, length);
            const int end = std::clamp(e.items[1].toInt(0), start, length);
            content.elements.push_back({start, end, e.items[2].toInt(0)});
        }
    }
    return chapter;
}

}  // namespace pagination
