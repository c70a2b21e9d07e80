#include "components/cmMeshWriteData.h"

void cmMeshWriteData::Clear()
{
    std::vector<uint8_t>().swap(m_data);
    m_packed = false;
    m_rawSize = 0;
    m_properties.fill(0);
}
