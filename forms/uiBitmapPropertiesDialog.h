// The modal bitmap properties dialog (layout 542): how strongly the picture is faded on screen,
// as a percentage on a slider. The fade level itself runs from 0 to 230.
#pragma once
#include <wx/dialog.h>

class utTaskPanelDlg;
class utNiceSlider;
class vcCadBitmap;
class vcViewHost;

class uiBitmapPropertiesDialog : public wxDialog {
public:
    enum : int { IdSlider = 1720, IdPercent = 1722, IdOK = 1 };
    static constexpr int TemplateId = 542;
    static constexpr int FullFade = 230;

    // Both truncate: a fade of 115 is 50 %, 100 % is 230 and 1 % is 2.
    static int PercentOfFade(int fade);
    static int FadeOfPercent(int percent);

    // Clears the job's selection (so the picture shows as it is) and opens the slider at the
    // bitmap's fade.
    uiBitmapPropertiesDialog(wxWindow* parent, vcViewHost& job, vcCadBitmap& bitmap);
    bool IsReady() const { return m_body != nullptr; }
    wxWindow* Control(int id) const;
    // The slider moved to position: the text and the bitmap's fade follow, the view is redrawn.
    void OnSliderMoved(int position);

    // Runs it modally over the main window.
    static void Run(vcViewHost& job, vcCadBitmap& bitmap);

private:
    void End(int code);

    vcViewHost& m_job;
    vcCadBitmap& m_bitmap;
    utTaskPanelDlg* m_body = nullptr;
    utNiceSlider* m_slider = nullptr;
};
