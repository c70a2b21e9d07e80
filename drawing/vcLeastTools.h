// Least forms of the tools whose behaviour is built later (tabs,
// zoom, pan, bitmap select, measuring), and the headers of the tools built out. Each derives from the base its full form
// has, so the document can create and switch between all of them, and each gives way to the
// select tool on Escape. A tool moves to its own files when it is built out.
#pragma once
#include "drawing/vcArcTool.h"
#include "drawing/vcDrawCircleTool.h"
#include "drawing/vcDrawEllipseTool.h"
#include "drawing/vcDrawPolylineTool.h"
#include "drawing/vcDrawRectangleTool.h"
#include "drawing/vcDrawTool.h"
#include "drawing/vcHandleEditTool.h"
#include "drawing/vcSelectTool.h"
#include "drawing/vcTxtEntryTool.h"
#include "drawing/vcTxtKernTool.h"

#define VC_LEAST_SELECT_TOOL(cls)                                                                      \
    class cls : public vcSelectTool {                                                                  \
        DECLARE_DYNAMIC(cls)                                                                           \
    public:                                                                                            \
        cls(const std::wstring& name, BramlexCadDoc* document) : vcSelectTool(name, document) {}       \
        void OnKeyDown(vcCadView*, int key, int, unsigned, vcPixel, gePoint2) override { EndOnEscape(key); } \
    };

VC_LEAST_SELECT_TOOL(vcToolpathTabTool)
VC_LEAST_SELECT_TOOL(vcMeasureTool)
#undef VC_LEAST_SELECT_TOOL

// Selects one object at a time by clicking, never transforms.
class vcBitmapSelectTool : public vcSelectTool {
    DECLARE_DYNAMIC(vcBitmapSelectTool)
public:
    vcBitmapSelectTool(const std::wstring& name, BramlexCadDoc* document) : vcSelectTool(name, document, true, false) {}
    void OnKeyDown(vcCadView*, int key, int, unsigned, vcPixel, gePoint2) override { EndOnEscape(key); }
};

#define VC_LEAST_DRAW_TOOL(cls, base)                                                                  \
    class cls : public base {                                                                          \
        DECLARE_DYNAMIC(cls)                                                                           \
    public:                                                                                            \
        cls(const std::wstring& name, BramlexCadDoc* document, int cursorId) : base(name, document, cursorId) {} \
    };

VC_LEAST_DRAW_TOOL(vcZoomTool, vcDrawTool)
#undef VC_LEAST_DRAW_TOOL

class vcPanTool : public vcCadTool {
    DECLARE_DYNAMIC(vcPanTool)
public:
    vcPanTool(const std::wstring& name, BramlexCadDoc* document, int cursorId);
    void OnKeyDown(vcCadView* view, int key, int repeat, unsigned keyFlags, vcPixel cursorPixel,
                   gePoint2 cursorPoint) override;
    int GetShownCursor() const override { return m_cursorId; }

private:
    int m_cursorId;
};
