/*
 * Passes files let go over the drawing to an importer made for the view's open job, and refuses
 * the drop when a step before that fails.
 */
#include "drawing/windows/vcCadViewDropTarget.h"

#include <string>
#include <vector>

#include "drawing/windows/vcCadViewCanvas.h"
#include "drawing/vcDroppedFiles.h"

bool vcCadViewDropTarget::OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files)
{
    vcDrawingHost* document = m_canvas.GetView().GetDocument();
    if (!document)
        return false;
    std::vector<std::wstring> names;
    for (const wxString& file : files)
        names.push_back(file.ToStdWstring());
    std::wstring path;
    // The path only decides whether the drop is accepted; the importer still gets the whole list.
    if (!vcGetDroppedFileName(names, path) || !vcIsAcceptedDropFile(path))
        return false;
    std::unique_ptr<vcDropImporter> importer = vcMakeDropImporter(*document);
    if (!importer)
        return false;
    // The point where the file was let go, as the drop gives it.
    return vcDispatchDroppedFiles(*importer, names, {x, y});
}
