// The recorded voice's readers on arbitrary documents: the input is a
// package document, a SMIL overlay and a chapter, split at the separator.
// The package's overlays are read; the overlay is read, checked against the
// chapter's ids, skipped and escaped through; then the same book is loaded
// from a folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "epub/package.h"
#include "fuzz_common.h"
#include "speech/overlay.h"

namespace {

using fuzzsupport::check;

// The overlay's indices must hold: each structure's parent is below its own index, and each clip's
// structure is below the structure count. Each clip names a document and an audio file, begins at
// a time that is not negative, and ends after its beginning whenever it has an end.
void checkShape(const overlay::Overlay& o) {
    for (size_t s = 0; s < o.structures.size(); ++s) check(o.structures[s].parent < static_cast<int>(s));
    for (const overlay::Clip& c : o.clips) {
        check(c.structure < static_cast<int>(o.structures.size()));
        check(!c.document.empty() && !c.audio.empty());
        check(c.begin.count() >= 0 && (!c.end || *c.end > c.begin));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzzsupport::splitInput(std::string_view(reinterpret_cast<const char*>(data), size), 3);

    epub::TXmlParser package;
    package.LoadFromBuffer(parts[0]);
    const epub::MediaOverlays overlays = epub::readMediaOverlays(package);
    // Every content document that the package gives an overlay maps to a non-empty SMIL name.
    for (const auto& [content, smil] : overlays.overlayOf) check(!smil.empty());

    epub::TXmlParser smil;
    smil.LoadFromBuffer(parts[1]);
    overlay::Overlay o = overlay::readOverlay(smil, "Audio/c1.smil");
    checkShape(o);
    // The clip count read is kept so that the filtering below can be shown only to remove clips.
    const size_t read = o.clips.size();

    epub::TXmlParser chapter;
    chapter.LoadFromBuffer(parts[2]);
    const std::vector<std::string> ids = overlay::elementIds(chapter);
    // The test treats an audio name of even length as usable, so every clip kept must name one;
    // the filtering must not break the overlay's shape.
    overlay::keepUsableClips(o, "Text/c1.xhtml", ids, [](const std::string& audio) { return audio.size() % 2 == 0; });
    checkShape(o);
    check(o.clips.size() <= read);
    for (const overlay::Clip& c : o.clips) check(c.audio.size() % 2 == 0);

    const int count = static_cast<int>(o.clips.size());
    // Both the default Skipping and Skipping{true, true} are tried. From each clip, playableFrom
    // must give -1 or a clip at or after it that is not skipped. An escape target, when there is
    // one, must be -1 or a later clip in range that is not skipped.
    for (const overlay::Skipping skipping : {overlay::Skipping{}, overlay::Skipping{true, true}}) {
        for (int i = 0; i < count; ++i) {
            const int next = overlay::playableFrom(o, i, skipping);
            check(next == -1 || (next >= i && !overlay::isSkipped(o, next, skipping)));
            if (const auto out = overlay::escapeTarget(o, i, skipping))
                check(*out == -1 || (*out > i && *out < count && !overlay::isSkipped(o, *out, skipping)));
        }
    }

    const auto book = fuzzsupport::scratchFolder() / "book.epub";
    fuzzsupport::writeFile(book / "OEBPS/Audio/c1.smil", parts[1]);
    fuzzsupport::writeFile(book / "OEBPS/Text/c1.xhtml", parts[2]);
    // The audio file holds only the three bytes "ID3".
    fuzzsupport::writeFile(book / "OEBPS/Audio/c1.mp3", "ID3");
    const std::string packageFolder = (book / "OEBPS").string() + "/";
    // The same book is loaded from the folder; when an overlay comes back, it must have clips in
    // the same shape, and each clip must name the one audio file written.
    if (const auto loaded = overlay::loadChapterOverlay(book.string(), packageFolder, "Text/c1.xhtml", "Audio/c1.smil")) {
        check(!loaded->clips.empty());
        checkShape(*loaded);
        for (const overlay::Clip& c : loaded->clips) check(c.audio == "Audio/c1.mp3");
    }
    return 0;
}
