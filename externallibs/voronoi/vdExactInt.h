// The exact integers of the Voronoi toolkit's circle events: Boost.Polygon falls back on them
// whenever its floating estimate of a circle is not certain, which on long flattened curves is
// most of the time. Their value, and also their length counted in 32-bit chunks as the library's
// own `extended_int<64>` counts it (leading zero chunks and all), is what that class gives for
// every operation, so the diagram comes out the same to the last bit: the conversion to floating
// point reads the top three chunks as they stand. The digits are kept in 64-bit limbs, so the
// short numbers the circle formulas mostly make take a machine operation or two.
//
// Chunks at and beyond the count are zero within the limbs in use.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

class vdExactInt {
public:
    static constexpr int kChunks = 64; // 2048 bits, the library's range for 32-bit input

    vdExactInt() = default;
    vdExactInt(int32_t v)
    {
        if (v != 0) {
            m_limbs[0] = v > 0 ? static_cast<uint64_t>(v) : 0 - static_cast<uint64_t>(static_cast<int64_t>(v));
            m_count = v > 0 ? 1 : -1;
        }
    }
    vdExactInt(int64_t v)
    {
        if (v != 0) {
            m_limbs[0] = v > 0 ? static_cast<uint64_t>(v) : 0 - static_cast<uint64_t>(v);
            const int chunks = (m_limbs[0] >> 32) ? 2 : 1;
            m_count = v > 0 ? chunks : -chunks;
        }
    }
    vdExactInt(const vdExactInt& that) : m_count(that.m_count) { CopyLimbs(that); }
    vdExactInt& operator=(const vdExactInt& that)
    {
        m_count = that.m_count;
        CopyLimbs(that);
        return *this;
    }

    int32_t count() const { return m_count; }
    int size() const { return std::abs(m_count); }
    // The chunk at i (below size()).
    uint32_t chunk(int i) const { return static_cast<uint32_t>(m_limbs[i >> 1] >> ((i & 1) * 32)); }
    bool is_pos() const { return m_count > 0; }
    bool is_neg() const { return m_count < 0; }
    bool is_zero() const { return m_count == 0; }

    vdExactInt operator-() const
    {
        vdExactInt r = *this;
        r.m_count = -r.m_count;
        return r;
    }
    vdExactInt operator+(const vdExactInt& that) const
    {
        vdExactInt r;
        r.Combine(*this, that, false);
        return r;
    }
    vdExactInt operator-(const vdExactInt& that) const
    {
        vdExactInt r;
        r.Combine(*this, that, true);
        return r;
    }
    vdExactInt operator*(const vdExactInt& that) const
    {
        vdExactInt r;
        if (m_count && that.m_count) {
            r.MultiplyMagnitudes(*this, that);
            if ((m_count > 0) != (that.m_count > 0))
                r.m_count = -r.m_count;
        }
        return r;
    }
    vdExactInt operator*(int32_t that) const { return *this * vdExactInt(that); }
    vdExactInt operator*(int64_t that) const { return *this * vdExactInt(that); }

    // The top three chunks as a double and the power of two that scales it.
    std::pair<double, int> p() const
    {
        std::pair<double, int> r(0.0, 0);
        const int sz = size();
        if (sz == 1) {
            r.first = static_cast<double>(chunk(0));
        } else if (sz == 2) {
            r.first = static_cast<double>(chunk(1)) * 4294967296.0 + static_cast<double>(chunk(0));
        } else if (sz >= 3) {
            for (int i = 1; i <= 3; ++i) {
                r.first *= 4294967296.0;
                r.first += static_cast<double>(chunk(sz - i));
            }
            r.second = (sz - 3) << 5;
        }
        if (m_count < 0)
            r.first = -r.first;
        return r;
    }
    double d() const
    {
        const std::pair<double, int> v = p();
        return std::ldexp(v.first, v.second);
    }

private:
    using u128 = unsigned __int128;
    static constexpr int kLimbs = kChunks / 2;

    static int LimbsOf(int chunks) { return (chunks + 1) >> 1; }
    void CopyLimbs(const vdExactInt& that)
    {
        const int n = LimbsOf(that.size());
        for (int i = 0; i < n; ++i)
            m_limbs[i] = that.m_limbs[i];
    }
    // Clears the chunks from `chunks` up to the end of its limb.
    void ClearAbove(int chunks)
    {
        if (chunks & 1)
            m_limbs[chunks >> 1] &= 0xffffffffull;
    }

    // a + b or a - b, signs as the library handles them: the magnitudes are added or subtracted,
    // then the result takes the first operand's sign.
    void Combine(const vdExactInt& a, const vdExactInt& b, bool subtract)
    {
        if (!a.m_count) {
            *this = b;
            if (subtract)
                m_count = -m_count;
            return;
        }
        if (!b.m_count) {
            *this = a;
            return;
        }
        if (((a.m_count > 0) != (b.m_count > 0)) != subtract)
            SubtractMagnitudes(a, a.size(), b, b.size());
        else
            AddMagnitudes(a, b);
        if (a.m_count < 0)
            m_count = -m_count;
    }

