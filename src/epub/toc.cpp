/*
 * Turns an NCX document into table-of-contents entries, and provides the helpers that place them
 * in the spine and in the tree. The scanner's events reach a TNcxReader through a HandlerBinding.
 * The reader keeps one entry under construction per nesting level and appends it to MyIndexList
 * when its navPoint ends. readLoaded then sorts the list and sets the spine indexes through
 * SpineLookup, unless a bad play order stopped the pass. indexViewParents derives the tree's shape
 * from the levels of the finished list.
 */
#include "epub/toc.h"

#include <algorithm>
#include <cstdint>

namespace epub {

// Only the first colon counts: "a:b:c" gives "b:c".
std::string_view localName(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// An empty token never matches, since only non-empty runs between blanks are compared.
bool hasToken(std::string_view list, std::string_view token) {
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && isXmlSpace(list[i])) ++i;
        const size_t start = i;
        while (i < list.size() && !isXmlSpace(list[i])) ++i;
        if (i > start && list.substr(start, i - start) == token) return true;
    }
    return false;
}

bool readPlayOrder(std::string_view s, int& value) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    bool hex = false;
    // The one-character prefixes are tried first; "0x" is recognised only when the text has two
    // characters from this point on.
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A sign or prefix with no digits after it, as in "-" or "0x", is no number.
    if (i >= s.size()) return false;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // This is checked after every digit, so v stays below 2^36 and the 64-bit accumulator
        // cannot overflow.
        if (v > 0xFFFFFFFFull) return false;
    }
    if (hex) {
        // A hexadecimal number is a 32-bit pattern: $FFFFFFFF is -1.
        std::uint32_t bits = static_cast<std::uint32_t>(v);
        // A sign negates the pattern modulo 2^32: "-$1" gives bits FFFFFFFF, so -1, and
        // "$80000000" gives the most negative int.
        if (negative) bits = 0u - bits;
        value = static_cast<std::int32_t>(bits);
        return true;
    }
    // The negative bound is one larger, so "-2147483648" is accepted; it is negated in 64 bits
    // before narrowing.
    if (negative ? v > 2147483648ull : v > 2147483647ull) return false;
    value = negative ? static_cast<int>(-static_cast<std::int64_t>(v)) : static_cast<int>(v);
    return true;
}

std::optional<TMyIndex>* TNcxReader::current() {
    // Levels deeper than 3 have no slot: their navPoints are counted, but they make no entry, and
    // their content tags and text reach none.
    if (navpointlevel < 1 || navpointlevel > 3) return nullptr;
    return &MyIndexLevel[static_cast<size_t>(navpointlevel - 1)];
}

void TNcxReader::XmlScanner1StartTag(TXmlScanner& Sender, const std::string& TagName, const TAttrList& Attributes) {
    if (localName(TagName) != "navPoint") return;
    // One level per navPoint, whatever its attributes: a navPoint without a
    // play order must not put the levels of all later entries out of step.
    ++navpointlevel;
    // Every navPoint is counted, including those too deep for a slot, so documentOrder follows the
    // start tags of the whole document.
    ++navPointsStarted_;
    std::optional<TMyIndex>* slot = current();
    if (!slot) return;
    int order = lastOrder_;  // without a play order: right after the entry before it
    const int at = Attributes.IndexOf("playOrder");
    // A playOrder that is present but empty also stops the pass, because readPlayOrder refuses
    // empty text.
    if (at >= 0 && !readPlayOrder(Attributes.Value(at), order)) {
        result = {ResultKind::InvalidNumber, Attributes.Value(at), "playOrder"};
        slot->reset();
        Sender.StopExecute();
        return;
    }
    // Only entries that have a slot pass their order on, so a navPoint without a play order takes
    // the order of the last entry at levels 1 to 3.
    lastOrder_ = order;
    TMyIndex entry;
    entry.Level = navpointlevel;
    entry.Order = order;
    entry.documentOrder = navPointsStarted_;
    *slot = std::move(entry);
}

void TNcxReader::XmlScanner1EmptyTag(TXmlScanner&, const std::string& TagName, const TAttrList& Attributes) {
    // Only an empty-element content tag supplies the link; when src appears more than once, the
    // last one is kept.
    if (localName(TagName) != "content") return;
    std::optional<TMyIndex>* slot = current();
    if (!slot || !*slot) return;
    for (int i = 0; i < Attributes.Count(); ++i)
        if (Attributes.Name(i) == "src") (*slot)->Link = Attributes.Value(i);
}

void TNcxReader::XmlScanner1EndTag(TXmlScanner&, const std::string& TagName) {
    if (localName(TagName) != "navPoint") return;
    if (std::optional<TMyIndex>* slot = current(); slot && *slot) {
        // An entry is appended when its navPoint ends, so a child lands before its parent;
        // sortByOrder restores the order using the documentOrder set at the start tags. A navPoint
        // with no src gives no entry.
        if (!(*slot)->Link.empty()) MyIndexList.Add(std::move(**slot));
        slot->reset();  // appended once at most
    }
    if (navpointlevel > 0) --navpointlevel;  // a stray end tag must not push later entries out of range
}

void TNcxReader::XmlScanner1Content(TXmlScanner&, const std::string& Content) {
    // Each text part replaces the one before it, so the entry keeps the last text seen while its
    // level is current, which may come after its children have ended.
    if (std::optional<TMyIndex>* slot = current(); slot && *slot) (*slot)->Value = Content;
}

