#pragma once
// cBitStream: the one serialisation layer. Every binary data file is a stream's bytes written
// whole, read back by loading the whole file with SetData and reading the same items in the
// same order. No header, tag or checksum: the owner of a file knows its layout.
//
// Encoding (little-endian, no padding): byte 1; boolean 1 (0/1, through the byte calls);
// 32-bit integer 4; float 4 raw bytes (WriteBytes/ReadBytes of its bit pattern); string: a
// 16-bit unit count n, then n UTF-16 units, no terminator.
//
// Positions are in bits and move by whole bytes. Reading past the end never fails: each missing
// byte reads as 0 and the read position stays, so truncated files read as zeros and empty
// strings. A string count of 0x8000 or more reads as an empty string and leaves its units
// unread; WriteString therefore writes at most kMaxStringUnits units (a longer text is cut,
// never inside a surrogate pair, with a logged warning), so every string written reads back.
// Not thread-safe; one owner at a time.

#include "engine/base/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class cBitStream {
public:
    static constexpr int kMaxStringUnits = 0x7FFF;
    // A stream larger than this (in bytes) is never built; SetData keeps only this many bytes
    // and further writes are dropped, so the 32-bit bit positions cannot wrap.
    static constexpr size_t kMaxBytes = 0x0FFFFFFF;

    cBitStream() = default;

    // Empties the bytes; size, read and write position 0.
    void Clear();

    // Each appends at the end of the bytes; write position += 8 per byte; size = max(size,
    // write position).
    void WriteByte(uint8_t value);
    void WriteInt(int32_t value);
    void WriteString(const cString& text);
    void WriteBytes(const void* data, size_t count);

    // Replaces the bytes with a copy; size = 8 x length; read position 0; the write position
    // is left as it was.
    void SetData(const void* data, size_t length);

    uint8_t ReadByte();
    int32_t ReadInt();
    cString ReadString();
    // count ReadByte into buffer (a null buffer reads nothing).
    void ReadBytes(void* buffer, size_t count);

    // The content to save: (size + 7) / 8 bytes, never more than the stream holds.
    const uint8_t* Data() const { return m_bytes.data(); }
    size_t SizeBytes() const;
    int32_t SizeBits() const { return m_size; }
    int32_t ReadPosition() const { return m_read; }
    int32_t WritePosition() const { return m_write; }

private:
    std::vector<uint8_t> m_bytes;
    int32_t m_size = 0;
    int32_t m_read = 0;
    int32_t m_write = 0;
};
