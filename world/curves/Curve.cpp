#include "world/curves/Curve.h"

#include "engine/core/Log.h"

void LogCurveRefusal(const char16_t* sender, const char16_t* what, int value) {
    Log(u"^5", sender, u"Refused %s %i", what, value);
}
