/*
 * Tests for link handling in the viewer. resolveReference joins a reference onto the chapter's
 * URL. resolveLink sorts a link into a place in the book, a web address or a refusal. JumpHistory
 * keeps the places jumped from. Each table of cases runs through one call, and a failed
 * expectation prints the input that caused it.
 */
#include "viewer/booklinks.h"
#include "viewer/jumphistory.h"

#include <gtest/gtest.h>

namespace {

using booklinks::LinkKind;

TEST(BookLinks, ReferencesResolveAgainstTheDocumentTheyStandIn) {
    struct Case {
        const char* base;
        const char* reference;
        const char* expected;
    } cases[] = {
        {"file:///b/OEBPS/Text/c1.xhtml", "c2.xhtml", "file:///b/OEBPS/Text/c2.xhtml"},
        {"file:///b/OEBPS/Text/c1.xhtml#x", "../notes.xhtml#n1", "file:///b/OEBPS/notes.xhtml#n1"},
        {"file:///b/OEBPS/Text/c1.xhtml", "./sub/../c3.xhtml", "file:///b/OEBPS/Text/c3.xhtml"},
        {"file:///b/OEBPS/Text/c1.xhtml", "../../../../../etc/passwd", "file:///etc/passwd"},
        {"file:///b/OEBPS/Text/c1.xhtml#old", "#n2", "file:///b/OEBPS/Text/c1.xhtml#n2"},
        {"file:///b/OEBPS/Text/c1.xhtml#old", "", "file:///b/OEBPS/Text/c1.xhtml"},
        {"file:///b/OEBPS/Text/c1.xhtml", "/b/x.xhtml", "file:///b/x.xhtml"},
        {"file:///b/OEBPS/Text/c1.xhtml", "https://example.org/a/../b", "https://example.org/a/../b"},
        {"file:///b/OEBPS/Text/c1.xhtml", "MAILTO:a@b.it", "MAILTO:a@b.it"},
        {"file:///b/OEBPS/Text/c1.xhtml", "c%202.xhtml?q=1#f", "file:///b/OEBPS/Text/c%202.xhtml?q=1#f"},
        {"file:///b/OEBPS/Text/c1.xhtml", "../", "file:///b/OEBPS/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(booklinks::resolveReference(c.base, c.reference), c.expected) << c.base << " + " << c.reference;
}

TEST(BookLinks, ALinkLeadsToItsChapterAndFragmentOrOutOfTheView) {
    // The folder given ends in a slash, and c1.xhtml is listed twice, at 0 and 3. Without a reader
    // position, the expectations below take the first listing.
    const booklinks::Book book{"/lib/Libro.epub", "/lib/Libro.epub/OEBPS/",
                               {"Text/c1.xhtml", "Text/c%202.xhtml", "Text/citt%C3%A0.xhtml", "Text/c1.xhtml"}};
    const char* chapter = "file:///lib/Libro.epub/OEBPS/Text/c1.xhtml";
    struct Case {
        const char* link;
        LinkKind kind;
        const char* filePath;
        int spineIndex;
        const char* fragment;
    } cases[] = {
        // In the chapter itself, an id or an anchor name.
        {"#note1", LinkKind::InBook, "/lib/Libro.epub/OEBPS/Text/c1.xhtml", 0, "note1"},
        {"c1.xhtml#ref1", LinkKind::InBook, "/lib/Libro.epub/OEBPS/Text/c1.xhtml", 0, "ref1"},
        // Percent-encoded names of files and fragments, as the engine writes them.
        {"c%202.xhtml#sec%C3%A0", LinkKind::InBook, "/lib/Libro.epub/OEBPS/Text/c 2.xhtml", 1, "sec\xC3\xA0"},
        {"file:///lib/Libro.epub/OEBPS/Text/citt%C3%A0.xhtml", LinkKind::InBook,
         "/lib/Libro.epub/OEBPS/Text/citt\xC3\xA0.xhtml", 2, ""},
        {"../Text/./c%202.xhtml", LinkKind::InBook, "/lib/Libro.epub/OEBPS/Text/c 2.xhtml", 1, ""},
        {"file://localhost/lib/Libro.epub/OEBPS/Text/c%202.xhtml", LinkKind::InBook,
         "/lib/Libro.epub/OEBPS/Text/c 2.xhtml", 1, ""},
        // A document of the book outside the spine, and one the book lacks.
        {"../notes.xhtml#n3", LinkKind::InBook, "/lib/Libro.epub/OEBPS/notes.xhtml", -1, "n3"},
        {"../../META-INF/x.xhtml", LinkKind::InBook, "/lib/Libro.epub/META-INF/x.xhtml", -1, ""},
        // Out of the book's folder, by dot segments or by path.
        {"../../../Altro.epub/OEBPS/c1.xhtml", LinkKind::Refused, "", -1, ""},
        {"/etc/passwd", LinkKind::Refused, "", -1, ""},
        {"../../../Libro.epub2/c.xhtml", LinkKind::Refused, "", -1, ""},
        // The web, and schemes the reader has nothing for.
        {"http://example.org/", LinkKind::Web, "", -1, ""},
        {"HTTPS://example.org/a#b", LinkKind::Web, "", -1, ""},
        {"mailto:autore@example.org", LinkKind::Web, "", -1, ""},
        {"ftp://example.org/f", LinkKind::Web, "", -1, ""},
        {"data:text/html,x", LinkKind::Refused, "", -1, ""},
        {"about:blank", LinkKind::Refused, "", -1, ""},
    };
    // Paths and fragments come back percent-decoded, so c%202 names "c 2.xhtml". A document inside
    // the folder but off the spine gets -1. Libro.epub2 is refused because it only shares the
    // folder's prefix, not its trailing slash.
    for (const Case& c : cases) {
        const booklinks::LinkTarget target = booklinks::resolveLink(book, chapter, c.link);
        EXPECT_EQ(target.kind, c.kind) << c.link;
        EXPECT_EQ(target.filePath, c.filePath) << c.link;
        EXPECT_EQ(target.spineIndex, c.spineIndex) << c.link;
        EXPECT_EQ(target.fragment, c.fragment) << c.link;
    }
    // For web links the URL is kept as written, scheme case included.
    EXPECT_EQ(booklinks::resolveLink(book, chapter, "HTTPS://example.org/a#b").url, "HTTPS://example.org/a#b");
}

// The fourth argument is the reader's spine index. It picks between listings of one file only when
// the link lands in the file at that index, as "#x" at 2 does; c2.xhtml from index 2 still
// resolves to its one listing, 1.
TEST(BookLinks, AChapterListedTwiceIsTakenWhereTheReaderIs) {
    const booklinks::Book book{"/b", "/b/", {"c1.xhtml", "c2.xhtml", "c1.xhtml"}};
    EXPECT_EQ(booklinks::resolveLink(book, "file:///b/c2.xhtml", "c1.xhtml#x").spineIndex, 0);
    EXPECT_EQ(booklinks::resolveLink(book, "file:///b/c1.xhtml", "#x", 2).spineIndex, 2);
    EXPECT_EQ(booklinks::resolveLink(book, "file:///b/c1.xhtml", "c2.xhtml", 2).spineIndex, 1);
}

// Pushing past a hundred places drops the oldest: after 105 pushes, pops give spines 104 down to
// 5, then nothing.
TEST(JumpHistory, GoesBackNewestFirstAndForgetsTheOldestBeyondAHundred) {
    jumphistory::JumpHistory history;
    EXPECT_FALSE(history.pop());
    for (int i = 0; i < 105; ++i) history.push({i, {}, i, 0});
    EXPECT_EQ(history.size(), 100u);
    for (int i = 104; i >= 5; --i) {
        const std::optional<jumphistory::Place> place = history.pop();
        ASSERT_TRUE(place);
        EXPECT_EQ(place->spine, i);
    }
    EXPECT_FALSE(history.pop());
}

}  // namespace
