/*
 * Wraps one owned model, which may be absent, and draws, measures and archives through it. Callers
 * and loading both replace the model through SetModel, so the box is invalidated with each change.
 */
#include "components/triModelTab.h"

#include "components/triStoredArray.h"
#include "geometry/b3dGraphicsView.h"

IMPLEMENT_SERIAL(triModelTab, b3dDrawable, 1)

void triModelTab::SetModel(std::unique_ptr<triModel> model)
{
    m_model = std::move(model);
    InvalidateBoundingBox();
}

bool triModelTab::Draw(b3dGraphicsView* view)
{
    if (!m_model)
        return false;
    if (m_drawAsBox) {
        view->SetPenColour(TabColour);
        return view->DrawBoxEdges(m_model->GetBoundingBox());
    }
    // This replaces the model's own colour, so a tab saved after being drawn this way stores its
    // model with TabColour.
    m_model->SetColour(TabColour);
    return m_model->Draw(view);
}

void triModelTab::ComputeBoundingBox()
{
    m_boundingBox.Reset();
    if (m_model)
        m_boundingBox = m_model->GetBoundingBox();
}

void triModelTab::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << ArchiveVersion << m_model.get();
        m_point1.Serialize(ar);
        m_point2.Serialize(ar);
        ar << m_value1 << m_value2 << m_drawAsBox << m_value3;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version < 1 || version > ArchiveVersion)
        throw PersistError(L"triModelTab::Serialize - wrong version");
    // The model may be null. It waits in a local with the other values, so a failed read leaves
    // the tab unchanged.
    std::unique_ptr<triModel> model(triReadOwnedObject<triModel>(ar, RUNTIME_CLASS(triModel)));
    gePoint3 p1, p2;
    p1.Serialize(ar);
    p2.Serialize(ar);
    double v1 = 0, v2 = 0;
    ar >> v1 >> v2;
    bool box = false;
    int32_t v3 = 0;
    if (version >= 2)
        ar >> box >> v3;
    SetModel(std::move(model));
    m_point1 = p1;
    m_point2 = p2;
    m_value1 = v1;
    m_value2 = v2;
    m_drawAsBox = box;
    m_value3 = v3;
}
