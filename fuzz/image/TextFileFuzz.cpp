// Text-file bytes through cDataManager::ReadTextFile from a loose file.

#include "engine/io/DataManager.h"
#include "fuzz/support/FuzzFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const cPath path = fuzz::WriteInput("in.txt", data, size);
    cString text;
    const int result = cDataManager::ReadTextFile(path, &text);
    // The text is never longer than the units after the byte-order character.
    if (result == 0 && static_cast<size_t>(text.Length()) > (size - 2 + 1) / 2) {
        std::abort();
    }
    if (result != 0 && result != 3) {
        std::abort();
    }
    return 0;
}
