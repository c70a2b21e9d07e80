// A new millimetre job with a view, a recording shell, an in-memory clipboard and a few helpers to
// put squares on layers: the fixture of the editing, clipboard and tool tests.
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
#include "document/bcdClipboard.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadView.h"
#include "platform/vcKeyState.h"
#include "drawing/vcSnapGrid.h"
#include "drawing/vcSnapManager.h"
#include "geometry/vdContour.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessagePresenter.h"

class EditShell : public BramlexDocShell {
public:
    void UpdateSelectionStatus() override { ++statusUpdates; }
    void PostCommand(int id) override { posted.push_back(id); }
    bool HasDrawingForm() override { return formShown; }
    // Only counts: formShown stays as the test set it, so HasDrawingForm gives the same answer
    // afterwards.
    void CloseFormAndFocusView() override { ++formCloses; }
    bool IsJobSetupOpen() override { return jobSetupOpen; }
    void PrepareToolpathPane() override { ++toolpathPanes; }
    int statusUpdates = 0;
    int toolpathPanes = 0;
    std::vector<int> posted;
    bool formShown = false;
    int formCloses = 0;
    bool jobSetupOpen = false;
};

class EditView : public vcCadView {
public:
    void Invalidate(bool) override { ++invalidations; }
    void CaptureMouse() override { captured = true; }
    // Counts every release, even one without a capture, while captured tells only the present
    // state.
    void ReleaseMouse() override
    {
        captured = false;
        ++releases;
    }
    int invalidations = 0;
    int releases = 0;
    bool captured = false;
};

// Holds the given keys down until the next Hold or the end of the test.
class EditKeys {
public:
    EditKeys() { Hold({}); }
    ~EditKeys() { vcSetKeyStateSource({}); }
    void Hold(std::vector<int> keys)
    {
        // The source outlives this call, so it holds its own copy of the list. Each Hold replaces
        // the whole set: holding one key and then another leaves only the second down.
        vcSetKeyStateSource([keys](int key) {
            for (int k : keys)
                if (k == key)
                    return true;
            return false;
        });
    }
};

inline vdContour* EditSquare(double x, double y, double w = 1.0, double h = -1.0)
{
    // A negative height stands for "same as the width": w 2 alone gives 2 x 2, while w 2 and h 1
    // give 2 x 1.
    if (h < 0)
        h = w;
    auto* c = new vdContour(0.001);
    c->AddLine(gePoint2(x, y), gePoint2(x + w, y));
    c->LineTo(gePoint2(x + w, y + h));
    c->LineTo(gePoint2(x, y + h));
    // Back to the exact starting point, which closes the outline; without it there would be three
    // sides and a gap.
    c->LineTo(gePoint2(x, y));
    return c;
}

class EditFixture : public ::testing::Test {
protected:
    EditFixture()
        : strings(std::map<unsigned, std::wstring>{
              {293, L"Create Vectors"}, {301, L"Transform"}, {302, L"Nudge"}, {303, L"Move"}, {304, L"Rotate"},
              {305, L"Scale"}, {306, L"Group"}, {307, L"Ungroup"}, {308, L"Ungroup All Levels"}, {314, L"Undo"},
              {315, L"Redo"}, {316, L"Undo %ls"}, {317, L"Redo %ls"}, {318, L"Layer 1"}, {321, L"Copy failed"},
              {322, L"Paste"}, {323, L"Clipboard busy"}, {324, L"Cut"}, {326, L"Delete"}, {329, L"Draw Rectangle"},
              {343, L"Draw Ellipse"}, {344, L"Draw Circle"}, {345, L"Delete"}, {360, L"Draw Polyline"},
              {425, L"Cannot rotate"}, {426, L"Bitmaps"}, {540, L"Components"}, {568, L"Previews"},
              {635, L"Untitled"}, {102, L"No vectors"}, {109, L"Weld needs two"}, {110, L"Weld empty"},
              {223, L"No open vectors"}, {310, L"Weld"}, {319, L"Move"}, {346, L"%d without tabs"},
              {361, L"Convert to Curves"}, {362, L"Convert text for tabs?"}, {371, L"Join Vectors"},
              {372, L"Close Vector"}, {374, L"No text"}, {383, L"Convert text to weld?"},
              {484, L"Split Text into Lines"}, {4004, L"No duplicates"}})
    {
        BramlexCadDoc::SetShell(&shell);
        previousClipboard = bcdSetClipboard(&clipboard);
        // Snapping state is global; resetting it keeps one test's settings from shifting the
        // points of the next.
        GetSnapManager() = vcSnapManager();
        vcSnapGrid::SetSnapEnabled(false);
        GetJobMaterialBlock().SetMetric(true);
        doc = std::make_unique<BramlexCadDoc>();
        view.SetClientSize(400, 300);
        doc->SetView(&view);
        doc->OnNewDocument();
        // Set again after OnNewDocument, so the test starts in millimetres whatever units the new
        // job chose.
        GetJobMaterialBlock().SetMetric(true);
        // Drops commands posted during setup. The other counters are not reset, so a test should
        // compare them with a value read beforehand.
        shell.posted.clear();
    }
    ~EditFixture() override
    {
        // The document goes first, while the shell, view and clipboard it was given still exist.
        doc.reset();
        bcdSetClipboard(previousClipboard);
        BramlexCadDoc::SetShell(nullptr);
    }
    // The contour goes into a new object and the object onto the layer, or the active layer when
    // none is given. The returned pointer is for looking at, not for deleting.
    vcCadContour* Add(vdContour* contour, bool select, vcCadLayer* layer = nullptr)
    {
        auto* object = new vcCadContour(contour);
        (layer ? layer : doc->GetLayers().GetActiveLayer())->AddObject(object, true);
        if (select)
            doc->GetSelectionList().Add(object, true, false);
        return object;
    }
    vcCadLayer* Active() { return doc->GetLayers().GetActiveLayer(); }
    std::wstring UndoText()
    {
        std::wstring text;
        doc->GetUndoManager().GetUndoDescription(text);
        return text;
    }
    int UserObjectCount()
    {
        int n = 0;
        for (auto* layer : doc->GetLayers().GetLayers())
            if (!layer->IsSystemLayer())
                n += layer->GetObjectCount();
        return n;
    }

    // Declared first and so destroyed last: the strings outlast the other members.
    utScopedStrings strings;
    utScopedMessageResponder boxes;
    EditShell shell;
    EditView view;
    bcdMemoryClipboard clipboard;
    bcdClipboard* previousClipboard = nullptr;
    EditKeys keys;
    std::unique_ptr<BramlexCadDoc> doc;
};
