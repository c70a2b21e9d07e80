// Shades vertices in software: a base colour lit by one directional light with a diffuse, an
// ambient and a specular term (Blinn's half vector). The relief drawable colours its vertices with
// it. Colours are 0x00BBGGRR (red in the low byte).
#pragma once
#include <cstdint>

#include "geometry/gePoint3.h"

class b3dLightingHelper {
public:
    // kd diffuse, ks specular, n shininess, ambient, light direction (normalised here), specular
    // intensity (its whole part counts) and the eye direction.
    void Setup(uint32_t baseColour, double kd, double ks, int n, double ambient, const gePoint3& light,
               double intensity, const gePoint3& eye);

    // The base colour (or the given one) lit at a vertex of unit normal N. A vertex facing away
    // from the light gets the ambient share alone; channels stay within 0..254.
    uint32_t ShadeVertex(const gePoint3& normal) const;
    uint32_t ShadeVertexColour(const gePoint3& normal, uint32_t colour) const;

    uint32_t GetBaseColour() const { return m_baseColour; }
    int GetRed() const { return m_red; }
    int GetGreen() const { return m_green; }
    int GetBlue() const { return m_blue; }
    const gePoint3& GetHalfVector() const { return m_half; }

private:
    uint32_t m_baseColour = 0;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    double m_kd = 0.0;
    double m_ks = 0.0;
    int m_n = 1;
    double m_ambient = 0.0;
    gePoint3 m_light{0, 0, 1};
    double m_intensity = 0.0;
    gePoint3 m_eye{0, 0, 1};
    gePoint3 m_half{0, 0, 1};
};
