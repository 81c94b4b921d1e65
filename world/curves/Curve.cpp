/*
 * Logs refused curve operations, keeping the log header out of the templates.
 */
#include "world/curves/Curve.h"

#include "engine/base/Log.h"

void LogCurveRefusal(const char16_t* sender, const char16_t* what, int value) {
    Log(eLogColor::Warning, sender, u"Refused %s %i", what, value);
}
