// The exact integers of the Voronoi toolkit's circle events: Boost.Polygon falls back on them
// whenever its floating estimate of a circle is not certain, which on long flattened curves is
// most of the time. Their value, and also their length counted in 32-bit chunks as the library's
// own `extended_int<64>` counts it (leading zero chunks and all), is what that class gives for
// every operation, so the diagram comes out the same to the last bit: the conversion to floating
// point reads the top three chunks as they stand.
//
// The digits are kept in 64-bit limbs. Most numbers the circle formulas make are at most four
// chunks long (two limbs): their sums, differences and products of two chunks are done on 128-bit
// integers, inline; zeros, products of three or four chunks and longer numbers go through
// vdExactInt.cpp. Nothing touches the limbs past a number's length.
//
// Chunks at and beyond the count are zero within the limbs in use. Limb 0 is always set, so a copy
// may take it without looking at the count.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

static_assert(std::endian::native == std::endian::little, "vdExactInt reads its chunks as the limbs' 32-bit words");

class vdExactInt {
public:
    static constexpr int kChunks = 64; // 2048 bits, the library's range for 32-bit input

    vdExactInt() { m_limbs[0] = 0; }
    vdExactInt(int32_t v)
    {
        m_limbs[0] = v < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
        m_size = v != 0;
        m_neg = v < 0;
    }
    vdExactInt(int64_t v)
    {
        m_limbs[0] = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        const int chunks = (m_limbs[0] >> 32) ? 2 : 1;
        m_size = v ? chunks : 0;
        m_neg = v < 0;
    }
    // The library's constructor from chunks, the most significant first: `chunks.size()` of them
    // (at most kChunks), leading zeros and all.
    vdExactInt(const std::vector<uint32_t>& chunks, bool positive);
    vdExactInt(const vdExactInt& that) : m_size(that.m_size), m_neg(that.m_neg) { CopyLimbs(that); }
    vdExactInt& operator=(const vdExactInt& that)
    {
        m_size = that.m_size;
        m_neg = that.m_neg;
        CopyLimbs(that);
        return *this;
    }

    int32_t count() const { return m_neg ? -m_size : m_size; }
    int size() const { return m_size; }
    // The chunk at i (below size()).
    uint32_t chunk(int i) const
    {
        // The limbs are little-endian: chunk i is the i-th 32-bit word.
        uint32_t c;
        std::memcpy(&c, reinterpret_cast<const unsigned char*>(m_limbs) + 4 * i, sizeof c);
        return c;
    }
    bool is_pos() const { return m_size && !m_neg; }
    bool is_neg() const { return m_neg; }
    bool is_zero() const { return m_size == 0; }

    vdExactInt operator-() const
    {
        vdExactInt r = *this;
        r.m_neg = !m_neg && m_size;
        return r;
    }
    // The operations on nonzero numbers of at most four chunks are done here, inline; zeros and
    // longer numbers go through vdExactInt.cpp.
    vdExactInt operator+(const vdExactInt& that) const { return Sum(that, false); }
    vdExactInt operator-(const vdExactInt& that) const { return Sum(that, true); }
    vdExactInt operator*(const vdExactInt& that) const
    {
        vdExactInt r;
        const int sz1 = size(), sz2 = that.size();
        if (static_cast<unsigned>(sz1 - 1) < 2 && static_cast<unsigned>(sz2 - 1) < 2) {
            // The library's count is sz1 + sz2 - 1, one more when the product reaches past it.
            const u128 p = static_cast<u128>(m_limbs[0]) * that.m_limbs[0];
            const int count = sz1 + sz2 - 1 + (p > kMask[sz1 + sz2 - 1]);
            r.SetLow(p);
            r.m_size = count;
            r.m_neg = m_neg != that.m_neg;
        } else {
            r.Multiply(*this, that);
        }
        return r;
    }
    vdExactInt operator*(int32_t that) const { return *this * vdExactInt(that); }
    vdExactInt operator*(int64_t that) const { return *this * vdExactInt(that); }

