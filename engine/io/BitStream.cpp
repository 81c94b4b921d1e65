/*
 * Packs values into a growing byte vector and reads them back in the same order, with everything
 * built on WriteByte and ReadByte. Those two hold the bounds checks and move the positions, so the
 * larger calls need none of their own. Reading and writing keep separate positions, and m_size, in
 * bits, limits the reads.
 */
#include "engine/io/BitStream.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstring>

void cBitStream::Clear() {
    m_bytes.clear();
    m_size = 0;
    m_read = 0;
    m_write = 0;
}

void cBitStream::WriteByte(uint8_t value) {
    // Both limits are tested because SetData replaces the bytes but leaves m_write, so the two can
    // differ. The highest position is 0x0FFFFFFF * 8 = 0x7FFFFFF8, which still fits an int32_t.
    if (m_bytes.size() >= kMaxBytes || m_write >= static_cast<int32_t>(kMaxBytes * 8))
        return;
    m_bytes.push_back(value);
    m_write += 8;
    m_size = std::max(m_size, m_write);
}

void cBitStream::WriteInt(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    WriteByte(static_cast<uint8_t>(v));
    WriteByte(static_cast<uint8_t>(v >> 8));
    WriteByte(static_cast<uint8_t>(v >> 16));
    WriteByte(static_cast<uint8_t>(v >> 24));
}

void cBitStream::WriteString(const cString& text) {
    size_t count = text.Text().size();
    if (count > static_cast<size_t>(kMaxStringUnits)) {
        count = kMaxStringUnits;
        const char16_t last = text.Text()[count - 1];
        // A high surrogate in the last kept place would lose its partner, so it is dropped too and
        // 0x7FFE units are written.
        if (last >= 0xD800 && last <= 0xDBFF)
            --count;
        Log(eLogColor::Warning, u"cBitStream", u"String of %d units cut to %d",
            static_cast<int32_t>(text.Length()), static_cast<int32_t>(count));
    }
    WriteByte(static_cast<uint8_t>(count));
    WriteByte(static_cast<uint8_t>(count >> 8));
    for (size_t i = 0; i < count; ++i) {
        const char16_t unit = text.Text()[i];
        WriteByte(static_cast<uint8_t>(unit));
        WriteByte(static_cast<uint8_t>(unit >> 8));
    }
}

void cBitStream::WriteBytes(const void* data, size_t count) {
    if (data == nullptr)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < count; ++i)
        WriteByte(p[i]);
}

void cBitStream::SetData(const void* data, size_t length) {
    if (data == nullptr)
        length = 0;
    length = std::min(length, kMaxBytes);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_bytes.assign(p, p + length);
    m_size = static_cast<int32_t>(length * 8);
    m_read = 0;
}

uint8_t cBitStream::ReadByte() {
    // a whole byte must be left both by the size and by the bytes actually held
    const size_t at = static_cast<size_t>(m_read / 8);
    if (m_read + 8 > m_size || at >= m_bytes.size())
        return 0;
    m_read += 8;
    return m_bytes[at];
}

int32_t cBitStream::ReadInt() {
    // One statement per byte fixes the order of the reads. With only 34 12 left, the result is
    // 0x1234.
    uint32_t v = ReadByte();
    v |= static_cast<uint32_t>(ReadByte()) << 8;
    v |= static_cast<uint32_t>(ReadByte()) << 16;
    v |= static_cast<uint32_t>(ReadByte()) << 24;
    return static_cast<int32_t>(v);
}

cString cBitStream::ReadString() {
    const uint32_t lo = ReadByte();
    const uint32_t hi = ReadByte();
    // The top bit of hi means a count of 0x8000 or more. Only the two count bytes have been
    // consumed then.
    if (hi & 0x80)
        return cString();
    const uint32_t count = lo | (hi << 8);
    std::u16string text;
    text.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t a = ReadByte();
        const uint32_t b = ReadByte();
        text.push_back(static_cast<char16_t>(a | (b << 8)));
    }
    return cString(std::move(text));
}

void cBitStream::ReadBytes(void* buffer, size_t count) {
    if (buffer == nullptr)
        return;
    uint8_t* p = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < count; ++i)
        p[i] = ReadByte();
}

size_t cBitStream::SizeBytes() const {
    // m_size can exceed the bytes held: after ten written bytes, a SetData of two and one more
    // WriteByte, it says 11 bytes while 3 exist.
    return std::min(static_cast<size_t>((static_cast<int64_t>(m_size) + 7) / 8), m_bytes.size());
}
