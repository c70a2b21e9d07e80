/*
 * Computes vertex colours from lighting terms that Setup stores once and the const shading calls
 * only read. Setup has to come first, since the initial terms are all zero and shade everything
 * black. ShadeVertex passes the base colour to ShadeVertexColour, which does the work for both.
 */
#include "geometry/b3dLightingHelper.h"

#include <algorithm>
#include <cmath>

namespace {
// 255 is kept out of shaded colours.
int Channel(double v)
{
    return static_cast<int>(std::clamp(std::floor(v), 0.0, 254.0));
}
}  // namespace

void b3dLightingHelper::Setup(uint32_t baseColour, double kd, double ks, int n, double ambient, const gePoint3& light,
                              double intensity, const gePoint3& eye)
{
    m_baseColour = baseColour & 0xFFFFFFu;
    m_red = static_cast<int>(m_baseColour & 0xFF);
    m_green = static_cast<int>((m_baseColour >> 8) & 0xFF);
    m_blue = static_cast<int>((m_baseColour >> 16) & 0xFF);
    m_kd = kd;
    m_ks = ks;
    m_n = n;
    m_ambient = ambient;
    m_light = light;
    m_light.Normalise();
    m_intensity = intensity;
    m_eye = eye;
    // Only the light is normalised; the eye counts at the length given, so a unit eye is needed
    // for a half vector midway between them.
    m_half = m_light + m_eye;
    m_half.Normalise();
}

uint32_t b3dLightingHelper::ShadeVertex(const gePoint3& normal) const
{
    return ShadeVertexColour(normal, m_baseColour);
}

uint32_t b3dLightingHelper::ShadeVertexColour(const gePoint3& normal, uint32_t colour) const
{
    const double c[3] = {static_cast<double>(colour & 0xFF), static_cast<double>((colour >> 8) & 0xFF),
                         static_cast<double>((colour >> 16) & 0xFF)};
    const double d = m_light.Dot(normal);
    // The specular term is the same for the three channels.
    const double specular = d > 0 ? m_ks * std::trunc(m_intensity) * std::pow(std::fabs(m_half.Dot(normal)), m_n) : 0.0;
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        int v = 0;
        if (d > 0) {
            // For a channel of 200, ambient 0.3, kd 0.6, d 0.5 and specular 20, this gives 200 *
            // 0.6 + 20 = 140.
            v = Channel(c[i] * (m_ambient + m_kd * d) + specular);
        } else {
            v = Channel(c[i] * m_ambient);
        }
        out |= static_cast<uint32_t>(v) << (8 * i);
    }
    return out;
}
