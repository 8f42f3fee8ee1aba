// The page list of a book made from a printed edition: where each printed
// page begins, with its number as printed. It comes from the EPUB 3
// navigation document (its nav whose epub:type holds "page-list": every a
// with an "href") or, when that has none, from the NCX file (its pageList:
// every pageTarget with a content "src", labelled by its navLabel text or
// else its "value"). Links are taken relative to the document that holds
// them and turned into paths relative to the package folder, as the
// table of contents has them; pages keep the order of the list. Nothing is
// reported: what is missing or damaged gives fewer pages, a page without a
// label or a link none at all.
#pragma once

#include <string>
#include <string_view>

#include "epub/bookmodel.h"
#include "epub/package.h"
#include "epub/xmlscanner.h"

namespace epub {

// From a navigation document loaded into parser (itself at navHref,
// relative to the package folder); appends to MyPageList.
void readNavPageList(TXmlParser& parser, std::string_view navHref, const TMySpineList& MySpineList,
                     TMyPageList& MyPageList);
// From an NCX document loaded into parser (itself at ncxHref).
void readNcxPageList(TXmlParser& parser, std::string_view ncxHref, const TMySpineList& MySpineList,
                     TMyPageList& MyPageList);

// The page list of the book whose package folder and table-of-contents
// documents are given: the navigation document's, else the NCX file's.
void readPageList(const std::string& packageFolder, const TocDocuments& documents, const TMySpineList& MySpineList,
                  TMyPageList& MyPageList);

// The page with this label as printed (surrounding blanks aside, letters
// in any case: "XII" finds "xii"); -1 when the book has none.
int findPage(const TMyPageList& MyPageList, std::string_view label);

}  // namespace epub
