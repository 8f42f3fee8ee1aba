// A chapter's recorded voice: its media overlay (a SMIL document pairing
// each text element with a clip of an audio file) flattened into the list
// of clips in reading order, each knowing the structures (sequences with an
// epub:type: a table, a list, a figure, a note ...) it is part of.
//
// Reading never fails: what cannot be used gives fewer clips. A clip is
// left out when its par has no text or no audio, names an element the
// chapter does not have or an audio file that is not in the book, or has a
// time that is no clock value or ends where it begins or before. A chapter
// whose overlay gives no clip at all (the file is missing or unreadable, or
// every clip is damaged) has no recorded voice: loadChapterOverlay then
// gives nothing, and the reader falls back to the program's own voice.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "epub/smilclock.h"
#include "epub/xmlscanner.h"

namespace overlay {

using epub::Nanoseconds;

// A seq of the overlay (or its body), the structure its clips belong to.
struct Structure {
    std::string type;  // its epub:type, tokens as written; empty without one
    int parent = -1;   // the structure it lies in; -1 for the body
    friend bool operator==(const Structure&, const Structure&) = default;
};

struct Clip {
    std::string document;  // the text's document, relative to the package folder
    std::string element;   // the id of the text element; empty: the whole document
    std::string audio;     // the audio file, relative to the package folder, as written
    Nanoseconds begin{0};
    std::optional<Nanoseconds> end;  // nothing: to the end of the audio file
    std::string type;      // its par's epub:type
    int structure = -1;    // the innermost structure holding it (index into structures)
    friend bool operator==(const Clip&, const Clip&) = default;
};

struct Overlay {
    std::vector<Structure> structures;  // the body first
    std::vector<Clip> clips;            // in reading order
};

// Reads a SMIL document loaded into parser (itself at smilHref, relative to
// the package folder; text and audio "src" are relative to it). Clips
// without text or audio, with a remote or absolute source, or whose times
// are no clock values or run backwards, are left out here already.
Overlay readOverlay(epub::TXmlParser& parser, std::string_view smilHref);

// Keeps the clips whose text is an element of this document (the chapter,
// relative to the package folder, with its ids) and whose audio file
// exists: the damaged ones of a book go, clip by clip.
void keepUsableClips(Overlay& overlay, std::string_view chapterHref, const std::vector<std::string>& elementIds,
                     const std::function<bool(const std::string& audio)>& audioExists);

// Every id of the elements of an (X)HTML document loaded into parser.
std::vector<std::string> elementIds(epub::TXmlParser& parser);

// The file of an audio href (relative to the package folder): its
// escapes decoded.
std::string audioFilePath(std::string_view packageFolder, std::string_view audio);

// A chapter's overlay with only its usable clips: the SMIL file at
// packageFolder + overlayHref, checked against the chapter's document at
// packageFolder + chapterHref and the audio files, all inside bookFolder.
// Nothing when the chapter has no recorded voice that can be played.
std::optional<Overlay> loadChapterOverlay(const std::string& bookFolder, const std::string& packageFolder,
                                          const std::string& chapterHref, const std::string& overlayHref);

// What the reader chose to hear of the structures a narration passes
// (the voice settings' "Leggi i numeri di pagina" and "Leggi le note").
struct Skipping {
    bool readPageNumbers = false;
    bool readNotes = false;
};

// Whether the clip is a page number (epub:type pagebreak) or part of a
// note (footnote, endnote, rearnote, note, aside), on itself or on a
// structure that holds it, that the settings skip.
bool isSkipped(const Overlay& overlay, int clip, const Skipping& skipping);
// The first clip at or after `from` (going forward) or at or before it
// (going back) that is not skipped; -1 when there is none.
int playableFrom(const Overlay& overlay, int from, const Skipping& skipping, bool forward = true);
// "Esci dalla struttura": the first clip, not skipped, after the innermost
// table, list or figure that holds this clip; -1 when the chapter ends
// first, nothing when the clip is in no such structure.
std::optional<int> escapeTarget(const Overlay& overlay, int clip, const Skipping& skipping);

}  // namespace overlay
