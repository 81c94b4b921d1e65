/*
 * Checks the byte layout that cBitStream writes and how it reads the bytes back, including data
 * that ends too soon. Writing and reading keep separate positions, both counted in bits, so a
 * stream can be filled and then read from its start. Bytes taken out with Data and SizeBytes go
 * back in through SetData.
 */
#include "engine/io/BitStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const cBitStream& s) {
    return {s.Data(), s.Data() + s.SizeBytes()};
}

TEST(BitStream, EncodingOfEachItemKind) {
    cBitStream s;
    s.WriteInt(0x12345678);
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
    s.Clear();
    s.WriteString(cString(u"ab"));
    s.WriteString(cString());
    // A string is a 16-bit count, low byte first, followed by its UTF-16 units: 2, then 'a' and
    // 'b'. The empty string is just a count of 0.
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{2, 0, 0x61, 0, 0x62, 0, 0, 0}));
    s.Clear();
    const float one = 1.0f;
    s.WriteBytes(&one, sizeof one);
    // 1.0f is 0x3F800000, stored with its lowest byte first.
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0, 0, 0x80, 0x3F}));
    s.Clear();
    s.WriteByte(1);
    s.WriteByte(2);
    s.WriteByte(3);
    EXPECT_EQ(s.SizeBits(), 24);
    EXPECT_EQ(s.SizeBytes(), 3u);
    EXPECT_EQ(s.WritePosition(), 24);
}

TEST(BitStream, RoundTripThroughSavedBytes) {
    cBitStream w;
    const float f = -3.25f;
    w.WriteInt(-1);
    w.WriteInt(std::numeric_limits<int32_t>::min());
    w.WriteString(cString(u"Z\u00e9\U0001F600"));
    w.WriteBytes(&f, sizeof f);
    w.WriteByte(1);
    w.WriteString(cString(u"last"));

    cBitStream r;
    r.SetData(w.Data(), w.SizeBytes());
    EXPECT_EQ(r.SizeBits(), w.SizeBits());
    EXPECT_EQ(r.ReadInt(), -1);
    EXPECT_EQ(r.ReadInt(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(r.ReadString(), u"Z\u00e9\U0001F600");
    float g = 0;
    r.ReadBytes(&g, sizeof g);
    EXPECT_EQ(g, f);
    EXPECT_EQ(r.ReadByte(), 1);
    EXPECT_EQ(r.ReadString(), u"last");
    EXPECT_EQ(r.ReadPosition(), r.SizeBits());

    // the same object written, then read from the start
    cBitStream same;
    same.WriteInt(7);
    same.WriteString(cString(u"x"));
    EXPECT_EQ(same.ReadInt(), 7);
    EXPECT_EQ(same.ReadString(), u"x");
}

TEST(BitStream, ReadingPastTheEndGivesZeros) {
    const uint8_t two[] = {0x01, 0x02};
    cBitStream s;
    s.SetData(two, sizeof two);
    // Two bytes are left for a four-byte read. The missing high bytes count as 0, and the position
    // stops at the end, bit 16.
    EXPECT_EQ(s.ReadInt(), 0x0201);
    EXPECT_EQ(s.ReadPosition(), 16);
    EXPECT_EQ(s.ReadByte(), 0);
    EXPECT_EQ(s.ReadInt(), 0);
    EXPECT_TRUE(s.ReadString().IsEmpty());
    EXPECT_EQ(s.ReadPosition(), 16);

    // a string cut short is padded with U+0000 units
    const uint8_t cut[] = {3, 0, 'a', 0, 'b'};
    // The count promises three units but three bytes follow: 'a' is whole, 'b' lacks its high
    // byte, and the third unit is absent.
    s.SetData(cut, sizeof cut);
    const cString text = s.ReadString();
    ASSERT_EQ(text.Length(), 3);
    EXPECT_EQ(text[0], u'a');
    EXPECT_EQ(text[1], u'b');
    EXPECT_EQ(text[2], 0);

    // The nines prove that ReadBytes writes the zeros itself. A null pointer counts as no data,
    // despite the size of 10.
    uint8_t buf[4] = {9, 9, 9, 9};
    s.SetData(nullptr, 10);
    s.ReadBytes(buf, sizeof buf);
    EXPECT_EQ(buf[0] + buf[1] + buf[2] + buf[3], 0);
}

TEST(BitStream, CountOf0x8000ReadsEmptyAndSkipsOnlyTheCount) {
    const uint8_t data[] = {0x00, 0x80, 0x41, 0x00, 0x05, 0, 0, 0};
    cBitStream s;
    s.SetData(data, sizeof data);
    EXPECT_TRUE(s.ReadString().IsEmpty());
    EXPECT_EQ(s.ReadPosition(), 16);
    EXPECT_EQ(s.ReadByte(), 0x41);
}

TEST(BitStream, OverlongStringIsCutSoItReadsBack) {
    std::u16string big(40000, u'q');
    cBitStream s;
    s.WriteString(cString(big));
    // Reads back correctly only if the stored count matches the units really written.
    s.WriteInt(42);
    EXPECT_EQ(s.ReadString().Length(), cBitStream::kMaxStringUnits);
    EXPECT_EQ(s.ReadInt(), 42);

    // a surrogate pair at the cut is dropped whole
    std::u16string pair(cBitStream::kMaxStringUnits - 1, u'q');
    // The pair ends one unit past the limit; keeping its first half would leave a lone surrogate.
    pair += u"\U0001F600";
    s.Clear();
    s.WriteString(cString(pair));
    EXPECT_EQ(s.ReadString().Length(), cBitStream::kMaxStringUnits - 1);
}

TEST(BitStream, WriteAfterSetDataNeverExposesMoreThanHeld) {
    cBitStream s;
    for (int i = 0; i < 10; ++i)
        s.WriteInt(i);
    const uint8_t three[] = {1, 2, 3};
    s.SetData(three, sizeof three);
    // Ten ints of 32 bits.
    EXPECT_EQ(s.WritePosition(), 320); // left as it was
    s.WriteByte(4);                    // appended at the end of the bytes
    EXPECT_LE(s.SizeBytes(), 4u);
    EXPECT_EQ(s.ReadInt(), 0x04030201);
}

} // namespace
