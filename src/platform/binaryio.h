// The little-endian pieces of the program's own data files (catalogue,
// bookmarks, reading position, remembered pages): 16-, 32- and 64-bit
// integers, doubles, and texts stored as a 16-bit (or, for long texts,
// 32-bit) byte length followed by UTF-16LE code units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace binaryio {

void putU16(std::string& out, std::uint16_t v);
void putI32(std::string& out, std::int32_t v);
void putI64(std::string& out, std::int64_t v);
void putF64(std::string& out, double v);
// The length field is 16 bits wide: a longer text is cut at the last whole
// code unit that fits, so the file always reads back.
void putText(std::string& out, std::u16string_view s);
// A text of any length: a 32-bit byte length, then every code unit, U+0000
// included.
void putLongText(std::string& out, std::u16string_view s);

// Reads the pieces one after another; each read is false, and takes
// nothing, when the bytes left are too few.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool u16(std::uint16_t& v);
    bool i32(std::int32_t& v);
    bool i64(std::int64_t& v);
    bool byte(unsigned char& b);
    bool f64(double& d);
    // The text ends at its first U+0000; an odd last byte is no code unit.
    bool text(std::u16string& s);
    // A text of putLongText; false, taking nothing, for an odd length or
    // one beyond the bytes left.
    bool longText(std::u16string& s);
    // The bytes not read yet.
    size_t left() const { return bytes_.size() - pos_; }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

}  // namespace binaryio
