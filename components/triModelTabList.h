// The tabs of an imported triangle model, drawn in order.
#pragma once
#include <memory>
#include <vector>

#include "components/triModelTab.h"
#include "geometry/b3dDrawable.h"

class triModelTabList : public b3dDrawable {
    DECLARE_SERIAL(triModelTabList)
public:
    triModelTabList() = default;
    ~triModelTabList() override = default;

    void AddTab(std::unique_ptr<triModelTab> tab);
    size_t GetCount() const { return m_tabs.size(); }
    triModelTab& GetTab(size_t index) { return *m_tabs[index]; }

    // The tabs in order; false at the first that fails.
    bool Draw(b3dGraphicsView* view) override;
    // The union of the tabs' boxes.
    void ComputeBoundingBox() override;

    // Version 1 only; objects that read as none are left out.
    void Serialize(CArchive& ar) override;

private:
    std::vector<std::unique_ptr<triModelTab>> m_tabs;
};
