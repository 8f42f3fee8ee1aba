// The book's own links: where a link followed in a chapter leads. The
// reading window decides every navigation of the view itself, with these
// rules, instead of letting the web engine follow a link behind its back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace booklinks {

// The open book, as the links are resolved in it.
struct Book {
    std::string bookFolder;     // absolute, no trailing separator
    std::string packageFolder;  // absolute, ends with the separator
    std::vector<std::string> spineHrefs;  // relative to the package folder, as the package writes them
};

enum class LinkKind {
    InBook,   // a document of the book (in the spine or not)
    Web,      // http, https, ftp, mailto: for the desktop's browser, never the view
    Refused,  // out of the book's folder, or a scheme the reader cannot follow
};

struct LinkTarget {
    LinkKind kind = LinkKind::Refused;
    std::string url;       // the link made absolute
    std::string filePath;  // InBook: the document's file, dot segments resolved
    int spineIndex = -1;   // InBook: its place in the spine; -1 for a document outside it
    std::string fragment;  // InBook: percent-decoded, empty without one
};

// Resolves a reference (an href as a document writes it) against the
// absolute URL of the document it stands in: a reference with a scheme
// stands as it is; "#x" and "" keep the document; "/x" keeps the scheme;
// anything else is relative to the document's folder, "." and ".."
// segments resolved (never above the root).
std::string resolveReference(std::string_view baseUrl, std::string_view reference);

// Where a link of the document at documentUrl leads. preferredSpine is the
// chapter shown: a document listed twice in the spine is taken there.
LinkTarget resolveLink(const Book& book, std::string_view documentUrl, std::string_view link,
                       int preferredSpine = -1);

}  // namespace booklinks
