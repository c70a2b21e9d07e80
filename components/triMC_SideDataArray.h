// The machining data of every side of an imported triangle model.
#pragma once
#include <memory>
#include <vector>

#include "components/triMC_SideData.h"
#include "platform/CObject.h"

class triMC_SideDataArray : public CObject {
    DECLARE_SERIAL(triMC_SideDataArray)
public:
    triMC_SideDataArray() = default;

    void Add(std::unique_ptr<triMC_SideData> side) { m_sides.push_back(std::move(side)); }
    size_t GetCount() const { return m_sides.size(); }
    triMC_SideData& GetAt(size_t index) { return *m_sides[index]; }

    // Version 1. Reading empties the array first and skips objects that read as none.
    void Serialize(CArchive& ar) override;

private:
    std::vector<std::unique_ptr<triMC_SideData>> m_sides;
};
