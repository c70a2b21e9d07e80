// Machining hints of one side of an imported triangle model: pairs of a kind (0 to 4) and a value.
// The program does not use them: they are read, held and written back unchanged.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/CObject.h"

class triMC_HintList : public CObject {
    DECLARE_SERIAL(triMC_HintList)
public:
    struct Hint {
        int32_t kind = 0;
        double value = 0;
    };
    static constexpr int32_t MaxKind = 4;

    triMC_HintList() = default;

    // A kind outside 0 to 4 is not added.
    bool AddHint(int32_t kind, double value);
    const std::vector<Hint>& GetHints() const { return m_hints; }

    // Version 1; a stored hint of an unknown kind is read and dropped, the rest keep their order.
    void Serialize(CArchive& ar) override;

private:
    std::vector<Hint> m_hints;
};
