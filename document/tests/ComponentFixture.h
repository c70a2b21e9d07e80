// A millimetre job of 100 x 50 with its model manager, and helpers that make components from small
// height fields through the manager, find their pictures on the drawing and read the composite.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/cmGroupNode.h"
#include "components/cmInstanceNode.h"
#include "components/cmMeshModel.h"
#include "components/rlfDrawableRelief.h"
#include "document/tests/EditFixture.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcComponentObjects.h"
#include "util/tests/utTestStrings.h"

// Drives the component manager of the job that the base fixture has already opened. Make feeds it
// a flat mesh and returns the node, PictureOf goes from a node to its drawing object through the
// preview id, and Composite reads the combined heights back. The job's material block is global,
// so it is saved on the way in and put back on the way out.
class ComponentFixture : public EditFixture {
protected:
    ComponentFixture()
    {
        // The base constructor has run by now, so the new job was set up with the base's strings;
        // this table serves what follows.
        utSetStringSource(std::make_shared<utMapStrings>(std::map<unsigned, std::wstring>{
            {101, L"No memory"}, {306, L"Group"}, {314, L"Undo"}, {315, L"Redo"}, {316, L"Undo %ls"},
            {317, L"Redo %ls"}, {318, L"Layer 1"}, {326, L"Delete"}, {345, L"Delete"}, {540, L"Components"},
            {558, L"Group"}, {605, L"Group Components"}, {606, L"Ungroup Components"}, {616, L"Delete Components"},
            {618, L"Import Component"}, {619, L"Create Component"}, {709, L"Simulation"},
            {771, L"Merge Components"}, {786, L" Group"}, {793, L"Hidden"}, {800, L" Merged"},
            {803, L"Tracing"}, {804, L"Trace Component Outline"}, {805, L"No components"},
            {859, L"Only components"}}));
        // Must come before Define, which overwrites the block that the destructor restores.
        saved = GetJobMaterialBlock();
        GetJobMaterialBlock().Define(true, 100, 50, 18, 0, gePoint2(0, 0), mcMaterialBlock::ZSurface);
        manager = doc->GetModelManager();
    }
    // Runs before the base destructor, so the block is back in place while the document is still
    // open.
    ~ComponentFixture() override { GetJobMaterialBlock() = saved; }

    // A block of height h over w x d millimetres at (x, y), as a component with picture and undo.
    cmInstanceNode* Make(const std::wstring& name, double x, double y, int w, int d, float h,
                         int mode = cmCombineAdd)
    {
        // One cell to the millimetre: w 20 and d 10 give 20 x 10 cells over 20 x 10 mm.
        cmMeshModel mesh(w, d, static_cast<float>(w), static_cast<float>(d));
        mesh.Fill(h);
        mesh.SetOrigin(static_cast<float>(x), static_cast<float>(y), 0.0f);
        return manager->CreateComponentFromModel(&mesh, mode, true, name, false, nullptr, true, true);
    }
    vcCadObject* PictureOf(const cmObjectNode* node)
    {
        return node ? doc->GetLayers().FindObjectByGuid(node->GetPreviewObjectId()) : nullptr;
    }
    std::vector<GUID> ComponentObjectIds()
    {
        std::vector<GUID> ids;
        for (vcCadLayer* layer : doc->GetLayers().GetLayers())
            for (vcCadObject* object : layer->GetObjects())
                if (IsComponentObject(object))
                    ids.push_back(object->GetGuid());
        return ids;
    }
    std::vector<std::wstring> TopNames()
    {
        std::vector<std::wstring> names;
        // Direct children of the root only: a component inside a group is represented by the
        // group's name.
        for (const cmObjectNode* child : manager->GetRoot().GetChildren())
            names.push_back(child->GetName());
        return names;
    }
    std::vector<float> Composite()
    {
        rlfDrawableRelief* relief = manager->GetCompositeRelief();
        if (!relief || !relief->HasGrid())
            return {};
        // A copy, so heights taken before an edit can be compared with those after it.
        return std::vector<float>(relief->GetValues(), relief->GetValues() + relief->m_columns * relief->m_rows);
    }
    void SelectPictures(const std::vector<const cmObjectNode*>& nodes)
    {
        doc->GetSelectionList().Clear();
        for (const cmObjectNode* node : nodes)
            doc->GetSelectionList().Add(PictureOf(node), true, false);
    }

    mcMaterialBlock saved;
    BramlexModelManager* manager = nullptr;
};
