// player.dat and counter.dat bytes (cut, grown, random) through the profile readers: no crash,
// no read past the end, a fault named exactly when the stream is not one sound record, a name
// never longer than the profile windows take and a counter never below 0, and whatever was read
// writes back as a record of its exact size that reads back the same, and sound.
#include "app/Middle.h"
#include "game/Player.h"

#include "engine/io/BitStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool SameRecord(const cPlayer& a, const cPlayer& b) {
    return a.displayName == b.displayName && a.introPending == b.introPending && a.hints == b.hints &&
           a.bank == b.bank && a.lifetimeLevelMoney == b.lifetimeLevelMoney &&
           std::memcmp(a.lifetimeCounters, b.lifetimeCounters, sizeof a.lifetimeCounters) == 0 &&
           std::memcmp(a.achievements, b.achievements, sizeof a.achievements) == 0 &&
           a.lifetimeBankIncome == b.lifetimeBankIncome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cBitStream in;
    in.SetData(data, size);
    cPlayer read(cString(u"fuzz"));
    cString fault;
    const bool exact = read.ReadRecord(in, &fault);
    if (in.ReadPosition() > in.SizeBits() || (exact && size != cPlayer::RecordSize(read.displayName)) ||
        exact != fault.IsEmpty() || read.displayName.Length() > cPlayerBase::kMaxNameLength)
        __builtin_trap();
    cBitStream out;
    read.WriteRecord(out);
    if (out.SizeBytes() != cPlayer::RecordSize(read.displayName))
        __builtin_trap();
    cPlayer again(cString(u"fuzz"));
    out.SetData(out.Data(), out.SizeBytes());
    if (!again.ReadRecord(out) || !SameRecord(read, again))
        __builtin_trap();

    cBitStream counterIn;
    counterIn.SetData(data, size);
    int32_t counter = 0;
    cString name;
    const bool sound = cMiddle::ReadCounter(counterIn, counter, name, &fault);
    if (sound != fault.IsEmpty() || counter < 0 || name.Length() > cPlayerBase::kMaxNameLength)
        __builtin_trap();
    cBitStream counterOut;
    cMiddle::WriteCounter(counterOut, counter, name);
    counterOut.SetData(counterOut.Data(), counterOut.SizeBytes());
    int32_t counter2 = 0;
    cString name2;
    if (!cMiddle::ReadCounter(counterOut, counter2, name2) || counter2 != counter || !(name2 == name))
        __builtin_trap();
    return 0;
}
