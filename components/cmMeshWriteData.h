// A height grid in transit: the write data of a cmMeshModel, LZMA-packed or not, as the archives'
// height-field block and the component files' mesh-model record carry it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

class cmMeshWriteData {
public:
    // Frees the data and zeroes the sizes.
    void Clear();
    uint32_t GetDataSize() const { return static_cast<uint32_t>(m_data.size()); }

    std::vector<uint8_t> m_data;  // the stored bytes
    bool m_packed = false;        // LZMA
    uint32_t m_rawSize = 0;       // size once unpacked
    std::array<uint8_t, 5> m_properties{};  // the LZMA property block
};
