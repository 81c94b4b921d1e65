#include "engine/io/ImageDecode.h"

#include "engine/base/Log.h"

void ImageWarning(const char16_t* sender, const char16_t* format, const FormatArg& a1, const FormatArg& a2) {
    Log(eLogColor::Warning, sender, format, a1, a2);
}
