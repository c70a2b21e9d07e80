// The one busy bar shown while a project file is saved, with its three stage texts, and the step
// function the serialisers call in their loops (which does nothing while nothing is saved).
#pragma once
#include <string>

#include "util/utProgressBar.h"
#include "util/utWorkingFlag.h"

class BramlexCadDoc;
class CSkinProgress;

class uiFileLoadSaveProgress : public utProgressBar {
public:
    static constexpr unsigned IdsVectorData = 860;
    static constexpr unsigned IdsToolpaths = 861;
    static constexpr unsigned IdsModels = 862;

    // Both arguments are only for the caller's record.
    uiFileLoadSaveProgress(const std::wstring& path, BramlexCadDoc* document);
    ~uiFileLoadSaveProgress() override;
    uiFileLoadSaveProgress(const uiFileLoadSaveProgress&) = delete;
    uiFileLoadSaveProgress& operator=(const uiFileLoadSaveProgress&) = delete;

    bool SetPercent(int percent) override;
    bool Update() override;
    bool IsCancelled() override { return false; }
    bool SetText(const std::wstring&, bool) override { return true; }

    void ShowVectorDataText();
    void ShowToolpathText();
    void ShowModelText();

    static void StepGlobalProgress();
    static void CloseGlobalProgress();
    // The global bar, or null while nothing is being saved.
    static CSkinProgress* GetGlobalProgress();

private:
    void ShowText(const std::wstring& text);

    std::wstring m_vectorText;
    std::wstring m_toolpathText;
    std::wstring m_modelText;
    utWorkingFlag m_working;
};
