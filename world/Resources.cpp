/*
 * Computes missing resource amounts and writes amounts as text with icons. FormatResources colours
 * by the sign of a count, so the negative amounts from GetShortfall come out red, while FormatCost
 * colours by comparing cost with stock. Both leave out zero elements and drop the sign.
 */
#include "world/Resources.h"

#include "engine/base/Format.h"

namespace {

constexpr char16_t kIcons[ResourceVector::Count] = {u'\u00BD', u'\u00BC', u'\u00BE', u'\u2030'};
constexpr const char16_t* kRed = u"^FF0000FF";

// The count without its sign. The magnitude of INT32_MIN does not fit 32 bits, so it is spelled.
cString Magnitude(int32_t count) {
    if (count == INT32_MIN) {
        return cString(u"2147483648");
    }
    return IntToString(count < 0 ? -count : count);
}

// One coloured piece: the magnitude (red when asked) and the icon in white.
void AppendColoured(cString& out, int32_t count, int i, bool red) {
    // Count -5 of element 0 in red gives "^FF0000FF5^^^FFFFFFFF½^^"; without red only the first
    // colour code is absent.
    FormatAppend(out, u"%s%s^^^FFFFFFFF%c^^", red ? kRed : u"", Magnitude(count), kIcons[i]);
}

} // namespace

char16_t ResourceIcon(int i) {
    return i >= 0 && i < ResourceVector::Count ? kIcons[i] : u'\0';
}

void GetShortfall(ResourceVector& out, const ResourceVector& need, const ResourceVector& have) {
    for (int i = 0; i < ResourceVector::Count; ++i) {
        // The difference is taken in 64 bits because it can leave the 32-bit range, and is then
        // clamped to INT32_MIN. Have 30 and need 50 gives -20; have 50 and need 30 gives 0.
        const int64_t d = static_cast<int64_t>(have[i]) - need[i];
        out[i] = d <= 0 ? static_cast<int32_t>(d < INT32_MIN ? INT32_MIN : d) : 0;
    }
}

void FormatResources(cString& out, const ResourceVector& v, bool coloured) {
    out.Clear();
    for (int i = 0; i < ResourceVector::Count; ++i) {
        const int32_t c = v[i];
        if (c == 0) {
            continue;
        }
        if (coloured) {
            AppendColoured(out, c, i, c < 0);
        } else {
            FormatAppend(out, u"%s%c", Magnitude(c), kIcons[i]);
        }
    }
}

void FormatCost(cString& out, const ResourceVector& cost, const ResourceVector& stock) {
    out.Clear();
    for (int i = 0; i < ResourceVector::Count; ++i) {
        if (cost[i] != 0) {
            // A stock equal to the cost covers it and stays uncoloured.
            AppendColoured(out, cost[i], i, stock[i] < cost[i]);
        }
    }
}
