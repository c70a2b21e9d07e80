// The machining time summary without its window: the estimated time of every toolpath in list
// order and the total, with the rapid rate, its units and the scale factor that every estimate
// uses. A change in the form takes effect at once; OK stores the settings and closes the form.
#pragma once
#include <functional>
#include <string>
#include "util/controls/utCommandIds.h"

class mcToolpathManager;

class ToolpathSummaryForm {
public:
    static constexpr int TemplateId = 231;
    static constexpr unsigned CaptionId = 182;
    static constexpr int IconId = 231;
    static constexpr int CommandId = cmd::MachiningTime;
    enum Control { IdRapidRate = 1101, IdRapidUnits = 1039, IdScale = 1100, IdList = 1448, IdTotal = 1106, IdOK = 2 };

    // Sums up the job's toolpaths (the list given). Loads the settings.
    explicit ToolpathSummaryForm(mcToolpathManager& manager, bool styleGroupBox = false);

    // What the controls show (texts of 1101 and 1100 with one decimal, the selection of 1039, the
    // list and the total) and whether OK is enabled.
    struct Values {
        std::wstring rapidRate;
        int rapidUnits = 0;
        std::wstring scale;
        std::wstring list;
        std::wstring total;
        bool okEnabled = true;
    };
    // The settings to the controls, with the summary.
    Values ToControls();
    // The controls to the settings as typed (no correction), then the summary again.
    Values FromControls(const std::wstring& rapidRate, int rapidUnits, const std::wstring& scale);
    // OK: the controls to the settings, the settings stored, the form closed.
    void OnOK(const std::wstring& rapidRate, int rapidUnits, const std::wstring& scale);

    void SetCloser(std::function<void()> closer) { m_closer = std::move(closer); }
    bool StylesGroupBox() const { return m_styleGroupBox; }

private:
    void BuildSummary(Values& values);
    mcToolpathManager& Manager() const { return m_manager; }

    mcToolpathManager& m_manager;
    bool m_styleGroupBox;
    std::function<void()> m_closer;
};
