// A font's pair kerning: amounts in font units for pairs of character codes, looked up with a
// scale. A TrueType font without a kerning table fills it on demand from its positioning rules.
#pragma once
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/CObject.h"

struct txtKerningPair {
    uint16_t first = 0;
    uint16_t second = 0;
    int32_t amount = 0;
};

class txtKerningPairs : public CObject {
    DECLARE_SERIAL(txtKerningPairs)
public:
    // Answers the amount in font units for a pair the table does not hold.
    using Source = std::function<int32_t(uint16_t first, uint16_t second)>;

    txtKerningPairs();
    txtKerningPairs(std::vector<txtKerningPair> pairs, double scale);
    // Pairs come from the source as they are asked for.
    txtKerningPairs(Source source, double scale);

    // Version 1: count, scale, then count records of first, second (16 bits each) and amount.
    void Serialize(CArchive& ar) override;

    // The first pair with both codes, times the scale; 0 when there is none.
    double GetKerning(int32_t first, int32_t second) const;
    double GetScale() const { return m_scale; }
    void SetScale(double scale) { m_scale = scale; }
    const std::vector<txtKerningPair>& GetPairs() const { return m_pairs; }
    int32_t GetCount() const { return static_cast<int32_t>(m_pairs.size()); }

private:
    void BuildIndex() const;

    std::vector<txtKerningPair> m_pairs;
    double m_scale = 1.0;
    Source m_source;
    mutable std::unordered_map<uint32_t, int32_t> m_index;  // pair -> amount, first pair wins
    mutable bool m_indexed = false;
};
