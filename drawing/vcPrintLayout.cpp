/*
 * Integer sizing and centring of the page picture, with no state kept.
 */
#include "drawing/vcPrintLayout.h"

vcPrintPlan vcPlanPrintPage(int pageWidth, int pageHeight, bool preview)
{
    vcPrintPlan plan;
    plan.divisor = preview ? 1 : 2;
    if (pageWidth > 0 && pageHeight > 0) {
        // A page 4961 wide printed gives 2480; the odd pixel is dropped.
        plan.pictureWidth = pageWidth / plan.divisor;
        plan.pictureHeight = pageHeight / plan.divisor;
    }
    return plan;
}

void vcCentrePicture(int pageWidth, int pageHeight, int divisor, int pictureWidth, int pictureHeight, int& offsetX,
                     int& offsetY)
{
    // Page 101, picture 40, divisor 2: (101 - 80) / 2 = 10.
    offsetX = pictureWidth * divisor < pageWidth ? (pageWidth - divisor * pictureWidth) / 2 : 0;
    offsetY = pictureHeight * divisor < pageHeight ? (pageHeight - divisor * pictureHeight) / 2 : 0;
}
