// What the whole-book search asks of the open book: its counted pages, how
// its view folds case, and a word when pages still being counted are
// counted. The reading window answers; the search window asks nothing else
// of it.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "viewer/pagination.h"

namespace booksearch {

class SearchedBook {
public:
    enum class Pages { Counted, Counting, Uncountable };

    virtual ~SearchedBook() = default;
    virtual Pages pageState() const = 0;
    // While Counted: every chapter as counted, and the page height.
    virtual const pagination::TMyChapterList& chapters() const = 0;
    virtual int pageHeight() const = 0;
    // The units the view's engine folds to others when it finds, each with
    // what it becomes (see CaseFolding); nothing when it cannot tell.
    virtual std::optional<std::vector<std::pair<char16_t, char16_t>>> caseFolding() = 0;
    // Calls counted once the count under way has ended (every chapter
    // counted, or none could be); replaces a call asked for before.
    virtual void whenCounted(std::function<void()> counted) = 0;
};

}  // namespace booksearch
