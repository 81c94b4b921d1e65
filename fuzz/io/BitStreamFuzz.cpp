// Every read of cBitStream on arbitrary bytes, in an order chosen by the bytes themselves.
#include "engine/io/BitStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cBitStream s;
    s.SetData(data, size);
    uint8_t buf[64];
    // the driver reads from a second stream over the same bytes so every byte steers a read
    cBitStream ops;
    ops.SetData(data, size);
    for (int step = 0; step < 4096 && ops.ReadPosition() < ops.SizeBits(); ++step) {
        switch (ops.ReadByte() % 5) {
            case 0:
                (void)s.ReadByte();
                break;
            case 1:
                (void)s.ReadInt();
                break;
            case 2:
                (void)s.ReadString();
                break;
            case 3:
                s.ReadBytes(buf, ops.ReadByte() % sizeof buf);
                break;
            default: {
                cBitStream copy;
                copy.SetData(s.Data(), s.SizeBytes());
                copy.WriteString(s.ReadString());
                if (copy.SizeBytes() < s.SizeBytes())
                    __builtin_trap();
                break;
            }
        }
        if (s.ReadPosition() > s.SizeBits() || s.ReadPosition() % 8 != 0)
            __builtin_trap();
    }
    return 0;
}
