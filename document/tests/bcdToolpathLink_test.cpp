// The document's side of the toolpath manager: a copied imported toolpath takes a copy of the
// outline that shows it on the drawing.
#include "document/bcdToolpathLink.h"

#include <gtest/gtest.h>

#include "document/BramlexCadDoc.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcSelectionList.h"
#include "geometry/veEntityGroup.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"

namespace {

// An imported toolpath shown by an outline with a picture on the active layer.
class OutlineCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.GetLayers().InsertLayer(new vcCadLayer(L"Layer 1"), -1);
        layer = doc.GetLayers().GetActiveLayer();
        outline = new vcCadToolpathOutline;
        auto* picture = new utImage;
        picture->Create(4, 4, 24);
        ASSERT_TRUE(outline->BuildFromImage(picture, {0, 0}, 20, 20, true));
        layer->AddObject(outline, true);
        auto* shown = new veEntityGroup;
        shown->AddGuid(outline->GetGuid());
        imported = new mcToolpath(L"Relief", nullptr, mcToolpathPosData(), shown);
        imported->GetParameterList().SetString(L"ToolpathType", L"ImportedToolpath");
        ASSERT_TRUE(theToolpathManager.AddToolpath(imported));
        outline->AddToolpathId(imported->GetUUID());
    }
    void TearDown() override
    {
        theToolpathManager.DeleteAll();
        doc.GetSelectionList().Clear();
    }
    int Outlines() const
    {
        int n = 0;
        for (vcCadObject* object : layer->GetObjects())
            n += dynamic_cast<vcCadToolpathOutline*>(object) != nullptr;
        return n;
    }

    BramlexCadDoc doc;
    vcCadLayer* layer = nullptr;
    vcCadToolpathOutline* outline = nullptr;
    mcToolpath* imported = nullptr;
};

}  // namespace

TEST_F(OutlineCopyTest, ACopiedImportedToolpathGetsItsOwnOutline)
{
    layer->SetVisible(false);
    mcToolpath* copy = theToolpathManager.DuplicateToolpath(imported->GetUUID(), false, true);
    ASSERT_TRUE(copy);
    EXPECT_EQ(Outlines(), 2);
    EXPECT_TRUE(layer->IsVisible());
    // The clone is the only selection, lists the copy, and the copy's vectors are the clone.
    ASSERT_EQ(doc.GetSelectionList().GetCount(), 1);
    auto* clone = dynamic_cast<vcCadToolpathOutline*>(doc.GetSelectionList().GetHead());
    ASSERT_TRUE(clone);
    ASSERT_NE(clone, outline);
    ASSERT_EQ(clone->GetToolpathIdCount(), 1);
    EXPECT_EQ(clone->GetToolpathId(0), copy->GetUUID());
    ASSERT_TRUE(copy->GetVectorGroup());
    ASSERT_EQ(copy->GetVectorGroup()->GetCount(), 1);
    EXPECT_EQ(copy->GetVectorGroup()->GetGuid(0), clone->GetGuid());
    EXPECT_EQ(outline->GetToolpathIdCount(), 1);  // the original keeps its own
    EXPECT_EQ(*clone->GetImage(), *outline->GetImage());
    // One undo step takes the clone away again.
    EXPECT_EQ(doc.GetUndoManager().GetUndoCount(), 1);
    doc.GetSelectionList().Clear();
    doc.EditUndo();
    EXPECT_EQ(Outlines(), 1);
}

TEST_F(OutlineCopyTest, OtherToolpathsCopyNoOutline)
{
    imported->GetParameterList().SetString(L"ToolpathType", L"Profile");
    ASSERT_TRUE(theToolpathManager.DuplicateToolpath(imported->GetUUID(), false, true));
    EXPECT_EQ(Outlines(), 1);
    EXPECT_EQ(doc.GetUndoManager().GetUndoCount(), 0);
}
