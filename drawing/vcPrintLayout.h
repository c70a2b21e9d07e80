// The arithmetic of printing the drawing: the page picture is rendered at half the printer's
// resolution and drawn doubled on paper (a full-resolution picture of a page would take hundreds of
// megabytes); a print preview renders it at screen resolution and draws it as it is.
#pragma once

struct vcPrintPlan {
    // The picture rendered for the page, in pixels; 0 x 0 when the page is too small to hold one.
    int pictureWidth = 0;
    int pictureHeight = 0;
    // Device pixels of the page per picture pixel.
    int divisor = 2;
};

// The plan for a page of pageWidth x pageHeight device pixels (screen pixels in a preview).
vcPrintPlan vcPlanPrintPage(int pageWidth, int pageHeight, bool preview);

// Where a picture of pictureWidth x pictureHeight drawn divisor times its size lies centred on the
// page; 0 along a side where it is not narrower than the page.
void vcCentrePicture(int pageWidth, int pageHeight, int divisor, int pictureWidth, int pictureHeight, int& offsetX,
                     int& offsetY);
