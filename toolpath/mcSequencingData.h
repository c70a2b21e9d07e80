// The sequence options of a machining form: which ordering strategies the cut-ordering optimiser
// tries. An empty list means the default set.
#pragma once
#include <vector>

// Option numbers the optimiser knows.
enum mcSequenceOption {
    mcSeqGridColumns = 0,
    mcSeqGridRows = 2,
    mcSeqGridNearest = 6,
    mcSeqTour = 8,
    mcSeqKeepOrder = 10,
};

class mcSequencingData {
public:
    mcSequencingData() = default;
    virtual ~mcSequencingData();

    void Clear() { m_options.clear(); }
    bool HasOption(int option) const;
    // On adds the option at the end unless it is there; off removes it.
    void SetOption(int option, bool on);
    bool IsEmpty() const { return m_options.empty(); }
    const std::vector<int>& GetOptions() const { return m_options; }

private:
    std::vector<int> m_options;
};
