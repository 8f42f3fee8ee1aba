/*
 * Writes and reads the little-endian pieces of the data files. The put functions append bytes to a
 * string, and Reader consumes a byte view from a position. Each read checks the bytes left before
 * touching them and moves the position only when it succeeds. Texts are a byte length followed by
 * UTF-16 code units, low byte first. The writers cap the length to what its field can hold, and
 * the text readers put the position back when the length, or the bytes it counts, fall short.
 */
#include "platform/binaryio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace binaryio {

// Low byte first: 0x1234 appends 0x34, then 0x12.
void putU16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void putI32(std::string& out, std::int32_t v) {
    // Going through the unsigned type makes shifting a negative value well defined: -1 writes four
    // 0xFF bytes.
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((u >> shift) & 0xFF);
}

void putI64(std::string& out, std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    for (int shift = 0; shift < 64; shift += 8) out += static_cast<char>((u >> shift) & 0xFF);
}

void putF64(std::string& out, double v) {
    std::uint64_t bits = 0;
    // The double's bits are copied into an integer with memcpy, not a pointer cast, and written
    // low byte first, so Reader::f64 rebuilds the same value.
    std::memcpy(&bits, &v, 8);
    for (int k = 0; k < 8; ++k) out += static_cast<char>(bits >> (8 * k) & 0xFF);
}

void putText(std::string& out, std::u16string_view s) {
    // 0xFFFF / 2 is 32767 units, whose 65534 bytes are even and fit the 16-bit field: a 40000-unit
    // text keeps only its first 32767 units.
    const size_t units = std::min<size_t>(s.size(), 0xFFFF / 2);
    putU16(out, static_cast<std::uint16_t>(units * 2));
    for (size_t i = 0; i < units; ++i) putU16(out, s[i]);
}

void putLongText(std::string& out, std::u16string_view s) {
    // INT32_MAX / 2 units make 2147483646 bytes, which still fits a signed 32-bit length; the loop
    // below writes exactly the units counted.
    putI32(out, static_cast<std::int32_t>(std::min<size_t>(s.size(), INT32_MAX / 2) * 2));
    for (size_t i = 0; i < s.size() && i < INT32_MAX / 2; ++i) putU16(out, s[i]);
}

bool Reader::u16(std::uint16_t& v) {
    // Since pos_ only grows by amounts already checked, it never passes the size, and this
    // subtraction cannot wrap.
    if (bytes_.size() - pos_ < 2) return false;
    v = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_[pos_]) |
                                   static_cast<unsigned char>(bytes_[pos_ + 1]) << 8);
    pos_ += 2;
    return true;
}

bool Reader::i32(std::int32_t& v) {
    if (bytes_.size() - pos_ < 4) return false;
    std::uint32_t u = 0;
    // Built from the highest byte down, so the byte at pos_ ends up lowest.
    for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<unsigned char>(bytes_[pos_ + k]);
    v = static_cast<std::int32_t>(u);
    pos_ += 4;
    return true;
}

bool Reader::i64(std::int64_t& v) {
    if (bytes_.size() - pos_ < 8) return false;
    std::uint64_t u = 0;
    for (int k = 7; k >= 0; --k) u = (u << 8) | static_cast<unsigned char>(bytes_[pos_ + k]);
    v = static_cast<std::int64_t>(u);
    pos_ += 8;
    return true;
}

bool Reader::byte(unsigned char& b) {
    if (pos_ >= bytes_.size()) return false;
    b = static_cast<unsigned char>(bytes_[pos_++]);
    return true;
}

bool Reader::f64(double& d) {
    if (bytes_.size() - pos_ < 8) return false;
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(bytes_[pos_ + i]);
    std::memcpy(&d, &bits, 8);
    pos_ += 8;
    return true;
}

bool Reader::text(std::u16string& s) {
    const size_t start = pos_;
    std::uint16_t len = 0;
    // len counts bytes, not units; restoring start undoes the u16 read, so a short text takes
    // nothing.
    if (!u16(len) || bytes_.size() - pos_ < len) {
        pos_ = start;
        return false;
    }
    s.clear();
    // i + 1 < len drops an odd last byte: len 5 gives two units. After a U+0000, pos_ still moves
    // past all len bytes.
    for (size_t i = 0; i + 1 < len; i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes_[pos_ + i]) |
                                                static_cast<unsigned char>(bytes_[pos_ + i + 1]) << 8);
        if (unit == 0) break;
        s += unit;
    }
    pos_ += len;
    return true;
}

bool Reader::longText(std::u16string& s) {
    const size_t start = pos_;
    std::int32_t len = 0;
    // A negative or odd length, or one beyond the bytes left, is refused before anything is
    // resized.
    if (!i32(len) || len < 0 || len % 2 != 0 || bytes_.size() - pos_ < static_cast<size_t>(len)) {
        pos_ = start;
        return false;
    }
    s.resize(static_cast<size_t>(len) / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes_[pos_ + 2 * i]) |
                                     static_cast<unsigned char>(bytes_[pos_ + 2 * i + 1]) << 8);
    pos_ += static_cast<size_t>(len);
    return true;
}

}  // namespace binaryio
