// The reading controller with a voice and a page that the tests drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakepage.h"
#include "fakevoice.h"
#include "speech/readaloud.h"

using fixture::FakeVoiceState;
using speech::ChapterPlace;
using speech::PiecePoint;

namespace {

class ReadAloudTest : public ::testing::Test {
protected:
    ReadAloudTest() : reader_(owner_, page_, fixture::connectFakeVoice(voice_), {}) {}

    // Begins and ends the message given last, as the voice does.
    void speakLast() {
        const int m = voice_.lastMessage();
        voice_.begin(m);
        voice_.end(m);
    }

    FakeVoiceState voice_;
    FakePage page_;
    FakeOwner owner_;
    speech::ReadAloud reader_;
};

}  // namespace

TEST_F(ReadAloudTest, ReadsFromTheReadersSentenceToTheBooksEndAcrossChapters) {
    owner_.chapters = 2;
    page_.chapter(3, "Primo", 1);
    reader_.documentShown(0);
    reader_.start();
    ASSERT_TRUE(reader_.reading());
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Primo 1.");
    speakLast();
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Primo 2.");
    speakLast();
    // The chapter's end: the next one asked for, the voice silent meanwhile.
    EXPECT_EQ(owner_.nextAsked, 1);
    EXPECT_EQ(voice_.messages.size(), 2u);
    page_.chapter(2, "Secondo", 1);
    reader_.documentShown(1);
    // A chapter asked for is read from its start, wherever its caret is.
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Secondo 0.");
    speakLast();
    speakLast();
    EXPECT_EQ(owner_.nextAsked, 2);
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Fine del libro.");
    EXPECT_TRUE(page_.carets.empty());
    speakLast();
    // Then reading stops at the last sentence, the screen reader told its line.
    EXPECT_FALSE(reader_.reading());
    ASSERT_EQ(page_.carets.size(), 1u);
    EXPECT_EQ(page_.carets[0].at, (PiecePoint{1, 0}));
    EXPECT_TRUE(page_.carets[0].told);
    EXPECT_EQ(owner_.places, (std::vector<speech::ListeningPlace>{{1, 1, 0, ""}}));
    EXPECT_EQ(page_.highlighted, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(ReadAloudTest, AnEmptyChapterIsPassedOver) {
    owner_.chapters = 3;
    page_.chapter(1);
    reader_.documentShown(0);
    reader_.start();
    speakLast();
    page_.chapter(0);
    reader_.documentShown(1);
    EXPECT_EQ(owner_.nextAsked, 2);
    page_.chapter(1, "Terzo");
    reader_.documentShown(2);
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Terzo 0.");
}

TEST_F(ReadAloudTest, TheScreenReaderInterruptsAndTheSentenceIsGivenAgainAfterIt) {
    page_.chapter(3);
    reader_.documentShown(0);
    reader_.start();
    voice_.begin(0);
    voice_.cancel(0);
    ASSERT_EQ(voice_.messages.size(), 2u);
    EXPECT_EQ(voice_.spoken(1), "Frase 0.");
    EXPECT_TRUE(reader_.reading());
    // Interrupted again and again, none of ours begun: another program reads
    // at our priority, and reading stops where it was, the caret left alone.
    for (int i = 0; i < 21; ++i) voice_.cancel(voice_.lastMessage());
    EXPECT_FALSE(reader_.reading());
    EXPECT_TRUE(page_.carets.empty());
    EXPECT_EQ(owner_.places, (std::vector<speech::ListeningPlace>{{0, 0, 0, ""}}));
}

TEST_F(ReadAloudTest, OurOwnCancellationsAreNoInterruption) {
    page_.chapter(4);
    reader_.documentShown(0);
    reader_.start();
    voice_.begin(0);
    reader_.nextSentence();
    voice_.cancel(0);  // the cancel of the message left behind, late
    EXPECT_EQ(voice_.messages.size(), 2u);
    EXPECT_EQ(voice_.spoken(1), "Frase 1.");
}

TEST_F(ReadAloudTest, StopPutsTheCaretAtTheSentenceHeardLastAndReadingStartsAtAPlaceGiven) {
    page_.chapter(5, "Frase", 1);
    reader_.documentShown(2);
    reader_.start();
    speakLast();                         // sentence 1 heard
    voice_.begin(voice_.lastMessage());  // sentence 2 begun
    reader_.stop();
    EXPECT_FALSE(reader_.reading());
    ASSERT_EQ(page_.carets.size(), 1u);
    EXPECT_EQ(page_.carets[0].at, (PiecePoint{2, 0}));
    EXPECT_TRUE(page_.carets[0].told);
    EXPECT_EQ(owner_.places, (std::vector<speech::ListeningPlace>{{2, 2, 0, ""}}));

    // From a place given (where reading stopped), wherever the reader is.
    page_.page.reader = PiecePoint{0, 0};
    reader_.start(ChapterPlace{3, 0});
    EXPECT_EQ(page_.askedPlace, (ChapterPlace{3, 0}));
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Frase 3.");
    reader_.start();  // while reading: nothing
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Frase 3.");
    reader_.stopForDialog();
    // Stopped for a dialog: the caret moved without a word.
    ASSERT_EQ(page_.carets.size(), 2u);
    EXPECT_FALSE(page_.carets[1].told);
    EXPECT_EQ(owner_.places.back(), (speech::ListeningPlace{2, 3, 0, ""}));

    // Without a place: from the reader's sentence.
    page_.page.reader = PiecePoint{4, 0};
    reader_.start();
    EXPECT_FALSE(page_.askedPlace);
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Frase 4.");
    // Closed while reading: the caret at the sentence without a word, for
    // the reading position saved after.
    voice_.begin(voice_.lastMessage());
    reader_.closeBook();
    EXPECT_FALSE(reader_.reading());
    ASSERT_EQ(page_.carets.size(), 3u);
    EXPECT_EQ(page_.carets[2].at, (PiecePoint{4, 0}));
    EXPECT_FALSE(page_.carets[2].told);
    EXPECT_EQ(owner_.places.back(), (speech::ListeningPlace{2, 4, 0, ""}));
}

TEST_F(ReadAloudTest, AShortMessageIsSaidOnlyWhileNotReadingAndWithTheVoice) {
    page_.chapter(2);
    reader_.documentShown(0);
    EXPECT_TRUE(reader_.say("Fine del libro."));
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Fine del libro.");
    // Its notifications move nothing.
    speakLast();
    EXPECT_FALSE(reader_.reading());
    EXPECT_TRUE(page_.highlighted.empty());
    reader_.start();
    EXPECT_FALSE(reader_.say("Fine del libro."));
    reader_.stop();
    voice_.answering = false;
    EXPECT_FALSE(reader_.say("Fine del libro."));
    voice_.reachable = false;
    EXPECT_FALSE(reader_.say("Fine del libro."));
    EXPECT_EQ(owner_.unavailable, 0);
}

TEST_F(ReadAloudTest, AJumpWhileReadingGoesOnFromWhereItLands) {
    page_.chapter(3);
    reader_.documentShown(0);
    reader_.start();
    voice_.begin(0);
    const int cancels = voice_.cancels;
    reader_.documentLeaving();
    EXPECT_GT(voice_.cancels, cancels);
    EXPECT_TRUE(reader_.reading());
    voice_.end(0);  // late: the navigation goes on
    EXPECT_EQ(voice_.messages.size(), 1u);
    page_.chapter(6, "Altro", 4);
    reader_.documentShown(5);
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Altro 4.");
}

TEST_F(ReadAloudTest, PreviousAndNextSentenceWhileReading) {
    owner_.chapters = 1;
    page_.chapter(3);
    reader_.documentShown(0);
    reader_.previousSentence();  // not reading: nothing
    EXPECT_TRUE(voice_.messages.empty());
    reader_.start();
    voice_.begin(0);
    reader_.previousSentence();
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Frase 0.");
    reader_.nextSentence();
    reader_.nextSentence();  // before the first had begun: two steps on
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Frase 2.");
    voice_.begin(voice_.lastMessage());
    reader_.nextSentence();  // after the last: the book's end
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Fine del libro.");
}

TEST_F(ReadAloudTest, TheSpeedChangesAtOnceWithinItsRangeAndIsKept) {
    page_.chapter(2);
    reader_.documentShown(0);
    reader_.start();
    voice_.begin(0);
    reader_.faster();
    EXPECT_EQ(voice_.rate, 10);
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Frase 0.");  // again, at the new speed
    EXPECT_EQ(voice_.messages.size(), 2u);
    for (int i = 0; i < 12; ++i) reader_.faster();
    EXPECT_EQ(voice_.rate, 100);
    ASSERT_FALSE(owner_.kept.empty());
    EXPECT_EQ(owner_.kept.back().rate, 100);
    const size_t keptTimes = owner_.kept.size();
    reader_.faster();
    EXPECT_EQ(owner_.kept.size(), keptTimes);
    for (int i = 0; i < 25; ++i) reader_.slower();
    EXPECT_EQ(voice_.rate, -100);
    EXPECT_EQ(reader_.settings().rate, -100);
}

TEST_F(ReadAloudTest, TheVoiceGoneWhileReadingStopsAtTheSentenceHeardAndSaysSo) {
    page_.chapter(3);
    reader_.documentShown(0);
    reader_.start();
    voice_.begin(0);
    voice_.answering = false;
    voice_.end(0);
    EXPECT_FALSE(reader_.reading());
    EXPECT_EQ(owner_.unavailable, 1);
    ASSERT_EQ(page_.carets.size(), 1u);
    EXPECT_EQ(page_.carets[0].at, (PiecePoint{0, 0}));
    // The next F8 opens the voice anew.
    voice_.answering = true;
    reader_.start();
    EXPECT_TRUE(reader_.reading());
}

TEST_F(ReadAloudTest, TheVoicesSettingsReachTheVoiceAndTheText) {
    reader_.openBook("en-GB");
    reader_.applySettings({"English+Adam", -30, false, false});
    page_.chapter(2);
    reader_.documentShown(0);
    reader_.start();
    EXPECT_EQ(voice_.language, "en-GB");
    EXPECT_EQ(voice_.voice, "English+Adam");
    EXPECT_EQ(voice_.rate, -30);
    // A note, left out until the settings say otherwise: then the
    // sentences are made anew and reading goes on at the same place.
    page_.page.pieces[1].inNote = true;
    reader_.stop();
    reader_.start(ChapterPlace{0, 0});
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Frase 0.");
    voice_.begin(voice_.lastMessage());
    reader_.applySettings({"", 0, false, true});
    EXPECT_EQ(voice_.voice, "");
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Frase 0.");
    speakLast();
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Frase 1.");
}
