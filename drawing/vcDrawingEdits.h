// The edits of the selection that the select tool's menu and keys and the text tools start; each
// is one undo step of the document's (see BramlexCadDoc).
#pragma once
#include <cstdint>
#include <vector>

class gePoint2;
class vcCadView;

class vcDrawingEdits {
public:
    virtual ~vcDrawingEdits() = default;
    virtual void OnEditDelete() = 0;
    virtual bool Group(vcCadView* view) = 0;
    virtual bool Ungroup(vcCadView* view, bool allLevels, bool useOwnLayers) = 0;
    virtual bool ConvertTextToCurves(vcCadView* view) = 0;
    virtual bool ConvertSelectionToCurves() = 0;
    virtual bool SplitTextIntoLines(vcCadView* view) = 0;
    virtual bool SelectionHasText(bool all, bool* multiLine) const = 0;
    virtual bool JoinOpenVectors(int joinMode) = 0;
    virtual bool CloseOpenVector(int joinMode) = 0;
    virtual bool CreateCrossSection(const gePoint2& start, const gePoint2& end) = 0;
    virtual bool CopySelectionToBlock(std::vector<uint8_t>& block) = 0;
    virtual bool PasteBlock(const std::vector<uint8_t>& block, bool useOwnLayers, bool showHiddenActiveLayer) = 0;
};