    // The library's rule: as many chunks as the longer operand, one more for a carry out of it
    // unless the range is full.
    void AddMagnitudes(const vdExactInt& a, const vdExactInt& b)
    {
        const vdExactInt& longer = a.size() >= b.size() ? a : b;
        const vdExactInt& shorter = a.size() >= b.size() ? b : a;
        const int sz = longer.size();
        const int n1 = LimbsOf(sz), n2 = LimbsOf(shorter.size());
        uint64_t carry = 0;
        for (int i = 0; i < n1; ++i) {
            const u128 t = static_cast<u128>(longer.m_limbs[i]) + (i < n2 ? shorter.m_limbs[i] : 0) + carry;
            m_limbs[i] = static_cast<uint64_t>(t);
            carry = static_cast<uint64_t>(t >> 64);
        }
        // The carry out of chunk sz - 1 is in the limbs' high half when sz is odd.
        uint32_t out;
        if (sz & 1) {
            out = static_cast<uint32_t>(m_limbs[n1 - 1] >> 32);
            m_limbs[n1 - 1] &= 0xffffffffull;
        } else {
            out = static_cast<uint32_t>(carry);
        }
        m_count = sz;
        if (out && m_count != kChunks) {
            SetChunk(m_count, out);
            ++m_count;
        }
    }

    void SetChunk(int i, uint32_t value)
    {
        if (i & 1)
            m_limbs[i >> 1] |= static_cast<uint64_t>(value) << 32;
        else
            m_limbs[i >> 1] = value;
    }

    // a - b on magnitudes of sz1 and sz2 chunks by the library's rule: the longer operand counts
    // as the larger; of equal lengths the larger by the first chunk that differs from the top,
    // both cut to that chunk; only one leading zero chunk of the result is dropped. The result is
    // negative when the operands were swapped.
    void SubtractMagnitudes(const vdExactInt& a, int sz1, const vdExactInt& b, int sz2)
    {
        bool negative = false;
        const vdExactInt* x = &a;
        const vdExactInt* y = &b;
        if (sz1 < sz2) {
            std::swap(x, y);
            std::swap(sz1, sz2);
            negative = true;
        } else if (sz1 == sz2) {
            int top = sz1 - 1;
            while (top >= 0 && x->chunk(top) == y->chunk(top))
                --top;
            if (top < 0) {
                m_count = 0;
                return;
            }
            if (x->chunk(top) < y->chunk(top)) {
                std::swap(x, y);
                negative = true;
            }
            sz1 = sz2 = top + 1;
        }
        const int n1 = LimbsOf(sz1), n2 = LimbsOf(sz2);
        uint64_t borrow = 0;
        for (int i = 0; i < n1; ++i) {
            uint64_t yi = i < n2 ? y->m_limbs[i] : 0;
            if (i == n2 - 1 && (sz2 & 1))
                yi &= 0xffffffffull;
            uint64_t xi = x->m_limbs[i];
            if (i == n1 - 1 && (sz1 & 1))
                xi &= 0xffffffffull;
            const u128 t = static_cast<u128>(xi) - yi - borrow;
            m_limbs[i] = static_cast<uint64_t>(t);
            borrow = static_cast<uint64_t>(t >> 64) & 1;
        }
        ClearAbove(sz1);
        m_count = sz1 - 1;
        if (chunk(m_count))
            ++m_count;
        else
            ClearAbove(m_count);
        if (negative)
            m_count = -m_count;
    }

    // The low chunks of the product: sz1 + sz2 - 1 of them, one more when the top one is not
    // zero, at most kChunks (the library's truncation).
    void MultiplyMagnitudes(const vdExactInt& a, const vdExactInt& b)
    {
        const int sz1 = a.size(), sz2 = b.size();
        const int full = sz1 + sz2;
        int count = std::min(kChunks, full - 1);
        const int n1 = LimbsOf(sz1), n2 = LimbsOf(sz2);
        if (n1 == 1 && n2 == 1) {
            const u128 p = static_cast<u128>(a.m_limbs[0]) * b.m_limbs[0];
            m_limbs[0] = static_cast<uint64_t>(p);
            m_limbs[1] = static_cast<uint64_t>(p >> 64);
        } else {
            const int n = std::min(n1 + n2, kLimbs);
            for (int i = 0; i < n; ++i)
                m_limbs[i] = 0;
            for (int i = 0; i < n1; ++i) {
                uint64_t carry = 0;
                const int jEnd = std::min(n2, n - i);
                for (int j = 0; j < jEnd; ++j) {
                    const u128 t = static_cast<u128>(a.m_limbs[i]) * b.m_limbs[j] + m_limbs[i + j] + carry;
                    m_limbs[i + j] = static_cast<uint64_t>(t);
                    carry = static_cast<uint64_t>(t >> 64);
                }
                if (i + n2 < n)
                    m_limbs[i + n2] = carry;
            }
        }
        if (count < kChunks && chunk(count))
            ++count;
        m_count = count;
        ClearAbove(count);
        // Limbs past the count's limb hold nothing of the number.
    }

    uint64_t m_limbs[kLimbs];
    int32_t m_count = 0;
};

inline bool is_pos(const vdExactInt& v) { return v.is_pos(); }
inline bool is_neg(const vdExactInt& v) { return v.is_neg(); }
inline bool is_zero(const vdExactInt& v) { return v.is_zero(); }
