// The one busy bar shown while a project file is saved or read, with its three stage texts and a
// Cancel button, and the step function the serialisers call in their loops (which does nothing
// while no file is saved or read). Once Cancel is pressed a step throws uiFileLoadSaveCancelled,
// which ends the serialiser like a failed write or read; the caller then drops what it made.
#pragma once
#include <stdexcept>
#include <string>

#include "util/utProgressBar.h"
#include "util/utWorkingFlag.h"

class BramlexCadDoc;
class CSkinProgress;

struct uiFileLoadSaveCancelled : std::runtime_error {
    uiFileLoadSaveCancelled() : std::runtime_error("cancelled") {}
};

class uiFileLoadSaveProgress : public utProgressBar {
public:
    static constexpr unsigned IdsVectorData = 860;
    static constexpr unsigned IdsToolpaths = 861;
    static constexpr unsigned IdsModels = 862;
    static constexpr unsigned IdsOpening = 867;

    // Path and document are only for the caller's record. Reading shows "Opening job" and no
    // saving stages.
    uiFileLoadSaveProgress(const std::wstring& path, BramlexCadDoc* document, bool reading = false);
    ~uiFileLoadSaveProgress() override;
    uiFileLoadSaveProgress(const uiFileLoadSaveProgress&) = delete;
    uiFileLoadSaveProgress& operator=(const uiFileLoadSaveProgress&) = delete;

    bool SetPercent(int percent) override;
    // As StepGlobalProgress, answering false once cancelled instead of throwing.
    bool Update() override;
    bool IsCancelled() override { return IsGlobalCancelled(); }
    // Whether Cancel was pressed, once the window has taken the input waiting for it: a press made
    // while a stream was written without steps is still queued when the writing ends. The last
    // look: the Cancel leaves the bar, which shows the rest of the work without it.
    bool TakeCancel();
    bool SetText(const std::wstring&, bool) override { return true; }

    void ShowVectorDataText();
    void ShowToolpathText();
    void ShowModelText();

    // Moves the bar on and lets the window catch up now and then; throws uiFileLoadSaveCancelled
    // once Cancel was pressed.
    static void StepGlobalProgress();
    static void CloseGlobalProgress();
    // Whether Cancel was pressed on the global bar (false while there is none).
    static bool IsGlobalCancelled();
    // The global bar, or null while nothing is being saved.
    static CSkinProgress* GetGlobalProgress();

private:
    void ShowText(const std::wstring& text);

    std::wstring m_vectorText;
    std::wstring m_toolpathText;
    std::wstring m_modelText;
    bool m_reading;
    utWorkingFlag m_working;
};
