// The program's splash window: its picture comes from the product option library (271, or 263
// while the PostScript base fonts are prepared). It sets the splash-up flag while it exists.
#pragma once
#include "util/controls/utSplashScreen.h"

class CMySplashWnd : public utCSplashWnd {
public:
    explicit CMySplashWnd(unsigned pictureId);
    ~CMySplashWnd() override;

    bool LoadBitmap() override;
};

// True while a splash window exists (the main frame holds its repaint meanwhile).
bool IsSplashUp();
