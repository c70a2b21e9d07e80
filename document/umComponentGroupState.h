// The grouping of components: made before the members' pictures go, it keeps them (first memory
// file) and the order of the tree's top level. Undo dissolves the group (keeping its picture in the
// second file) and brings the members' pictures and the old order back; redo groups the same
// nodes again under the same group GUID with the same picture.
#pragma once
#include <vector>

#include "drawing/umVectorUndoRedoState.h"

class umComponentGroupState : public umVectorUndoRedoState {
    DECLARE_DYNAMIC(umComponentGroupState)
public:
    static constexpr unsigned groupSuffixId = 786;

    // Takes the members' pictures off the drawing at once (their components stay).
    umComponentGroupState(int32_t kind, umUndoDocument* document, const GUID& groupPreview, const GUID& group,
                          const std::vector<GUID>& memberPreviews, const std::vector<GUID>& rootOrder);

    bool Undo(umUndoDocument* document) override;
    bool Redo(umUndoDocument* document) override;

    const std::vector<GUID>& GetMemberNodes() const { return m_members; }

private:
    GUID m_groupPreview{};
    GUID m_group{};
    std::vector<GUID> m_members;
    std::vector<GUID> m_order;
};
