/*
 * Keeps one progress bar, g_bar, for the job file being loaded or saved, and lets code without
 * access to the object step it through static functions. The constructor makes the bar and
 * installs StepGlobalProgress as the file step; CloseGlobalProgress, also run by the destructor,
 * undoes both. Without a bar the calls do nothing and report no cancel.
 */
#include "util/controls/uiFileLoadSaveProgress.h"

#include "util/controls/CSkinProgress.h"
#include "util/utFileProgress.h"
#include "util/utStringTable.h"

namespace {
CSkinProgress* g_bar = nullptr;
unsigned char g_saving = 0;
}  // namespace

uiFileLoadSaveProgress::uiFileLoadSaveProgress(const std::wstring&, BramlexCadDoc*, bool reading)
    : m_vectorText(utGetString(IdsVectorData)),
      m_toolpathText(utGetString(IdsToolpaths)),
      m_modelText(utGetString(IdsModels)),
      m_reading(reading),
      m_working(&g_saving, nullptr)
{
    delete g_bar;
    // A save keeps this text; a load replaces it from the string table, or with the fixed words
    // below when the table has none.
    std::wstring text = L"Saving File";
    if (reading && !utLoadString(IdsOpening, text))
        text = L"Opening job";
    g_bar = new CSkinProgress(text, true, true, 2000);
    g_bar->SetRange(0, 100, 1, false, true);
    g_bar->SetStart(0, true);
    utSetFileProgressStep(&StepGlobalProgress);
    // Shown before the first stream is touched.
    g_bar->PumpMessages();
}

uiFileLoadSaveProgress::~uiFileLoadSaveProgress()
{
    CloseGlobalProgress();
}

bool uiFileLoadSaveProgress::SetPercent(int percent)
{
    if (g_bar)
        g_bar->SetPercent(percent);
    return true;
}

bool uiFileLoadSaveProgress::Update()
{
    if (g_bar) {
        g_bar->Animate(true);
        g_bar->PumpIfDue();
    }
    return !IsGlobalCancelled();
}

bool uiFileLoadSaveProgress::TakeCancel()
{
    if (g_bar) {
        // Handles waiting events first, so that a press already made still counts in the answer
        // below.
        g_bar->PumpMessages();
        // The last look: from here the work goes on to its end, and a Cancel left on the bar
        // would take a click that stops nothing.
        g_bar->DropCancel();
    }
    return IsGlobalCancelled();
}

void uiFileLoadSaveProgress::ShowText(const std::wstring& text)
{
    // Only a save names its parts; while reading, the bar keeps its opening text.
    if (!g_bar || m_reading)
        return;
    g_bar->SetText(text, true);
    g_bar->PumpMessages();
}

void uiFileLoadSaveProgress::ShowVectorDataText() { ShowText(m_vectorText); }
void uiFileLoadSaveProgress::ShowToolpathText() { ShowText(m_toolpathText); }
void uiFileLoadSaveProgress::ShowModelText() { ShowText(m_modelText); }

void uiFileLoadSaveProgress::StepGlobalProgress()
{
    if (!g_bar)
        return;
    g_bar->Animate(true);
    g_bar->PumpIfDue();
    // An exception, where Update returns false, so that a cancel leaves nested reading or writing
    // code without each level passing it on.
    if (g_bar->IsCancelled())
        throw uiFileLoadSaveCancelled();
}

bool uiFileLoadSaveProgress::IsGlobalCancelled()
{
    return g_bar && g_bar->IsCancelled();
}

void uiFileLoadSaveProgress::CloseGlobalProgress()
{
    utSetFileProgressStep(nullptr);
    delete g_bar;
    g_bar = nullptr;
}

CSkinProgress* uiFileLoadSaveProgress::GetGlobalProgress()
{
    return g_bar;
}
