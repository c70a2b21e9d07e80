// A running mix of 64-bit words (FNV-1a over words): what a kept picture or batch is keyed by, so
// that a change of any word it was made from makes another key.
#pragma once
#include <cstdint>
#include <cstring>

class utHashMix {
public:
    void Add(uint64_t value)
    {
        m_hash ^= value;
        m_hash *= 1099511628211ull;
    }
    // The double's bits: -0 and 0 differ, as any change of the number does.
    void AddDouble(double value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Add(bits);
    }
    uint64_t Get() const { return m_hash; }

private:
    uint64_t m_hash = 14695981039346656037ull;
};
