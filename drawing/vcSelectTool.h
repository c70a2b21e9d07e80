// The default tool and the base of every tool that selects objects. This is its least form: the
// handle mode and the sticky switch the document sets; selecting by mouse comes with the drawing
// tools.
#pragma once
#include "drawing/vcCadTool.h"

class vcSelectTool : public vcCadTool {
    DECLARE_DYNAMIC(vcSelectTool)
public:
    vcSelectTool(const std::wstring& name, BramlexCadDoc* document, int handleMode = 0, bool sticky = true);

    int GetHandleMode() const { return m_handleMode; }
    void SetHandleMode(int mode) { m_handleMode = mode; }
    bool IsSticky() const { return m_sticky; }
    void SetSticky(bool sticky) { m_sticky = sticky; }

protected:
    // Tools derived from this one that are not built out yet give way to the select tool on Escape.
    void EndOnEscape(int key);

private:
    int m_handleMode;
    bool m_sticky;
};
