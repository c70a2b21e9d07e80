// A small job for the drawing's tests, standing in for the document: its layers and selection,
// the job's tools but the text edit tool (the select tool current), guide lines and a snap grid,
// and the undo states kept in the order added (the view link, the painting and the material's
// bounds are the host's own). The edits of the
// selection that the document makes are refused here; a test that needs them drives the document.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "drawing/umUndoRedoState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadToolList.h"
#include "drawing/vcCadView.h"
#include "drawing/vcDrawingHost.h"
#include "drawing/vcDrawingTools.h"
#include "drawing/vcGuideLineManager.h"
#include "drawing/vcSelectTool.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcSnapGrid.h"

class TestDrawingHost : public vcDrawingHost {
public:
    TestDrawingHost()
    {
        vcAddDrawingTools(m_tools, this, nullptr);
        SetActive(this);
    }
    ~TestDrawingHost() override
    {
        m_closing = true;
        SetView(nullptr);
        m_selection.Clear();
        m_layers.DeleteAllLayers();
        ClearActive(this);
    }
    TestDrawingHost(const TestDrawingHost&) = delete;
    TestDrawingHost& operator=(const TestDrawingHost&) = delete;

    // The undo states recorded, oldest first; the redraws asked for.
    std::vector<std::unique_ptr<umUndoRedoState>> undoStates;
    int redraws = 0;

    // The job.
    const std::wstring& GetTitle() const override { return m_title; }
    bool IsClosing() const override { return m_closing; }
    BramlexModelManager* GetModelManager() const override { return nullptr; }
    vcModelManagerLink* GetModelManagerLink() const override { return nullptr; }

    // The drawing and its view.
    vcCadLayerManager& GetLayers() override { return m_layers; }
    vcSelectionList& GetSelectionList() override { return m_selection; }
    void RedrawView(bool erase = true) override
    {
        ++redraws;
        if (vcCadView* view = GetView())
            view->Invalidate(erase);
    }
    void Redraw3dViews() override {}

    bool AddUndoState(std::unique_ptr<umUndoRedoState> state) override
    {
        if (!state)
            return false;
        undoStates.push_back(std::move(state));
        return true;
    }
    using vcDrawingHost::AddUndoState;

    vcCadToolList& GetToolList() override { return m_tools; }
    const vcCadToolList& GetToolList() const override { return m_tools; }
    vcGuideLineManager* GetGuideLineManager() const override { return m_guides.get(); }
    vcSnapGrid* GetSnapGrid() const override { return m_snapGrid.get(); }

    // The document's edits of the selection: refused.
    void OnEditDelete() override {}
    bool Group(vcCadView*) override { return false; }
    bool Ungroup(vcCadView*, bool, bool) override { return false; }
    bool ConvertTextToCurves(vcCadView*) override { return false; }
    bool ConvertSelectionToCurves() override { return false; }
    bool SplitTextIntoLines(vcCadView*) override { return false; }
    bool SelectionHasText(bool, bool*) const override { return false; }
    bool JoinOpenVectors(int) override { return false; }
    bool CloseOpenVector(int) override { return false; }
    bool CreateCrossSection(const gePoint2&, const gePoint2&) override { return false; }
    bool CopySelectionToBlock(std::vector<uint8_t>&) override { return false; }
    bool PasteBlock(const std::vector<uint8_t>&, bool, bool) override { return false; }
    bool EditToolpathOfPreview(const UUID&) override { return false; }

private:
    std::wstring m_title = L"Test";
    bool m_closing = false;
    vcCadLayerManager m_layers;
    vcSelectionList m_selection;
    vcCadToolList m_tools;
    std::unique_ptr<vcGuideLineManager> m_guides = std::make_unique<vcGuideLineManager>();
    std::unique_ptr<vcSnapGrid> m_snapGrid = std::make_unique<vcSnapGrid>();
};