namespace {

// Points the scanner's handlers at a reader for one pass, and takes them away
// again however the pass ends.
class HandlerBinding {
public:
    // The lambdas hold the reader by reference, and the destructor clears them, so the scanner
    // keeps no handler to a reader that no longer exists.
    HandlerBinding(TXmlScanner& scanner, TNcxReader& reader) : scanner_(scanner) {
        scanner.OnStartTag = [&reader](TXmlScanner& s, const std::string& n, const TAttrList& a) { reader.XmlScanner1StartTag(s, n, a); };
        scanner.OnEmptyTag = [&reader](TXmlScanner& s, const std::string& n, const TAttrList& a) { reader.XmlScanner1EmptyTag(s, n, a); };
        scanner.OnEndTag = [&reader](TXmlScanner& s, const std::string& n) { reader.XmlScanner1EndTag(s, n); };
        scanner.OnContent = [&reader](TXmlScanner& s, const std::string& c) { reader.XmlScanner1Content(s, c); };
    }
    ~HandlerBinding() {
        scanner_.OnStartTag = nullptr;
        scanner_.OnEmptyTag = nullptr;
        scanner_.OnEndTag = nullptr;
        scanner_.OnContent = nullptr;
    }
    // Copying is deleted so that no second binding can clear the handlers while the first is still
    // in use.
    HandlerBinding(const HandlerBinding&) = delete;
    HandlerBinding& operator=(const HandlerBinding&) = delete;

private:
    TXmlScanner& scanner_;
};

Result readLoaded(TXmlScanner& XmlScanner1, const TMySpineList& MySpineList, TMyIndexList& MyIndexList) {
    TNcxReader reader(MyIndexList);
    {
        // The inner block ends the binding right after Execute, so the handlers are cleared before
        // finishing, even when a bad play order stopped the scanner.
        HandlerBinding binding(XmlScanner1, reader);
        XmlScanner1.Execute();
    }
    // The list is sorted and given spine indexes only when no invalid play order stopped the pass;
    // otherwise it stays as appended.
    if (reader.result) finishTableOfContents(MyIndexList, MySpineList);
    return reader.result;
}

}  // namespace

Result readTableOfContents(TXmlScanner& XmlScanner1, const std::string& path, const TMySpineList& MySpineList,
                           TMyIndexList& MyIndexList) {
    XmlScanner1.LoadFromFile(path);
    return readLoaded(XmlScanner1, MySpineList, MyIndexList);
}

Result readTableOfContentsFromBuffer(TXmlScanner& XmlScanner1, std::string_view bytes,
                                     const TMySpineList& MySpineList, TMyIndexList& MyIndexList) {
    XmlScanner1.LoadFromBuffer(bytes);
    return readLoaded(XmlScanner1, MySpineList, MyIndexList);
}

void finishTableOfContents(TMyIndexList& MyIndexList, const TMySpineList& MySpineList) {
    sortByOrder(MyIndexList);
    setSpineIndex(MyIndexList, MySpineList);
}

void sortByOrder(TMyIndexList& MyIndexList) {
    // stable_sort breaks ties by documentOrder: two entries of play order 1, started 5th and 2nd,
    // come out 2nd then 5th. This undoes the reversal made by appending at end tags.
    std::stable_sort(MyIndexList.begin(), MyIndexList.end(), [](const TMyIndex& a, const TMyIndex& b) {
        if (a.Order != b.Order) return a.Order < b.Order;
        return a.documentOrder < b.documentOrder;
    });
}

void setSpineIndex(TMyIndexList& MyIndexList, const TMySpineList& MySpineList) {
    const SpineLookup spine(MySpineList);
    for (TMyIndex& entry : MyIndexList) entry.spineIndex = spine.spineIndexOf(entry.Link);
}

SpineLookup::SpineLookup(const TMySpineList& MySpineList) {
    lastIndex_.reserve(static_cast<size_t>(MySpineList.Count()));
    // The keys are string_views, so the strings they view must outlive the lookup. A later
    // duplicate overwrites an earlier one: "a.xhtml" at 0 and at 3 maps to 3.
    for (int j = 0; j < MySpineList.Count(); ++j) lastIndex_[MySpineList.Get(j).Value] = j;  // the last one counts
}

int SpineLookup::spineIndexOf(std::string_view link) const {
    // "ch1.xhtml#p5" is looked up as "ch1.xhtml"; a link that starts with '#' looks up the empty
    // string.
    const auto found = lastIndex_.find(link.substr(0, link.find('#')));
    return found == lastIndex_.end() ? kNoSpineIndex : found->second;
}

std::vector<int> indexViewParents(const TMyIndexList& MyIndexList) {
    std::vector<int> parents;
    parents.reserve(static_cast<size_t>(MyIndexList.Count()));
    // latestLevel2 is not reset at a new level-1 entry: levels 1, 2, 3, 1, 3 give parents -1, 0,
    // 1, -1, 1.
    int latestLevel1 = -1, latestLevel2 = -1;
    for (int i = 0; i < MyIndexList.Count(); ++i) {
        const int level = std::clamp(MyIndexList.Get(i).Level, 1, 3);
        if (level == 1) {
            parents.push_back(kParentRoot);
            latestLevel1 = i;
        } else if (level == 2) {
            // A level-2 entry that comes before any level-1 entry, as in levels 2, 1, gets
            // kParentTopLevel.
            parents.push_back(latestLevel1 >= 0 ? latestLevel1 : kParentTopLevel);
            latestLevel2 = i;
        } else {
            parents.push_back(latestLevel2 >= 0 ? latestLevel2 : kParentTopLevel);
        }
    }
    return parents;
}

}  // namespace epub