    // The top three chunks as a double and the power of two that scales it, added up in the
    // library's order, so the rounding is the same. Of one or two chunks that sum is the one
    // rounding of the 64-bit number they make.
    std::pair<double, int> p() const
    {
        constexpr double kChunk = 4294967296.0;
        std::pair<double, int> r(0.0, 0);
        const int sz = size();
        if (sz >= 3) {
            r.first = (static_cast<double>(chunk(sz - 1)) * kChunk + static_cast<double>(chunk(sz - 2))) * kChunk +
                      static_cast<double>(chunk(sz - 3));
            r.second = (sz - 3) << 5;
        } else if (sz) {
            r.first = static_cast<double>(m_limbs[0]);
        }
        if (m_neg)
            r.first = -r.first;
        return r;
    }
    // p() as (v, e), v 2^e being p().first 2^p().second, for a conversion that takes the mantissa
    // and exponent apart anyway. The chunks are added from the top, each scaled by 2^-32 against
    // the one above rather than the sum scaled by 2^32 before the next is added: the roundings are
    // the library's, scaled by a power of two, and the sum waits for two products fewer. A zero
    // keeps the exponent p() gives it, which an extended float's sum can see.
    std::pair<double, int> Split() const
    {
        constexpr double kBelow = 0x1p-32, kTwoBelow = 0x1p-64;
        const int sz = size();
        double v;
        int exp;
        if (sz >= 3) {
            v = (static_cast<double>(chunk(sz - 1)) + static_cast<double>(chunk(sz - 2)) * kBelow) +
                static_cast<double>(chunk(sz - 3)) * kTwoBelow;
            exp = (sz - 1) << 5;
        } else if (sz) {
            // Chunk 1 of a number of one chunk is 0.
            v = static_cast<double>(chunk(1)) + static_cast<double>(chunk(0)) * kBelow;
            exp = 32;
        } else {
            return {0.0, 0};
        }
        if (v == 0.0) // leading zero chunks only: p()'s exponent
            return p();
        return {m_neg ? -v : v, exp};
    }
    double d() const
    {
        const std::pair<double, int> v = p();
        return v.second == 0 ? v.first : std::ldexp(v.first, v.second);
    }

private:
    using u128 = unsigned __int128;
    static constexpr int kLimbs = kChunks / 2;

    static int LimbsOf(int chunks) { return (chunks + 1) >> 1; }
    static bool IsShort(int chunks) { return static_cast<unsigned>(chunks - 1) < 4; }
    void CopyLimbs(const vdExactInt& that)
    {
        m_limbs[0] = that.m_limbs[0];
        const int n = LimbsOf(that.size());
        if (n > 1)
            CopyHighLimbs(that, n);
    }
    // The value of a number of at most four chunks.
    u128 Low() const
    {
        return m_size > 2 ? static_cast<u128>(m_limbs[1]) << 64 | m_limbs[0] : m_limbs[0];
    }
    void SetLow(u128 v)
    {
        m_limbs[0] = static_cast<uint64_t>(v);
        m_limbs[1] = static_cast<uint64_t>(v >> 64);
    }
    // The largest magnitude of 0 to 4 chunks: a number of n chunks reaches the next when it is
    // above kMask[n].
    static constexpr u128 kMask[5] = {0, 0xffffffffu, ~uint64_t(0), (u128(1) << 96) - 1, ~u128(0)};
    // The index of the highest bit set (v is not zero).
    static int HighestBit(u128 v)
    {
        const uint64_t high = static_cast<uint64_t>(v >> 64);
        return high ? 127 - __builtin_clzll(high) : 63 - __builtin_clzll(static_cast<uint64_t>(v));
    }

    // *this + that or *this - that.
    vdExactInt Sum(const vdExactInt& that, bool subtract) const
    {
        vdExactInt r;
        const int sz1 = size(), sz2 = that.size();
        if (IsShort(sz1) && IsShort(sz2))
            r.CombineShort(*this, sz1, that, sz2, subtract);
        else
            r.Combine(*this, that, subtract);
        return r;
    }

    // a + b or a - b, signs as the library handles them: the magnitudes are added or subtracted,
    // then the result takes the first operand's sign.
    void Combine(const vdExactInt& a, const vdExactInt& b, bool subtract);

    // Combine for nonzero a and b of at most four chunks.
    void CombineShort(const vdExactInt& a, int sz1, const vdExactInt& b, int sz2, bool subtract)
    {
        if ((a.m_neg != b.m_neg) != subtract)
            SubtractShort(a.Low(), sz1, b.Low(), sz2);
        else
            AddShort(a.Low(), b.Low(), sz1 > sz2 ? sz1 : sz2);
        m_neg = m_neg != a.m_neg && m_size;
    }

