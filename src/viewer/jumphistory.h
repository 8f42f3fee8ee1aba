// The places the reader jumped from while the book is open, for "Torna
// indietro": the newest last, the oldest forgotten beyond a hundred.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace jumphistory {

// A place as the reader left it: the element the caret was in, counted in
// document order, so that a new font size does not move it.
struct Place {
    int spine = 0;             // the chapter; for a document outside the spine, the one it was reached from
    std::string document;      // a document outside the spine (its file); empty for the chapter itself
    int element = -1;          // -1: the document's first text
    int chapterOffset = 0;     // outside the spine: where the reader was in the chapter
};

class JumpHistory {
public:
    static constexpr size_t kMaxPlaces = 100;

    void push(Place place) {
        if (places_.size() == kMaxPlaces) places_.pop_front();
        places_.push_back(std::move(place));
    }
    std::optional<Place> pop() {
        if (places_.empty()) return std::nullopt;
        Place last = std::move(places_.back());
        places_.pop_back();
        return last;
    }
    void clear() { places_.clear(); }
    size_t size() const { return places_.size(); }

private:
    std::deque<Place> places_;
};

}  // namespace jumphistory
