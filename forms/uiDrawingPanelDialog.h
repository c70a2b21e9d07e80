// The window base of the drawing forms: a task-panel form whose frame is the styled group box 1986,
// with the control helpers the forms share (numbers in the job's decimals, radio groups, check
// boxes, enabling, picture states). The behaviour lives in the forms' presenters.
#pragma once
#include <map>

#include "util/controls/utTaskPanelDlg.h"

class utXPGroupBox;
class wxTextCtrl;

class uiDrawingPanelDialog : public utTaskPanelDlg {
public:
    static constexpr int GroupBoxId = 1986;

    uiDrawingPanelDialog();
    // The base's initialisation, then the group box: style 2, a light grey caption over a white
    // client and a bold title. False when the base fails.
    bool OnInitDialog() override;
    utXPGroupBox* GetGroupBox() const;

    // Picture states: 1 shows the picture as it is, 0 dimmed.
    void SetImageIndex(int pictureId, int index);

protected:
    wxTextCtrl* GetEdit(int id) const;
    double GetDouble(int id) const;
    void SetDouble(int id, double value, bool metric);
    // Radio groups number their controls from first; -1 when none is set.
    int GetRadio(int first, int count) const;
    void SetRadio(int first, int count, int value);
    bool GetCheck(int id) const;
    void SetCheck(int id, bool on);
    void EnableControl(int id, bool enable);
    void SetControlText(int id, const wxString& text);

private:
    std::map<int, wxBitmap> m_pictures;  // the pictures as loaded, for SetImageIndex
};