    // The sum of magnitudes of at most four chunks, sz of them in the longer: sz chunks, one more
    // for a carry out of them.
    void AddShort(u128 x, u128 y, int sz)
    {
        const u128 s = x + y;
        SetLow(s);
        if (sz == 4) {
            const bool carry = s < x;
            if (carry)
                m_limbs[2] = 1;
            m_size = 4 + carry;
        } else {
            m_size = sz + (s > kMask[sz]);
        }
        m_neg = false;
    }

    // The difference of magnitudes of at most four chunks by the library's rule (see
    // SubtractMagnitudes): the longer counts as the larger, though a leading zero chunk may make
    // it the smaller, when the difference wraps around within its chunks.
    void SubtractShort(u128 x, int sz1, u128 y, int sz2)
    {
        bool negative = false;
        u128 d;
        int count;
        if (sz1 != sz2) {
            int sz = sz1;
            if (sz1 < sz2) {
                std::swap(x, y);
                sz = sz2;
                negative = true;
            }
            d = (x - y) & kMask[sz];
            count = sz - 1 + (d > kMask[sz - 1]);
        } else {
            if (x == y) {
                m_size = 0;
                m_neg = false;
                m_limbs[0] = 0;
                return;
            }
            // Above the top chunk that differs the operands are equal, so cutting both to it
            // changes neither the order nor the difference.
            negative = x < y;
            d = negative ? y - x : x - y;
            const int top = HighestBit(x ^ y) >> 5;
            count = top + (d > kMask[top]);
        }
        SetLow(d);
        m_size = count;
        m_neg = negative;
    }

    // The product of magnitudes of at most four chunks, from its four limb products.
    void MultiplyShort(const vdExactInt& a, int sz1, const vdExactInt& b, int sz2)
    {
        if (sz1 <= 2 || sz2 <= 2) {
            // One factor of one limb: two limb products.
            const bool aLong = sz1 > 2;
            const vdExactInt& longer = aLong ? a : b;
            const uint64_t m = aLong ? b.m_limbs[0] : a.m_limbs[0];
            const uint64_t x1 = (aLong || sz2 > 2) ? longer.m_limbs[1] : 0;
            const u128 p0 = static_cast<u128>(longer.m_limbs[0]) * m, p1 = static_cast<u128>(x1) * m;
            const u128 mid = (p0 >> 64) + static_cast<uint64_t>(p1);
            m_limbs[0] = static_cast<uint64_t>(p0);
            m_limbs[1] = static_cast<uint64_t>(mid);
            m_limbs[2] = static_cast<uint64_t>(p1 >> 64) + static_cast<uint64_t>(mid >> 64);
        } else {
            const uint64_t a0 = a.m_limbs[0], a1 = a.m_limbs[1];
            const uint64_t b0 = b.m_limbs[0], b1 = b.m_limbs[1];
            const u128 p00 = static_cast<u128>(a0) * b0, p01 = static_cast<u128>(a0) * b1;
            const u128 p10 = static_cast<u128>(a1) * b0, p11 = static_cast<u128>(a1) * b1;
            const u128 mid = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
            const u128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + static_cast<uint64_t>(p11);
            m_limbs[0] = static_cast<uint64_t>(p00);
            m_limbs[1] = static_cast<uint64_t>(mid);
            m_limbs[2] = static_cast<uint64_t>(high);
            m_limbs[3] = static_cast<uint64_t>(high >> 64) + static_cast<uint64_t>(p11 >> 64);
        }
        int count = sz1 + sz2 - 1;
        count += chunk(count) != 0;
        m_size = count;
    }

    void CopyHighLimbs(const vdExactInt& that, int n);
    void Multiply(const vdExactInt& a, const vdExactInt& b);
    void AddMagnitudes(const vdExactInt& a, const vdExactInt& b);
    void SetChunk(int i, uint32_t value);
    void ClearAbove(int chunks);
    void SubtractMagnitudes(const vdExactInt& a, int sz1, const vdExactInt& b, int sz2);
    void MultiplyMagnitudes(const vdExactInt& a, const vdExactInt& b);

    // The library's count is m_size with the sign m_neg, which a count of 0 never has.
    int32_t m_size = 0;
    bool m_neg = false;
    uint64_t m_limbs[kLimbs]; // only those the count needs are set
};

inline bool is_pos(const vdExactInt& v) { return v.is_pos(); }
inline bool is_neg(const vdExactInt& v) { return v.is_neg(); }
inline bool is_zero(const vdExactInt& v) { return v.is_zero(); }
