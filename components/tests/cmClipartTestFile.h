// Component files for the tests, written by the program's own record writers.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "components/cmMeshModel.h"
#include "components/tfComponentRecords.h"
#include "geometry/vdContour.h"

namespace cmClipartTest {
using Bytes = std::vector<uint8_t>;

inline Bytes Written(const tfTaggedRecord& record)
{
    tfMemoryStream stream;
    EXPECT_EQ(record.Write(&stream), 0);
    EXPECT_EQ(stream.Data().size(), record.CalculateRecordSize());
    return stream.Data();
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline GUID NewGuid()
{
    GUID g;
    utCreateUuid(g);
    return g;
}

// columns x rows unit cells at the origin, height row + column / 10 (distinct everywhere).
inline std::unique_ptr<cmMeshModel> Ramp(int columns, int rows)
{
    auto mesh = std::make_unique<cmMeshModel>(columns, rows, float(columns), float(rows));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            mesh->m_heights[size_t(i) * columns + j] = float(i) + float(j) / 10;
    mesh->CheckValid();  // the range is cached, as in every model read back
    return mesh;
}

inline Bytes Identifier() { return Written(tfFileIdentifierRecord()); }

inline Bytes Master(const GUID& guid, int columns = 6, int rows = 4)
{
    tfMasterModelRecord record;
    record.m_instance.SetGuid(guid);
    record.m_instance.SetName(L"Master");
    record.m_instance.SetCombineMode(cmCombineAdd);
    record.m_mesh.SetModel(Ramp(columns, rows).release(), true);
    return Written(record);
}

inline Bytes Instance(const GUID& guid, const GUID& master, const wchar_t* name = L"Part")
{
    tfModelInstanceInfoRecord record;
    record.SetGuid(guid);
    record.SetName(name);
    record.SetCombineMode(cmCombineAdd);
    record.m_masterGuid = master;
    return Written(record);
}

inline Bytes Group(const GUID& guid, std::vector<GUID> children, const wchar_t* name = L"Group")
{
    tfGroupInstanceInfoRecord record;
    record.SetGuid(guid);
    record.SetName(name);
    record.SetCombineMode(cmCombineAdd);
    record.m_children = std::move(children);
    return Written(record);
}

// A square envelope of side 4 at the origin, corners at its four vertices.
inline vdContour* SquareEnvelope()
{
    auto* c = new vdContour(0.001);
    c->MoveTo(0, 0);
    c->LineTo(4, 0);
    c->LineTo(4, 4);
    c->LineTo(0, 4);
    c->LineTo(0, 0);
    return c;
}

inline Bytes Distorted(const GUID& guid, const GUID& master, double cellSize)
{
    tfDistortedInstanceInfoRecord record;
    record.SetGuid(guid);
    record.SetName(L"Bent");
    record.m_masterGuid = master;
    record.m_cellSize = cellSize;
    record.m_contour.SetContour(SquareEnvelope(), true);
    return Written(record);
}

inline Bytes Units(uint32_t units) { return Written(tfUnitsRecord(units)); }

// A group of two instances over one master, in millimetres.
struct TwoPartFile {
    GUID master = NewGuid(), a = NewGuid(), b = NewGuid(), group = NewGuid();
    Bytes File() const
    {
        return Join({Identifier(), Units(1), Master(master), Instance(a, master, L"A"), Instance(b, master, L"B"),
                     Group(group, {a, b})});
    }
};
}  // namespace cmClipartTest
