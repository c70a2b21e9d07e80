// Gauss-Jordan inversion with partial pivoting, shared by geMatrix3 and geMatrix4.
#pragma once
#include <cmath>
#include <utility>

// The text a caller reports when an inverse does not exist.
inline constexpr const wchar_t* geGeometryErrorText = L"Geometry Error";

// Inverts a (a working copy, destroyed) into inv. The pivot of column k is the row at or below k with
// the largest magnitude in that column, ties keeping the upper row. Answers false for a zero pivot, and
// for a result that is not finite: a pivot that is only rounding noise away from zero would otherwise
// hand back a matrix of infinities as if it were an inverse.
template <int N>
bool geGaussJordanInverse(double (&a)[N][N], double (&inv)[N][N])
{
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            inv[i][j] = i == j ? 1.0 : 0.0;
    for (int k = 0; k < N; ++k) {
        int pivotRow = k;
        for (int r = k + 1; r < N; ++r)
            if (std::fabs(a[r][k]) > std::fabs(a[pivotRow][k]))
                pivotRow = r;
        if (pivotRow != k) {
            std::swap(a[pivotRow], a[k]);
            std::swap(inv[pivotRow], inv[k]);
        }
        const double pivot = a[k][k];
        if (pivot == 0.0 || !std::isfinite(pivot))
            return false;
        for (int j = 0; j < N; ++j) {
            a[k][j] /= pivot;
            inv[k][j] /= pivot;
        }
        for (int r = 0; r < N; ++r) {
            if (r == k)
                continue;
            const double f = a[r][k];
            for (int j = 0; j < N; ++j) {
                a[r][j] -= a[k][j] * f;
                inv[r][j] -= inv[k][j] * f;
            }
        }
    }
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            if (!std::isfinite(inv[i][j]))
                return false;
    return true;
}
