// A double with an exponent of its own, for the exact side of the Voronoi toolkit's circle events:
// the arithmetic of Boost.Polygon's `extended_exponent_fpt<double>` step by step, so every result
// is the same to the bit, with the mantissa split and the powers of two taken from the bits of the
// number where it is an ordinary one (the library calls the C library for each).
//
// The exponent is held in 64 bits, though an int would do: a value is handed back from a call in
// two registers, and gcc makes the second from a 32-bit exponent by storing it and loading the
// whole eight bytes again, a load the processor cannot take from the store and stalls on (a
// tenth of the exact circles' time went there).
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

class vdExtendedFloat {
public:
    explicit vdExtendedFloat(double val) { m_val = Split(val, m_exp); }
    vdExtendedFloat(double val, int exp) : vdExtendedFloat(val, static_cast<int64_t>(exp)) {}
    vdExtendedFloat(double val, int64_t exp)
    {
        m_val = Split(val, m_exp);
        m_exp += exp;
    }

    bool is_pos() const { return m_val > 0; }
    bool is_neg() const { return m_val < 0; }
    bool is_zero() const { return m_val == 0; }

    vdExtendedFloat operator-() const { return vdExtendedFloat(-m_val, m_exp); }
    vdExtendedFloat operator+(const vdExtendedFloat& that) const
    {
        if (m_val == 0.0 || that.m_exp > m_exp + kSignificantExpDif)
            return that;
        if (that.m_val == 0.0 || m_exp > that.m_exp + kSignificantExpDif)
            return *this;
        if (m_exp >= that.m_exp)
            return vdExtendedFloat(Scale(m_val, m_exp - that.m_exp) + that.m_val, that.m_exp);
        return vdExtendedFloat(Scale(that.m_val, that.m_exp - m_exp) + m_val, m_exp);
    }
    vdExtendedFloat operator-(const vdExtendedFloat& that) const
    {
        if (m_val == 0.0 || that.m_exp > m_exp + kSignificantExpDif)
            return vdExtendedFloat(-that.m_val, that.m_exp);
        if (that.m_val == 0.0 || m_exp > that.m_exp + kSignificantExpDif)
            return *this;
        if (m_exp >= that.m_exp)
            return vdExtendedFloat(Scale(m_val, m_exp - that.m_exp) - that.m_val, that.m_exp);
        return vdExtendedFloat(Scale(-that.m_val, that.m_exp - m_exp) + m_val, m_exp);
    }
    vdExtendedFloat operator*(const vdExtendedFloat& that) const
    {
        return vdExtendedFloat(m_val * that.m_val, m_exp + that.m_exp);
    }
    vdExtendedFloat operator/(const vdExtendedFloat& that) const
    {
        return vdExtendedFloat(m_val / that.m_val, m_exp - that.m_exp);
    }
    vdExtendedFloat& operator+=(const vdExtendedFloat& that) { return *this = *this + that; }
    vdExtendedFloat& operator-=(const vdExtendedFloat& that) { return *this = *this - that; }
    vdExtendedFloat& operator*=(const vdExtendedFloat& that) { return *this = *this * that; }
    vdExtendedFloat& operator/=(const vdExtendedFloat& that) { return *this = *this / that; }

    vdExtendedFloat sqrt() const
    {
        double val = m_val;
        int64_t exp = m_exp;
        if (exp & 1) {
            val *= 2.0;
            --exp;
        }
        return vdExtendedFloat(std::sqrt(val), exp >> 1);
    }
    // ldexp: a split mantissa whose result is an ordinary number takes the exponent in its bits.
    double d() const
    {
        uint64_t bits;
        std::memcpy(&bits, &m_val, sizeof bits);
        const int64_t biased = static_cast<int64_t>((bits >> 52) & 0x7ff) + m_exp;
        if (((bits >> 52) & 0x7ff) != 1022 || biased < 1 || biased > 2046)
            return std::ldexp(m_val, static_cast<int>(m_exp));
        bits = (bits & ~(uint64_t(0x7ff) << 52)) | (static_cast<uint64_t>(biased) << 52);
        double r;
        std::memcpy(&r, &bits, sizeof r);
        return r;
    }

private:
    static constexpr int kSignificantExpDif = 54;

    // frexp: for a normal number the mantissa is its bits with the exponent of 0.5.
    static double Split(double x, int64_t& exp)
    {
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        const int biased = static_cast<int>((bits >> 52) & 0x7ff);
        if (biased == 0 || biased == 0x7ff) {
            if (x == 0.0) {
                exp = 0;
                return x;
            }
            int e = 0;
            const double m = std::frexp(x, &e); // subnormal, infinite or not a number
            exp = e;
            return m;
        }
        exp = biased - 1022;
        bits = (bits & ~(uint64_t(0x7ff) << 52)) | (uint64_t(1022) << 52);
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    // ldexp for a split mantissa and a shift of 0 to 54: a product by an exact power of two.
    static double Scale(double mantissa, int64_t shift)
    {
        const uint64_t bits = uint64_t(1023 + shift) << 52;
        double power;
        std::memcpy(&power, &bits, sizeof power);
        return mantissa * power;
    }

    double m_val;
    int64_t m_exp;
};

inline vdExtendedFloat get_sqrt(const vdExtendedFloat& v) { return v.sqrt(); }
inline bool is_pos(const vdExtendedFloat& v) { return v.is_pos(); }
inline bool is_neg(const vdExtendedFloat& v) { return v.is_neg(); }
inline bool is_zero(const vdExtendedFloat& v) { return v.is_zero(); }
