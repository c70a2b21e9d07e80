/*
 * Turns a refusal into at most one message box, choosing by its kind where the wording comes from:
 * the tool's own validation, a string id, a ready text or a format filled with the tool's name.
 */
#include "operations/uiFormRefusal.h"

#include <cstdio>
#include <vector>

#include "machining/BuilderMessages.h"
#include "operations/uiOperationNotice.h"
#include "tools/mcTool.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"

void uiShowFormRefusal(const FormRefusal& refusal)
{
    switch (refusal.kind) {
    case FormRefusalKind::ToolValues:
        // The tool form's own message box.
        if (refusal.tool)
            refusal.tool->GetToolData().Validate(true, true, false);
        break;
    case FormRefusalKind::Setting: utMessageBoxId(refusal.stringId, kOperationNoticeStyle); break;
    case FormRefusalKind::ToolTooLarge: utMessageBox(refusal.text, kOperationNoticeStyle); break;
    case FormRefusalKind::ToolKind: {
        std::wstring format;
        if (!refusal.tool || !utLoadFormatString(BuilderMessage::ToolKindRefused, "%ls", format))
            break;
        // Room for the whole format, the name and the end mark: "No %ls" with "Drill" gets 6 + 5 +
        // 1 = 12 characters, and the result needs 9.
        std::vector<wchar_t> text(format.size() + refusal.tool->GetName().size() + 1);
        const int n = std::swprintf(text.data(), text.size(), format.c_str(), refusal.tool->GetName().c_str());
        if (n > 0)
            utMessageBox(std::wstring(text.data(), static_cast<size_t>(n)), kOperationNoticeStyle);
        break;
    }
    default: break;
    }
}
