// The drawing's stand-in job drawn into a recording canvas: a 400 x 400 pixel view at ten pixels
// a unit with the origin at its lower left, the select tool current.
#pragma once
#include <gtest/gtest.h>

#include "drawing/tests/TestDrawingHost.h"
#include "drawing/vcCadView.h"
#include "drawing/vcRecordingCanvas.h"

class RecordedDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.SetDocument(&doc);
        view.SetCanvas(&canvas);
        view.SetClientSize(400, 400);
        view.SetScale(10);
        view.SetOrigin({0, 0});
        doc.ActivateTool(L"vcSelectTool");
    }

    TestDrawingHost doc;
    vcCadView view;
    vcRecordingCanvas canvas;
};
