// A job open in a real document with a recording shell on both the document's and the forms' side,
// for driving the forms' presenters without windows.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "document/uiFormShell.h"
#include "geometry/vdContour.h"
#include "util/tests/utTestStrings.h"

class RecordingFormShell : public uiFormShell, public BramlexDocShell {
public:
    void CloseFormAndFocusView(bool fullHeight) override { closes.push_back(fullHeight); }
    void CloseForm(utTaskPanelDlg*) override { ++frameCloses; }
    void OpenForm(int id, BramlexCadDoc*) override { opened.push_back(id); }
    void RemoveSheetForm(bool startup) override { removed.push_back(startup); }
    void SwitchPanes(bool startup) override { switches.push_back(startup); }
    void CreateToolBars() override { ++toolbars; }
    void PostCommand(int id) override { posted.push_back(id); }
    void UpdateSelectionStatus() override { ++statusUpdates; }
    void FocusView() override { ++focus; }
    void SetStartupPlainBackground(bool on) override { plain.push_back(on); }
    void ShowStatusText(const std::wstring& text) override { statusTexts.push_back(text); }

    std::vector<bool> closes, removed, switches, plain;
    std::vector<std::wstring> statusTexts;
    std::vector<int> posted, opened;
    int toolbars = 0, statusUpdates = 0, focus = 0, frameCloses = 0;
};

// A new job. With bundleStrings the texts come from the installed language bundle, else from a
// small table of the document's own.
class FormDocTest : public ::testing::Test {
protected:
    explicit FormDocTest(bool bundleStrings = false)
    {
        if (!bundleStrings)
            strings = std::make_unique<utScopedStrings>(std::map<unsigned, std::wstring>{{318, L"Layer 1"}, {635, L"Untitled"}});
        BramlexCadDoc::SetShell(&shell);
        uiSetFormShell(&shell);
        doc = std::make_unique<BramlexCadDoc>();
        doc->SetView(&view);
        doc->OnNewDocument();
        GetJobMaterialBlock().SetMetric(true);
        shell.posted.clear();
    }
    ~FormDocTest() override
    {
        doc.reset();
        uiSetFormShell(nullptr);
        BramlexCadDoc::SetShell(nullptr);
    }
    vcCadLayer& Layer() { return *doc->GetLayers().GetActiveLayer(); }
    // Takes ownership of the object, adds it to the active layer and selects it when asked.
    template <typename T>
    T* Add(T* object, bool select)
    {
        Layer().AddObject(object, true);
        if (select)
            doc->GetSelectionList().Add(object, true, false);
        return object;
    }
    int Undos() { return doc->GetUndoManager().GetUndoCount(); }

    std::unique_ptr<utScopedStrings> strings;
    RecordingFormShell shell;
    vcCadView view;
    std::unique_ptr<BramlexCadDoc> doc;
};
