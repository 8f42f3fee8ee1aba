/*
 * Flattens a SMIL media overlay into an ordered list of clips and a tree of structures, then
 * filters and walks that list. readOverlay scans the SMIL body once. It adds a structure for the
 * body and for each non-empty seq, and a clip for each par that ended with usable text and audio.
 * loadChapterOverlay parses the overlay, collects the chapter's ids with elementIds and drops
 * clips through keepUsableClips, testing each distinct audio href once. isSkipped, playableFrom
 * and escapeTarget climb each clip's chain of parent structures to decide what the voice settings
 * skip and where leaving a table, list or figure lands.
 */
#include "speech/overlay.h"

#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "epub/navdoc.h"
#include "epub/toc.h"
#include "platform/fileio.h"
#include "platform/fileurl.h"

namespace overlay {
namespace {

using epub::localName;
using epub::TAttrList;
using epub::TXmlParser;

// An href of the overlay made relative to the package folder; empty for
// one that leaves the book's own paths (a URL, an absolute path).
std::string fromOverlay(std::string_view smilHref, std::string_view src) {
    // An empty src is returned as empty at once, and readOverlay counts an empty result as damage
    // to the par.
    if (src.empty()) return {};
    return epub::resolveNavHref(smilHref, src);
}

bool hasTypeToken(std::string_view types, std::initializer_list<std::string_view> tokens) {
    // True as soon as epub::hasToken finds any one of the tokens; an empty token list gives false.
    for (const std::string_view token : tokens)
        if (epub::hasToken(types, token)) return true;
    return false;
}

// The same document whatever escapes or dot segments its href is written with.
std::string documentKey(std::string_view href) {
    return fileurl::percentDecode(epub::resolveNavHref(href, ""));
}

}  // namespace

Overlay readOverlay(TXmlParser& parser, std::string_view smilHref) {
    // SMIL of EPUB 3 is UTF-8 unless it says otherwise.
    parser.SetCurEncoding("UTF-8");
    parser.Normalize = true;
    parser.StartScan();
    Overlay overlay;
    std::vector<int> open;  // structures open around the scan position, the body first
    // These flags describe only the par being read: they are reset at each par start, and a clip
    // is kept only when text and audio were both seen and nothing was damaged.
    bool inBody = false, inPar = false, hasText = false, hasAudio = false, damaged = false;
    Clip clip;
    // The innermost open structure, or -1 before the body is seen; a new seq takes it as parent
    // and a par takes it as its clip's structure.
    auto current = [&] { return open.empty() ? -1 : open.back(); };
    while (parser.Scan()) {
        const epub::TPartType type = parser.CurPartType();
        // Only tags matter; text and every other part of the document are passed over.
        if (type != epub::ptStartTag && type != epub::ptEmptyTag && type != epub::ptEndTag) continue;
        const std::string_view name = localName(parser.CurName());
        const TAttrList& attrs = parser.CurAttr();
        if (type == epub::ptEndTag) {
            if (name == "par" && inPar) {
                if (hasText && hasAudio && !damaged) overlay.clips.push_back(std::move(clip));
                inPar = false;
            } else if (name == "seq" && open.size() > 1) {
                open.pop_back();
            } else if (name == "body") {
                // Scanning stops at the body's end; whatever follows it is ignored.
                break;
            }
            continue;
        }
        // Only the first body counts: it becomes structure 0 with parent -1 and stays open to the
        // end.
        if (name == "body" && !inBody) {
            inBody = true;
            overlay.structures.push_back({epub::epubTypeOf(attrs), -1});
            open.push_back(0);
            // An empty body holds nothing, so the overlay is the single body structure with no
            // clip.
            if (type == epub::ptEmptyTag) break;
        } else if (!inBody) {
            continue;
        } else if (name == "seq") {
            if (type == epub::ptEmptyTag) continue;  // holds no clip
            // The parent is always an earlier index, so every parent chain ends at the body and
            // then at -1.
            overlay.structures.push_back({epub::epubTypeOf(attrs), current()});
            open.push_back(static_cast<int>(overlay.structures.size()) - 1);
        } else if (name == "par" && type == epub::ptStartTag) {
            // A par left open ends where the next begins.
            if (inPar && hasText && hasAudio && !damaged) overlay.clips.push_back(std::move(clip));
            // A fresh Clip, so no document, element, audio or time of the previous par carries
            // over.
            clip = Clip{};
            clip.type = epub::epubTypeOf(attrs);
            clip.structure = current();
            inPar = true;
            hasText = hasAudio = damaged = false;
        } else if (name == "text" && inPar && !hasText) {
            // Only the first text and the first audio of a par are read; later ones are ignored.
            hasText = true;
            const std::string& src = attrs.Value("src");
            const size_t hash = src.find('#');
            // For a src "ch1.xhtml#p3" the document is resolved from "ch1.xhtml" and the element
            // is "p3" with its escapes decoded; without '#' the element stays empty, meaning the
            // whole document.
            clip.document = fromOverlay(smilHref, std::string_view(src).substr(0, hash));
            if (hash != std::string::npos) clip.element = fileurl::percentDecode(src.substr(hash + 1));
            damaged = damaged || clip.document.empty();
        } else if (name == "audio" && inPar && !hasAudio) {
            hasAudio = true;
            clip.audio = fromOverlay(smilHref, attrs.Value("src"));
            damaged = damaged || clip.audio.empty();
            // A missing clipBegin leaves begin at 0; one present but not a clock value damages the
            // clip.
            if (attrs.IndexOf("clipBegin") >= 0) {
                const auto begin = epub::parseClockValue(attrs.Value("clipBegin"));
                damaged = damaged || !begin;
                if (begin) clip.begin = *begin;
            }
            if (attrs.IndexOf("clipEnd") >= 0) {
                clip.end = epub::parseClockValue(attrs.Value("clipEnd"));
                // The end must parse and come strictly after begin: begin 5s with end 5s damages
                // the clip, while a missing clipEnd leaves end empty, to play to the file's end.
                damaged = damaged || !clip.end || *clip.end <= clip.begin;
            }
        }
    }
    // A par still open when the document ends without a body end tag is kept under the same rule.
    if (inPar && hasText && hasAudio && !damaged) overlay.clips.push_back(std::move(clip));
    return overlay;
}

std::vector<std::string> elementIds(TXmlParser& parser) {
    parser.Normalize = true;
    parser.StartScan();
    std::vector<std::string> ids;
    while (parser.Scan()) {
        if (parser.CurPartType() != epub::ptStartTag && parser.CurPartType() != epub::ptEmptyTag) continue;
        const TAttrList& attrs = parser.CurAttr();
        // Every id attribute of every start or empty tag is gathered in document order, duplicates
        // included.
        for (int i = 0; i < attrs.Count(); ++i)
            if (attrs.Name(i) == "id") ids.push_back(attrs.Value(i));
    }
    return ids;
}

void keepUsableClips(Overlay& overlay, std::string_view chapterHref, const std::vector<std::string>& elementIds,
                     const std::function<bool(const std::string& audio)>& audioExists) {
    const std::string chapter = documentKey(chapterHref);
    // The set views strings owned by elementIds, which lives for the whole call.
    const std::unordered_set<std::string_view> ids(elementIds.begin(), elementIds.end());
    std::vector<Clip> kept;
    for (Clip& clip : overlay.clips) {
        // Documents are compared after documentKey on both sides, so two spellings of one file
        // still match.
        if (documentKey(clip.document) != chapter) continue;
        // A clip without an element stands for the whole document and passes the id test.
        if (!clip.element.empty() && !ids.contains(clip.element)) continue;
        // The audio test runs last, only for clips that passed the cheaper checks; survivors keep
        // their order.
        if (!audioExists(clip.audio)) continue;
        kept.push_back(std::move(clip));
    }
    overlay.clips = std::move(kept);
}

std::string audioFilePath(std::string_view packageFolder, std::string_view audio) {
    // The folder is joined without a separator, so it is expected to end with one; "a%20b.mp3"
    // becomes "a b.mp3".
    return std::string(packageFolder) + fileurl::percentDecode(audio);
}

std::optional<Overlay> loadChapterOverlay(const std::string& bookFolder, const std::string& packageFolder,
                                          const std::string& chapterHref, const std::string& overlayHref) {
    TXmlParser smil;
    // A SMIL file that cannot be loaded means no recorded voice.
    if (!smil.LoadFromFile(packageFolder + fileurl::percentDecode(overlayHref))) return std::nullopt;
    Overlay overlay = readOverlay(smil, overlayHref);
    // Tested before the chapter is parsed, so an overlay without clips costs no chapter load.
    if (overlay.clips.empty()) return std::nullopt;
    TXmlParser chapter;
    chapter.SetCurEncoding("UTF-8");
    chapter.LoadFromFile(packageFolder + fileurl::percentDecode(chapterHref));
    const std::vector<std::string> ids = elementIds(chapter);
    // Each audio href is tested once: try_emplace inserts false on first sight, the file is
    // checked, and later clips with the same audio reuse the answer.
    std::unordered_map<std::string, bool> checked;
    keepUsableClips(overlay, chapterHref, ids, [&](const std::string& audio) {
        const auto [known, fresh] = checked.try_emplace(audio, false);
        if (fresh) {
            const std::string path = audioFilePath(packageFolder, audio);
            std::error_code ec;
            // An audio file counts only when its path lies inside the book folder and is a regular
            // file; the error_code form turns filesystem errors into false instead of exceptions.
            known->second = fileio::isInsideFolder(path, bookFolder) &&
                            std::filesystem::is_regular_file(fileio::toPath(path), ec);
        }
        return known->second;
    });
    // Every clip may have been dropped, and then the chapter has no usable voice.
    if (overlay.clips.empty()) return std::nullopt;
    return overlay;
}

bool isSkipped(const Overlay& overlay, int clip, const Skipping& skipping) {
    // An index outside the clip list is never skipped.
    if (clip < 0 || clip >= static_cast<int>(overlay.clips.size())) return false;
    // Page numbers are skipped unless readPageNumbers is set, notes unless readNotes is set; with
    // readNotes false, a clip inside a seq typed "footnote" is skipped even when its own par has
    // no type.
    auto skips = [&](std::string_view types) {
        return (!skipping.readPageNumbers && hasTypeToken(types, {"pagebreak"})) ||
               (!skipping.readNotes && hasTypeToken(types, {"footnote", "endnote", "rearnote", "note", "aside"}));
    };
    const Clip& c = overlay.clips[static_cast<size_t>(clip)];
    if (skips(c.type)) return true;
    // The clip's own type is tested first, then each structure up the parent chain; the bounds
    // test ends the walk at -1 or at any index out of range.
    for (int s = c.structure; s >= 0 && s < static_cast<int>(overlay.structures.size());
         s = overlay.structures[static_cast<size_t>(s)].parent)
        if (skips(overlay.structures[static_cast<size_t>(s)].type)) return true;
    return false;
}

int playableFrom(const Overlay& overlay, int from, const Skipping& skipping, bool forward) {
    const int count = static_cast<int>(overlay.clips.size());
    // Steps one clip at a time in the chosen direction, and a start outside the list gives -1 at
    // once; going back from 3 when clips 3 and 2 are skipped gives 1.
    for (int i = from; i >= 0 && i < count; i += forward ? 1 : -1)
        if (!isSkipped(overlay, i, skipping)) return i;
    return -1;
}

std::optional<int> escapeTarget(const Overlay& overlay, int clip, const Skipping& skipping) {
    const int count = static_cast<int>(overlay.clips.size());
    const int structures = static_cast<int>(overlay.structures.size());
    if (clip < 0 || clip >= count) return std::nullopt;
    // Whether clip c lies in the structure, directly or through its parents.
    auto within = [&](int c, int structure) {
        for (int s = overlay.clips[static_cast<size_t>(c)].structure; s >= 0 && s < structures;
             s = overlay.structures[static_cast<size_t>(s)].parent)
            if (s == structure) return true;
        return false;
    };
    int escaped = -1;
    // The innermost table, list or figure holding the clip, found by climbing from its own
    // structure; without one there is nothing to escape.
    for (int s = overlay.clips[static_cast<size_t>(clip)].structure; s >= 0 && s < structures;
         s = overlay.structures[static_cast<size_t>(s)].parent)
        if (hasTypeToken(overlay.structures[static_cast<size_t>(s)].type, {"table", "list", "figure"})) {
            escaped = s;
            break;
        }
    if (escaped < 0) return std::nullopt;
    // Clips are passed while they stay in that structure: from clip 4 of a list holding clips 4 to
    // 7 the search starts at 8, giving the first clip there not skipped, or -1 at the chapter's
    // end.
    int after = clip + 1;
    while (after < count && within(after, escaped)) ++after;
    return playableFrom(overlay, after, skipping);
}

}  // namespace overlay
