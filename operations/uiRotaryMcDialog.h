// The rotary output dialog without its window: the diameter of the cylinder the job is wrapped on
// and whether Z zero lies on its surface or on its axis, with the angle the material's length
// covers on that diameter. The program shows it through a replaceable runner, so tests answer it
// as a user would.
#pragma once
#include <functional>
#include <string>

class wxWindow;

class uiRotaryMcDialog {
public:
    static constexpr int TemplateId = 494;
    static constexpr int IdOK = 1, IdCancel = 2;
    enum Control {
        IdTitle = 1580, IdDiameter = 1087, IdUnit = 1581, IdAngle = 1587, IdZOnSurface = 1585, IdZOnAxis = 1586,
        IdPictureX = 497, IdPictureY = 498
    };
    static constexpr unsigned IdsTitleX = 524, IdsTitleY = 525, IdsAngle = 526;

    uiRotaryMcDialog(bool wrapX, double diameter, double length, bool zOnSurface, bool metric);

    bool IsWrapX() const { return m_wrapX; }
    double GetDiameter() const { return m_diameter; }
    double GetLength() const { return m_length; }
    bool IsZOnSurface() const { return m_zOnSurface; }
    bool IsMetric() const { return m_metric; }

    // What the window shows at opening.
    std::wstring GetTitle() const;
    std::wstring GetUnitLabel() const;
    std::wstring GetDiameterText() const;
    // Picture index of 497 and 498: 1 shows the picture of the wrapped axis, 0 the other dimmed.
    int GetPictureIndex(int pictureId) const;

    // The diameter typed (as typed: no correction); the update follows.
    void OnDiameterTyped(const std::wstring& text);
    void SetZOnSurface(bool on) { m_zOnSurface = on; }
    // OK is allowed only for a diameter above 0; the angle text is then string 526 with the
    // angle, else empty.
    bool IsOkEnabled() const { return m_diameter > 0.0; }
    std::wstring GetAngleText() const;
    // The angle in degrees that the material length covers on the cylinder.
    double GetAngle() const;

private:
    bool m_wrapX;
    double m_diameter;
    double m_length;
    bool m_zOnSurface;
    bool m_metric;
};

// Shows the dialog modally and answers uiRotaryMcDialog::IdOK or IdCancel; the dialog holds the
// user's values after OK.
using uiRotaryDialogRunner = std::function<int(uiRotaryMcDialog& dialog)>;
int uiRunRotaryMcDialog(uiRotaryMcDialog& dialog);
// Installs runner (empty: the real window again) and answers the one it replaces.
uiRotaryDialogRunner uiSetRotaryDialogRunner(uiRotaryDialogRunner runner);
// The real window's runner (uiRotaryMcDialogWindow.cpp).
int uiShowRotaryMcDialogWindow(uiRotaryMcDialog& dialog);
