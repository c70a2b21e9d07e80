#include "util/controls/uiFileLoadSaveProgress.h"

#include "util/controls/CSkinProgress.h"
#include "util/utStringTable.h"

namespace {
CSkinProgress* g_bar = nullptr;
unsigned char g_saving = 0;
}  // namespace

uiFileLoadSaveProgress::uiFileLoadSaveProgress(const std::wstring&, BramlexCadDoc*)
    : m_vectorText(utGetString(IdsVectorData)),
      m_toolpathText(utGetString(IdsToolpaths)),
      m_modelText(utGetString(IdsModels)),
      m_working(&g_saving, nullptr)
{
    delete g_bar;
    g_bar = new CSkinProgress(L"Saving File", false, true, 2000);
    g_bar->SetRange(0, 100, 1, false, true);
    g_bar->SetStart(0, true);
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
    StepGlobalProgress();
    return true;
}

void uiFileLoadSaveProgress::ShowText(const std::wstring& text)
{
    if (!g_bar)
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
}

void uiFileLoadSaveProgress::CloseGlobalProgress()
{
    delete g_bar;
    g_bar = nullptr;
}

CSkinProgress* uiFileLoadSaveProgress::GetGlobalProgress()
{
    return g_bar;
}
