// The start-up toolbox's theme: a gradient with the product's picture at the top and another
// at the bottom, and 25-pixel group captions. While the job setup form of a new job is shown
// there, the background is plain and the groups are framed.
#pragma once
#include "app/BramlexTaskPanelPaintManager.h"

class StartupTaskPanelPaintManager : public BramlexTaskPanelPaintManager {
public:
    struct Picture {
        int id = 0;
        int width = 0;
        int height = 0;
    };
    // top: picture at y topY, centred; startup: the start-up panel (false: the new job's form);
    // bottom: picture centred with its bottom on the panel's bottom.
    StartupTaskPanelPaintManager(Picture top, int topY, bool startup, Picture bottom);

    // The program-wide plain-background flag: set at start, cleared by the job setup form while
    // it is open for a new job.
    static void SetPlainBackground(bool on);
    static bool IsPlainBackground();

    void FillPanel(wxDC& dc, BramlexTaskPanel& panel, const wxRect& area) override;
    int CaptionHeight(const BramlexTaskPanelGroup& group) const override;
    bool IsStartup() const { return m_startup; }

private:
    Picture m_topPicture;
    int m_topY;
    bool m_startup;
    Picture m_bottomPicture;
};
