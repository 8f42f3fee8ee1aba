// The page and the reading window as read aloud sees them, for tests
// without a display: a chapter of numbered sentences, one a paragraph; a
// place of the chapter is the same numbers as a place of the pieces.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/textconv.h"
#include "speech/readaloud.h"

struct FakePage : speech::ReadingPage {
    speech::PageText page;
    std::optional<speech::ChapterPlace> caret;
    std::optional<speech::ChapterPlace> askedPlace;  // by the last text()
    std::vector<int> highlighted;                    // the pieces highlighted, in order
    int clears = 0;
    struct Caret {
        speech::PiecePoint at;
        bool told;
    };
    std::vector<Caret> carets;

    // A chapter of n sentences "<prefix> k.", the reader at sentence `reader`.
    void chapter(int n, const std::string& prefix = "Frase", int reader = 0) {
        page = {};
        for (int k = 0; k < n; ++k) {
            speech::PagePiece piece;
            piece.block = k;
            piece.text = text::utf8ToUtf16(prefix + " " + std::to_string(k) + ".");
            page.pieces.push_back(piece);
        }
        page.reader = speech::PiecePoint{reader, 0};
        caret = speech::ChapterPlace{reader, 0};
    }

    std::optional<speech::PageText> text(std::optional<speech::ChapterPlace> place) override {
        askedPlace = place;
        speech::PageText out = page;
        if (place) out.place = speech::PiecePoint{place->element, place->character};
        return out;
    }
    std::optional<speech::ChapterPlace> placeOf(speech::PiecePoint point) override {
        return speech::ChapterPlace{point.piece, point.offset};
    }
    std::optional<speech::ChapterPlace> caretPlace() override { return caret; }
    void highlight(speech::PiecePoint from, speech::PiecePoint) override { highlighted.push_back(from.piece); }
    void clearHighlight() override { ++clears; }
    void putCaret(speech::PiecePoint point, bool told) override {
        carets.push_back({point, told});
        caret = speech::ChapterPlace{point.piece, point.offset};
    }
};

struct FakeOwner : speech::ReadAloud::Owner {
    int chapters = 1;  // of the book
    int shown = 0;     // the chapter shown
    int nextAsked = 0;
    int unavailable = 0;
    std::vector<VoiceSettings> kept;
    std::vector<speech::ListeningPlace> places;  // where reading stopped, in order

    bool showNextChapter() override {
        ++nextAsked;
        if (shown + 1 >= chapters) return false;
        ++shown;
        return true;
    }
    void tellUnavailable() override { ++unavailable; }
    void keepVoiceSettings(const VoiceSettings& settings) override { kept.push_back(settings); }
    void keepPlace(const speech::ListeningPlace& place) override { places.push_back(place); }
};
