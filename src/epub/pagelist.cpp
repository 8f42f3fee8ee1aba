/*
 * Reads a book's page list into TMyPageList from either kind of document, and finds pages by
 * label. readPageList loads the navigation document first and reads the NCX file only when that
 * gave no page. Each reader scans its parser once, gathers a label and a link per entry, and
 * passes them to addPage. addPage collapses blanks, drops entries lacking either, and adds the
 * spine index from one SpineLookup built per pass. findPage then searches the labels that addPage
 * stored.
 */
#include "epub/pagelist.h"

#include "epub/navdoc.h"
#include "epub/toc.h"

namespace epub {
namespace {

// Blanks are collapsed before the emptiness test, so a label of only white space gives no page. A
// link that no spine entry matches still gives a page, with the index that spineIndexOf returns
// for it (kNoSpineIndex).
void addPage(TMyPageList& MyPageList, const SpineLookup& spine, std::string label, std::string link) {
    label = collapseWhitespace(label);
    if (label.empty() || link.empty()) return;
    const int spineIndex = spine.spineIndexOf(link);
    MyPageList.Add(TMyPage{std::move(label), std::move(link), spineIndex});
}

// Only ASCII letters are folded; every other byte, including those of UTF-8 sequences, is compared
// as it is.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void readNavPageList(TXmlParser& parser, std::string_view navHref, const TMySpineList& MySpineList,
                     TMyPageList& MyPageList) {
    const SpineLookup spine(MySpineList);
    parser.SetCurEncoding("UTF-8");
    // As for the table of contents: the blanks of a label are collapsed once
    // the link ends, so that "x<i>ii</i>" stays one word.
    parser.Normalize = false;
    parser.StartScan();
    int navDepth = 0;  // nav elements open from the page list's own
    bool inLink = false;
    std::string label, link;
    while (parser.Scan()) {
        const TPartType type = parser.CurPartType();
        const std::string_view name = localName(parser.CurName());
        if (navDepth == 0) {
            // Until the page-list nav opens, every part is skipped, including the a elements of
            // other nav elements.
            if (type == ptStartTag && name == "nav" && isNavOfType(parser.CurAttr(), "page-list")) navDepth = 1;
            continue;
        }
        // Nested nav elements are counted so that only the end tag of the page list's own nav ends
        // the pass.
        if (type == ptStartTag && name == "nav") {
            ++navDepth;
        } else if (type == ptEndTag && name == "nav") {
            if (--navDepth == 0) break;  // the first page list only
        } else if ((type == ptStartTag || type == ptEmptyTag) && name == "a") {
            // An a left open ends where the next one begins.
            if (inLink) addPage(MyPageList, spine, label, link);
            // An empty-element a sets the link but leaves inLink false, so it adds no page: it has
            // no text to give a label.
            const std::string& href = parser.CurAttr().Value("href");
            // An empty href gives an empty link, which addPage refuses; any other is resolved
            // against navHref.
            link = href.empty() ? std::string() : resolveNavHref(navHref, href);
            label.clear();
            inLink = type == ptStartTag;
        } else if (type == ptEndTag && name == "a") {
            if (inLink) addPage(MyPageList, spine, label, link);
            inLink = false;
        } else if ((type == ptContent || type == ptCData) && inLink) {
            // Text is appended, not replaced, so text inside child elements of the a (an i or a
            // span) joins the label.
            label += parser.CurContent();
        }
    }
    // A link still open when the document ends is kept.
    if (inLink) addPage(MyPageList, spine, label, link);
}

void readNcxPageList(TXmlParser& parser, std::string_view ncxHref, const TMySpineList& MySpineList,
                     TMyPageList& MyPageList) {
    const SpineLookup spine(MySpineList);
    // XML's own encoding for a file that declares none.
    parser.SetCurEncoding("UTF-8");
    parser.Normalize = true;
    parser.StartScan();
    bool inList = false, inTarget = false;
    std::string label, value, link;
    // finish adds the open target with its navLabel text, or its value attribute when no text was
    // seen. It runs at a new pageTarget, at its end tag and after the loop, and closes the target,
    // so each target is added once at most.
    auto finish = [&] {
        if (inTarget) addPage(MyPageList, spine, label.empty() ? value : label, link);
        inTarget = false;
    };
    while (parser.Scan()) {
        const TPartType type = parser.CurPartType();
        const std::string_view name = localName(parser.CurName());
        if (!inList) {
            // Every part before the pageList start tag is skipped, so the texts of navMap never
            // reach a label.
            inList = type == ptStartTag && name == "pageList";
            continue;
        }
        if (type == ptEndTag && name == "pageList") break;
        if (type == ptStartTag && name == "pageTarget") {
            finish();  // one left open ends where the next begins
            inTarget = true;
            label.clear();
            link.clear();
            value = parser.CurAttr().Value("value");
        } else if (type == ptEndTag && name == "pageTarget") {
            finish();
        } else if ((type == ptStartTag || type == ptEmptyTag) && name == "content" && inTarget) {
            const std::string& src = parser.CurAttr().Value("src");
            // An empty src leaves the link as it was (cleared when the target began), so the
            // target gives no page unless another content supplies one; a later src replaces an
            // earlier one.
            if (!src.empty()) link = resolveNavHref(ncxHref, src);
        } else if ((type == ptContent || type == ptCData) && inTarget) {
            label = parser.CurContent();  // the last text: that of its label
        }
    }
    finish();
}

void readPageList(const std::string& packageFolder, const TocDocuments& documents, const TMySpineList& MySpineList,
                  TMyPageList& MyPageList) {
    auto load = [&](TXmlParser& parser, const std::string& href) {
        // The fragment is cut off for loading only: "nav.xhtml#toc" loads packageFolder +
        // "nav.xhtml", while the full href stays the base that links are resolved against.
        return parser.LoadFromFile(packageFolder + href.substr(0, href.find('#')));
    };
    if (documents.navHref) {
        TXmlParser parser;
        if (load(parser, *documents.navHref)) readNavPageList(parser, *documents.navHref, MySpineList, MyPageList);
    }
    // Empty() looks at the whole list, so the NCX file is read only when the list was empty on
    // entry and the navigation document added nothing.
    if (MyPageList.Empty() && documents.ncxHref) {
        TXmlParser parser;
        if (load(parser, *documents.ncxHref)) readNcxPageList(parser, *documents.ncxHref, MySpineList, MyPageList);
    }
}

int findPage(const TMyPageList& MyPageList, std::string_view label) {
    // Stored labels were collapsed by addPage, so collapsing the wanted one as well lets "  xii "
    // find "xii".
    const std::string wanted = collapseWhitespace(label);
    auto same = [&](const std::string& printed) {
        if (printed.size() != wanted.size()) return false;
        for (size_t i = 0; i < printed.size(); ++i)
            if (lowerAscii(printed[i]) != lowerAscii(wanted[i])) return false;
        return true;
    };
    if (wanted.empty()) return -1;
    // The whole list is searched for an exact match before any case-folded one: with "Xii" at 0
    // and "xii" at 1, "xii" gives 1.
    for (int i = 0; i < MyPageList.Count(); ++i)
        if (MyPageList.Get(i).Label == wanted) return i;
    for (int i = 0; i < MyPageList.Count(); ++i)
        if (same(MyPageList.Get(i).Label)) return i;
    return -1;
}

}  // namespace epub
