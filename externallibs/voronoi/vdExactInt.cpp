// The long numbers' side of vdExactInt: sums, differences and products of numbers of more than
// four chunks, each by the library's rule for the count.
#include "externallibs/voronoi/vdExactInt.h"

#include <algorithm>

vdExactInt::vdExactInt(const std::vector<uint32_t>& chunks, bool positive)
{
    const int n = static_cast<int>(std::min<size_t>(kChunks, chunks.size()));
    m_limbs[0] = 0;
    for (int i = 0; i < LimbsOf(n); ++i)
        m_limbs[i] = 0;
    for (int i = 0; i < n; ++i)
        SetChunk(i, chunks[chunks.size() - 1 - static_cast<size_t>(i)]);
    m_size = n;
    m_neg = !positive && n;
}

void vdExactInt::Combine(const vdExactInt& a, const vdExactInt& b, bool subtract)
{
    if (!a.m_size) {
        *this = b;
        if (subtract)
            m_neg = !m_neg && m_size;
        return;
    }
    if (!b.m_size) {
        *this = a;
        return;
    }
    const int sz1 = a.size(), sz2 = b.size();
    if (IsShort(sz1) && IsShort(sz2)) {
        CombineShort(a, sz1, b, sz2, subtract);
        return;
    }
    if ((a.m_neg != b.m_neg) != subtract)
        SubtractMagnitudes(a, sz1, b, sz2);
    else
        AddMagnitudes(a, b);
    m_neg = m_neg != a.m_neg && m_size;
}

// The product of any two numbers but two short nonzero ones of at most two chunks each.
void vdExactInt::Multiply(const vdExactInt& a, const vdExactInt& b)
{
    if (a.m_size == 0 || b.m_size == 0) {
        m_size = 0;
        m_neg = false;
        m_limbs[0] = 0;
        return;
    }
    const int sz1 = a.size(), sz2 = b.size();
    if (sz1 <= 4 && sz2 <= 4)
        MultiplyShort(a, sz1, b, sz2);
    else
        MultiplyMagnitudes(a, b);
    m_neg = a.m_neg != b.m_neg;
}

void vdExactInt::CopyHighLimbs(const vdExactInt& that, int n)
{
    for (int i = 1; i < n; ++i)
        m_limbs[i] = that.m_limbs[i];
}

// Clears the chunks from `chunks` up to the end of its limb.
void vdExactInt::ClearAbove(int chunks)
{
    if (chunks & 1)
        m_limbs[chunks >> 1] &= 0xffffffffull;
}

void vdExactInt::SetChunk(int i, uint32_t value)
{
    if (i & 1)
        m_limbs[i >> 1] = (m_limbs[i >> 1] & 0xffffffffull) | static_cast<uint64_t>(value) << 32;
    else
        m_limbs[i >> 1] = value;
}

// The library's rule: as many chunks as the longer operand, one more for a carry out of it
// unless the range is full.
void vdExactInt::AddMagnitudes(const vdExactInt& a, const vdExactInt& b)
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
    m_size = sz;
    m_neg = false;
    if (out && m_size != kChunks) {
        SetChunk(m_size, out);
        ++m_size;
    }
}

// a - b on magnitudes of sz1 and sz2 chunks by the library's rule: the longer operand counts as
// the larger; of equal lengths the larger by the first chunk that differs from the top, both cut
// to that chunk; only one leading zero chunk of the result is dropped. The result is negative
// when the operands were swapped.
void vdExactInt::SubtractMagnitudes(const vdExactInt& a, int sz1, const vdExactInt& b, int sz2)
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
            m_size = 0;
            m_neg = false;
            m_limbs[0] = 0;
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
    m_size = sz1 - 1;
    if (chunk(m_size))
        ++m_size;
    else
        ClearAbove(m_size);
    m_neg = negative;
}

// The low chunks of the product: sz1 + sz2 - 1 of them, one more when the top one is not zero,
// at most kChunks (the library's truncation). Schoolbook on the limbs, the first row written
// rather than added, so no limb is cleared first.
void vdExactInt::MultiplyMagnitudes(const vdExactInt& a, const vdExactInt& b)
{
    const int sz1 = a.size(), sz2 = b.size();
    int count = std::min(kChunks, sz1 + sz2 - 1);
    const uint64_t* x = a.m_limbs;
    const uint64_t* y = b.m_limbs;
    int n1 = LimbsOf(sz1), n2 = LimbsOf(sz2);
    if (n1 < n2) {
        std::swap(x, y);
        std::swap(n1, n2);
    }
    const int n = std::min(n1 + n2, kLimbs);
    for (int i = 0; i < n2; ++i) {
        const uint64_t yi = y[i];
        uint64_t* out = m_limbs + i;
        const int jEnd = std::min(n1, n - i);
        uint64_t carry = 0;
        if (i == 0) {
            for (int j = 0; j < jEnd; ++j) {
                const u128 t = static_cast<u128>(x[j]) * yi + carry;
                out[j] = static_cast<uint64_t>(t);
                carry = static_cast<uint64_t>(t >> 64);
            }
        } else {
            for (int j = 0; j < jEnd; ++j) {
                const u128 t = static_cast<u128>(x[j]) * yi + out[j] + carry;
                out[j] = static_cast<uint64_t>(t);
                carry = static_cast<uint64_t>(t >> 64);
            }
        }
        if (i + n1 < n)
            out[n1] = carry;
    }
    if (count < kChunks && chunk(count))
        ++count;
    m_size = count;
    ClearAbove(count);
}
