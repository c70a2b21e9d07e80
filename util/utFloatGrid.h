// A rectangle of float values; the height-field model of the components derives from it.
// The value of column x and row y is at y * width + x.
#pragma once
#include <cstddef>
#include <memory>

class utFloatGrid {
public:
    utFloatGrid() = default;
    virtual ~utFloatGrid() = default;
    utFloatGrid(const utFloatGrid& other);
    utFloatGrid& operator=(const utFloatGrid& other);
    utFloatGrid(utFloatGrid&&) noexcept = default;
    utFloatGrid& operator=(utFloatGrid&&) noexcept = default;

    // width x height values, not initialised; false and no values when either is 0 or less.
    bool Allocate(int width, int height);
    void Fill(float value);
    void Free();

    float* GetValues() { return m_values.get(); }
    const float* GetValues() const { return m_values.get(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    float& At(int x, int y) { return m_values[Index(x, y)]; }
    float At(int x, int y) const { return m_values[Index(x, y)]; }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * m_width + x; }
    size_t Count() const { return static_cast<size_t>(m_width) * static_cast<size_t>(m_height); }

    std::unique_ptr<float[]> m_values;
    int m_width = 0;
    int m_height = 0;
};
