#include "engine/io/ImageDecode.h"

#include "engine/core/Log.h"

void ImageWarning(const char16_t* sender, const char16_t* format, const FormatArg& a1, const FormatArg& a2) {
    Log(u"^5", sender, format, a1, a2);
}
