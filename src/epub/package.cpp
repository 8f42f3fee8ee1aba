/*
 * Reads an unpacked EPUB's container and package documents, each function making its own forward
 * scan with TXmlParser. The container's rootfile full-path, joined to the book folder, gives the
 * package path. Its folder, up to the last '/', is the base for every manifest href. readSpine
 * collects manifest items and itemrefs in one pass and reports the NCX and navigation documents.
 * FillIndex chains these steps and reads the table of contents from the NCX when there is one,
 * otherwise from the navigation document. The seek helpers leave the parser on the part found, or
 * at its end.
 */
#include "epub/package.h"

#include <unordered_map>
#include <vector>

#include "epub/navdoc.h"
#include "epub/toc.h"

namespace epub {
namespace {

// Start and self-closing tags carry attributes, so both count. End tags do not.
bool isElement(const TXmlParser& parser) {
    return parser.CurPartType() == ptStartTag || parser.CurPartType() == ptEmptyTag;
}

// Attribute lookups go through the list by position, so that neither the
// order of attributes in a tag nor a duplicate name changes the result.
bool hasAttrValue(const TAttrList& attrs, std::string_view name, std::string_view value) {
    for (int i = 0; i < attrs.Count(); ++i)
        if (attrs.Name(i) == name && attrs.Value(i) == value) return true;
    return false;
}

// A picture book's pages: SVG documents and images, which the view shows as
// it shows a chapter.
bool isPictureItem(const TAttrList& attrs) {
    for (int i = 0; i < attrs.Count(); ++i)
        if (attrs.Name(i) == "media-type" && attrs.Value(i).starts_with("image/")) return true;
    return false;
}

// Index of the first attribute with exactly this name, prefix included, or -1. Later duplicates
// are ignored.
int firstAttr(const TAttrList& attrs, std::string_view name) {
    for (int i = 0; i < attrs.Count(); ++i)
        if (attrs.Name(i) == name) return i;
    return -1;
}

// The result always contains a '/', so packageFolderOf never returns an empty folder for it.
std::string packagePathFrom(const std::string& folder, const std::string& fullPath) {
    return folder + "/" + fullPath;
}

}  // namespace

std::string containerDocumentPath(const std::string& folder) { return folder + "/META-INF/container.xml"; }

// Keeps the trailing slash so hrefs can be appended directly: "/b/OEBPS/content.opf" gives
// "/b/OEBPS/". A path without '/' gives "".
std::string packageFolderOf(const std::string& packagePath) {
    const size_t slash = packagePath.rfind('/');
    return slash == std::string::npos ? std::string() : packagePath.substr(0, slash + 1);
}

// A container without an XML declaration is read to its end, and every caller then gives up.
bool seekDeclaration(TXmlParser& parser) {
    while (parser.Scan())
        if (parser.CurPartType() == ptXmlProlog) return true;
    return false;
}

bool seekElement(TXmlParser& parser, std::string_view name) {
    while (parser.Scan())
        if (isElement(parser) && localName(parser.CurName()) == name) return true;
    return false;
}

// Matches a substring of the qualified name. ":title" finds dc:title but not an unprefixed title,
// and "rootfile" also matches rootfiles, which has no full-path and so changes nothing.
bool seekElementContaining(TXmlParser& parser, std::string_view text) {
    while (parser.Scan())
        if (isElement(parser) && parser.CurName().find(text) != std::string::npos) return true;
    return false;
}

// The next text anywhere ahead, not necessarily inside the element just found.
bool seekText(TXmlParser& parser) {
    while (parser.Scan())
        if (parser.CurPartType() == ptContent || parser.CurPartType() == ptCData) return true;
    return false;
}

// The inner block ends the container parser before the package is opened. Each full-path
// overwrites the last, so the last rootfile wins. Without one, title and creator are left
// untouched.
void title_and_creator(const std::string& folder, std::string& title, std::string& creator) {
    std::string packagePath;
    {
        TXmlParser parser;
        parser.LoadFromFile(containerDocumentPath(folder));
        parser.Normalize = true;
        parser.StartScan();
        if (!seekDeclaration(parser)) return;
        while (seekElementContaining(parser, "rootfile")) {
            const TAttrList& attrs = parser.CurAttr();
            for (int i = 0; i < attrs.Count(); ++i)
                if (attrs.Name(i) == "full-path") packagePath = packagePathFrom(folder, attrs.Value(i));
        }
    }
    if (packagePath.empty()) return;
    TXmlParser parser;
    parser.LoadFromFile(packagePath);
    readTitleAndCreator(parser, title, creator);
}

void readTitleAndCreator(TXmlParser& parser, std::string& title, std::string& creator) {
    parser.Normalize = true;
    parser.StartScan();
    // Both searches share one forward scan. The creator is looked for only after the title's text,
    // and with no title the scan is already at its end.
    if (seekElementContaining(parser, ":title") && seekText(parser)) title = parser.CurContent();
    if (seekElementContaining(parser, ":creator") && seekText(parser)) creator = parser.CurContent();
}

std::string bookLanguage(const std::string& packagePath) {
    TXmlParser parser;
    parser.LoadFromFile(packagePath);
    parser.Normalize = true;
    parser.StartScan();
    std::string packageLanguage;
    // The package's xml:lang is the fallback when no language element has non-blank text.
    if (seekElement(parser, "package")) packageLanguage = parser.CurAttr().Value("xml:lang");
    while (seekElement(parser, "language")) {
        // The part right after a start tag must be text. Empty elements and whitespace-only text
        // are passed over, and the first non-blank text returns trimmed, as "  it\n" gives "it".
        if (parser.CurPartType() != ptStartTag || !parser.Scan()) continue;
        if (parser.CurPartType() != ptContent && parser.CurPartType() != ptCData) continue;
        const std::string& text = parser.CurContent();
        const size_t first = text.find_first_not_of(" \t\r\n");
        if (first != std::string::npos) return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    }
    return packageLanguage;
}

std::string packageDocumentPath(const std::string& folder) {
    TXmlParser parser;
    parser.LoadFromFile(containerDocumentPath(folder));
    parser.Normalize = true;
    parser.StartScan();
    std::string packagePath;
    if (!seekDeclaration(parser)) return packagePath;
    while (seekElement(parser, "rootfile")) {
        const TAttrList& attrs = parser.CurAttr();
        for (int i = 0; i < attrs.Count(); ++i)
            if (attrs.Name(i) == "full-path") packagePath = packagePathFrom(folder, attrs.Value(i));  // the last one wins
    }
    return packagePath;
}

// The href of the first item whose media-type and id both match, even an empty one. Items without
// href are skipped.
std::string findHref_forID(const std::string& packagePath, const std::string& id, std::string_view mediaType) {
    TXmlParser parser;
    parser.LoadFromFile(packagePath);
    parser.Normalize = true;
    parser.StartScan();
    while (seekElement(parser, "item")) {
        const TAttrList& attrs = parser.CurAttr();
        const int href = firstAttr(attrs, "href");
        if (href >= 0 && hasAttrValue(attrs, "media-type", mediaType) && hasAttrValue(attrs, "id", id))
            return attrs.Value(href);
    }
    return {};
}

// epubfolderdoc is set only when an NCX item is found. The returned path is that folder plus its
// href.
std::string getTOCfile(const std::string& packagePath, std::string& epubfolderdoc) {
    TXmlParser parser;
    parser.LoadFromFile(packagePath);
    parser.Normalize = true;
    parser.StartScan();
    while (seekElement(parser, "item")) {
        const TAttrList& attrs = parser.CurAttr();
        const int href = firstAttr(attrs, "href");
        if (href >= 0 && hasAttrValue(attrs, "media-type", kNcxMediaType)) {
            epubfolderdoc = packageFolderOf(packagePath);
            return epubfolderdoc + attrs.Value(href);
        }
    }
    return {};
}

TocDocuments readSpine(const std::string& packagePath, TMySpineList& MySpineList,
                       const std::function<void()>& dispatchPending) {
    TXmlParser parser;
    parser.LoadFromFile(packagePath);
    return readSpine(parser, MySpineList, dispatchPending);
}

TocDocuments readSpine(TXmlParser& parser, TMySpineList& MySpineList,
                       const std::function<void()>& dispatchPending) {
    parser.Normalize = true;
    parser.StartScan();
    // One pass gathers what findHref_forID would find for every id (the first
    // matching item, even one with an empty href) and the itemrefs in order.
    std::unordered_map<std::string, TMySpine> chapterHref;
    std::vector<std::string> idrefs;
    TocDocuments toc;
    while (parser.Scan()) {
        if (!isElement(parser)) continue;
        const std::string_view name = localName(parser.CurName());
        const TAttrList& attrs = parser.CurAttr();
        if (name == "item") {
            const int href = firstAttr(attrs, "href");
            // An item without href counts for nothing, including the NCX and navigation lookups.
            if (href < 0) continue;
            const bool xhtml = hasAttrValue(attrs, "media-type", kXhtmlMediaType);
            // Each id of an XHTML or picture item maps to its href and whether it is XHTML.
            // emplace keeps the first item for an id.
            if (xhtml || isPictureItem(attrs))
                for (int i = 0; i < attrs.Count(); ++i)
                    if (attrs.Name(i) == "id") chapterHref.emplace(attrs.Value(i), TMySpine{attrs.Value(href), xhtml});
            if (!toc.ncxHref && hasAttrValue(attrs, "media-type", kNcxMediaType)) toc.ncxHref = attrs.Value(href);
            if (!toc.navHref)
                for (int i = 0; i < attrs.Count(); ++i)
                    if (attrs.Name(i) == "properties" && hasToken(attrs.Value(i), "nav")) {
                        toc.navHref = attrs.Value(href);
                        break;
                    }
        } else if (name == "itemref") {
            const int idref = firstAttr(attrs, "idref");
            // Only the first idref counts. The vector keeps the itemrefs' order, which becomes the
            // spine's order.
            if (idref >= 0) idrefs.push_back(attrs.Value(idref));
        }
    }
    for (const std::string& idref : idrefs) {
        const auto found = chapterHref.find(idref);
        // Unknown ids, items that are neither XHTML nor image, and empty hrefs are left out. An id
        // referenced twice is added twice.
        if (found == chapterHref.end() || found->second.Value.empty()) continue;
        // When given, dispatchPending runs once before each entry is added.
        if (dispatchPending) dispatchPending();
        MySpineList.Add(found->second);
    }
    return toc;
}

MediaOverlays readMediaOverlays(TXmlParser& parser) {
    parser.Normalize = true;
    parser.StartScan();
    MediaOverlays found;
    // Items may name an overlay listed after them: both are kept until the end.
    std::unordered_map<std::string, std::string> smilHref;           // id -> href
    std::vector<std::pair<std::string, std::string>> overlayIdOf;  // content href, overlay id
    // Set by a meta start tag and cleared by the next text or end tag, so only text directly after
    // that tag is read.
    std::string property;  // of the meta element whose text comes next
    bool refines = false;
    while (parser.Scan()) {
        const TPartType type = parser.CurPartType();
        if (type == ptContent || type == ptCData) {
            // The first active class wins. A duration counts only from a meta without refines, and
            // only while none is set.
            if (property == "media:active-class" && found.activeClass.empty())
                found.activeClass = collapseWhitespace(parser.CurContent());
            else if (property == "media:duration" && !refines && !found.duration)
                found.duration = parseClockValue(parser.CurContent());
            property.clear();
            continue;
        }
        if (type == ptEndTag) property.clear();
        if (!isElement(parser)) continue;
        const std::string_view name = localName(parser.CurName());
        const TAttrList& attrs = parser.CurAttr();
        if (name == "meta" && type == ptStartTag) {
            const int at = firstAttr(attrs, "property");
            property = at >= 0 ? attrs.Value(at) : std::string();
            refines = firstAttr(attrs, "refines") >= 0;
        } else if (name == "item") {
            const int href = firstAttr(attrs, "href"), id = firstAttr(attrs, "id");
            if (href < 0) continue;
            // Overlay documents by id; for a duplicated id, the first is kept.
            if (id >= 0 && hasAttrValue(attrs, "media-type", kSmilMediaType))
                smilHref.emplace(attrs.Value(id), attrs.Value(href));
            const int overlay = firstAttr(attrs, "media-overlay");
            // An item of any media type may name an overlay. The pair is resolved after the scan,
            // once every overlay item has been seen.
            if (overlay >= 0) overlayIdOf.emplace_back(attrs.Value(href), attrs.Value(overlay));
        }
    }
    for (const auto& [content, overlayId] : overlayIdOf) {
        const auto smil = smilHref.find(overlayId);
        // An overlay id with no SMIL item, or one with an empty href, gives no mapping.
        if (smil != smilHref.end() && !smil->second.empty()) found.overlayOf.emplace(content, smil->second);
    }
    return found;
}

MediaOverlays readMediaOverlays(const std::string& packagePath) {
    TXmlParser parser;
    parser.LoadFromFile(packagePath);
    return readMediaOverlays(parser);
}

FillIndexResult FillIndex(const std::string& folder, TXmlScanner& XmlScanner1, TMySpineList& MySpineList,
                          TMyIndexList& MyIndexList, std::string& epubfolderdoc,
                          const std::function<void()>& dispatchPending) {
    FillIndexResult result;
    // Cleared first, so a book without a package path leaves it empty and the result
    // default-valued.
    epubfolderdoc.clear();
    const std::string packagePath = packageDocumentPath(folder);
    if (packagePath.empty()) return result;
    epubfolderdoc = packageFolderOf(packagePath);
    const TocDocuments toc = readSpine(packagePath, MySpineList, dispatchPending);
    result.documents = toc;
    // A book with both an NCX and a navigation document gets its contents from the NCX.
    if (toc.ncxHref) {
        // What getTOCfile would give, from the same pass: the NCX is found by
        // its media type alone, its href taken relative to the package folder.
        result.ncxFound = true;
        result.toc = readTableOfContents(XmlScanner1, epubfolderdoc + *toc.ncxHref, MySpineList, MyIndexList);
    } else if (toc.navHref) {
        result.navRead = true;
        // epubfolderdoc ends with '/', as the direct concatenation in readNavigationDocument
        // needs. navHref stays relative to the package folder, the base resolveNavHref resolves
        // against.
        readNavigationDocument(epubfolderdoc, *toc.navHref, MySpineList, MyIndexList);
    }
    return result;
}

}  // namespace epub
