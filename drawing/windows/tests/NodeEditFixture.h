// A job with a view for the node-editing tests: contours built span by span, the shipped undo
// texts, and the node-editing tool made current.
#pragma once
#include <memory>
#include <vector>

#include "document/tests/EditFixture.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/vcContourHandleList.h"
#include "drawing/vcHandleEditTool.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "util/tests/utTestStrings.h"

// Gives node-editing tests their contours, handle lists and active tool on top of EditFixture. A
// test builds a contour with Lines, wraps it in an object and asks HandlesOf for its handles. The
// lists vector owns what HandlesOf creates, so the raw pointers it returns are borrowed from the
// fixture.
class NodeEditFixture : public EditFixture {
protected:
    NodeEditFixture() { utSetStringSource(std::make_shared<utMapStrings>(utShippedEnglishStrings())); }

    // An open polyline through the points.
    static vdContour* Lines(const std::vector<gePoint2>& points)
    {
        // Three points give two spans, 0-1 and 1-2; with fewer than two points the contour stays
        // empty.
        auto* c = new vdContour(0.001);
        for (size_t i = 1; i < points.size(); ++i)
            c->AddLine(points[i - 1], points[i]);
        return c;
    }
    vcContourHandleList* HandlesOf(vcCadContour* object)
    {
        // Growing the vector moves the owners, not the lists, so pointers returned earlier stay
        // valid.
        lists.emplace_back(static_cast<vcContourHandleList*>(object->CreateHandles()));
        return lists.back().get();
    }
    vcContourHandle* H(vcContourHandleList* list, int index) { return list->ContourHandleAt(index); }
    int Undos() { return doc->GetUndoManager().GetUndoCount(); }
    vcHandleEditTool* ActivateNodeTool()
    {
        doc->ActivateHandleEditTool();
        auto* tool = dynamic_cast<vcHandleEditTool*>(doc->GetCurrentTool());
        tool->EnableSnapping(false);
        return tool;
    }
    static void ExpectPoint(const gePoint2& p, double x, double y, double tol = 1e-9)
    {
        EXPECT_NEAR(p.x, x, tol);
        EXPECT_NEAR(p.y, y, tol);
    }

    // Destroyed before the members of EditFixture, so the handle lists go before the document.
    std::vector<std::unique_ptr<vcContourHandleList>> lists;
};
