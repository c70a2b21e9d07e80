// A tab of an imported triangle model: a small model of its own with two points and two values
// the program keeps without using, drawn as the model in the tab colour or as its box's edges.
#pragma once
#include <cstdint>
#include <memory>

#include "components/triModel.h"
#include "geometry/b3dDrawable.h"
#include "geometry/gePoint3.h"

class triModelTab : public b3dDrawable {
    DECLARE_SERIAL(triModelTab)
public:
    static constexpr uint32_t TabColour = 0xAA6464;  // red 100, green 100, blue 170
    static constexpr int32_t ArchiveVersion = 2;

    triModelTab() = default;
    ~triModelTab() override = default;

    triModel* GetModel() const { return m_model.get(); }
    void SetModel(std::unique_ptr<triModel> model);
    bool GetDrawAsBox() const { return m_drawAsBox; }
    void SetDrawAsBox(bool box) { m_drawAsBox = box; }
    void SetPoints(const gePoint3& first, const gePoint3& second)
    {
        m_point1 = first;
        m_point2 = second;
    }
    void SetValues(double first, double second, int32_t third)
    {
        m_value1 = first;
        m_value2 = second;
        m_value3 = third;
    }

    // False without a model. As a box: the model's box as twelve edges in the tab colour;
    // otherwise the model takes the tab colour and draws itself.
    bool Draw(b3dGraphicsView* view) override;
    // The model's box, empty without a model.
    void ComputeBoundingBox() override;

    // Writes version 2; version 1 has no box flag and no last value.
    void Serialize(CArchive& ar) override;

private:
    std::unique_ptr<triModel> m_model;
    gePoint3 m_point1, m_point2;
    double m_value1 = 0, m_value2 = 0;
    bool m_drawAsBox = false;
    int32_t m_value3 = 0;
};
