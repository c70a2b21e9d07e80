#include "util/utColourSize.h"

#include <algorithm>
#include <cmath>

namespace {
// Truncated towards zero, kept inside what a 64-bit product can hold.
int64_t ScaleChannel(uint32_t channel, double factor)
{
    double v = std::trunc(channel * factor);
    if (!(v >= 0.0))  // negative factor or NaN: black
        return 0;
    return static_cast<int64_t>(std::min(v, 1e15));
}
}  // namespace

uint32_t utScaleColour(uint32_t colour, double factor, bool rescale)
{
    int64_t ch[3] = {ScaleChannel(utGetR(colour), factor), ScaleChannel(utGetG(colour), factor),
                     ScaleChannel(utGetB(colour), factor)};
    const int64_t largest = std::max({ch[0], ch[1], ch[2]});
    if (rescale && largest > 255) {
        // In integers, so that the largest channel lands on 255 exactly.
        for (int64_t& c : ch)
            c = c * 255 / largest;
    } else {
        for (int64_t& c : ch)
            c = std::min<int64_t>(c, 255);
    }
    return utRGB(static_cast<uint32_t>(ch[0]), static_cast<uint32_t>(ch[1]), static_cast<uint32_t>(ch[2]));
}

utSize utFitSizeInBox(int boxWidth, int boxHeight, int srcWidth, int srcHeight)
{
    if (boxWidth <= 0 || boxHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return {0, 0};
    const double r = static_cast<double>(srcWidth) / srcHeight;
    if (static_cast<double>(boxWidth) / srcWidth < static_cast<double>(boxHeight) / srcHeight)
        return {boxWidth, static_cast<int>(boxWidth / r)};
    return {static_cast<int>(r * boxHeight), boxHeight};
}
