// Drawing imports into the open job: DXF through the DXF importer, PostScript, EPS, AI and PDF
// through the PostScript importer.
#include <filesystem>
#include <memory>
#include <system_error>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdImportUI.h"
#include "document/bcdFormatText.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umLayerUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/veEntityGroup.h"
#include "import/PScriptImporter.h"
#include "import/dxfJobImport.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"

namespace {
bcdImportUI* s_importUI = nullptr;

bcdImportUI& NullImportUI()
{
    static bcdImportUI none;
    return none;
}
}  // namespace

// The pointer is kept without ownership, so the object must outlive its use here; null goes back
// to the shared default object, which spares callers a null check.
void BramlexCadDoc::SetImportUI(bcdImportUI* ui)
{
    s_importUI = ui;
}

bcdImportUI& BramlexCadDoc::GetImportUI()
{
    return s_importUI ? *s_importUI : NullImportUI();
}

bool BramlexCadDoc::ImportVectorFile(const std::wstring& path, geBox2& bounds)
{
    return ImportVectorFile(path, std::wstring(), &bounds, false);
}

bool BramlexCadDoc::ImportVectorFile(const std::wstring& path, const std::wstring& /*name*/, geBox2* bounds,
                                     bool withUndo)
{
    if (bounds)
        bounds->Reset();
    // A file that holds something else than a DXF is said to be so, not read as a damaged DXF.
    if (RefuseWrongFileKind(path, false))
        return false;
    bcdImportUI& ui = GetImportUI();
    const bool recover = ui.IsShiftDown();
    const std::string native = utNativePath(path);

    dxfJobImport import(this, &m_undo);
    // A long read shows a bar; its cancel button stops the read before anything reaches the job.
    std::unique_ptr<utProgressBar> bar;
    std::error_code ec;
    // The error_code form does not throw: when the size can't be read, the import simply runs
    // without a bar and reports the trouble itself.
    const auto size = std::filesystem::file_size(std::filesystem::path(native), ec);
    if (!ec && size >= ImportProgressBytes)
        bar = ui.MakeProgressBar(ImportProgressText);
    int shown = -1;
    if (bar) {
        // On screen before the file is loaded and scanned, which a big drawing takes a while for.
        shown = 0;
        bar->SetPercent(0);
        import.SetProgress([&](int percent) {
            // Only a changed percent reaches the bar, so repeated reports cost nothing and Cancel
            // is polled once per step of the percentage.
            if (percent == shown)
                return true;
            shown = percent;
            return bar->SetPercent(percent) && !bar->IsCancelled();
        });
        // Read whole: the drawing goes into the job, which a Cancel could no longer stop halfway.
        import.SetBeforeMerge([&] { return !bar->DropCancel(); });
    }
    // The reason, if there is one, stands above the question with a blank line between; only Yes
    // answers true.
    const auto retry = [&](const std::wstring& reason) {
        std::wstring question = reason.empty() ? std::wstring() : reason + L"\n\n";
        question += utGetString(IdsImportRetry);
        return utMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    const bool ok = import.ImportVectorFile(native, withUndo, bounds, recover, GetJobMaterialBlock().IsMetric(), retry);
    // The hooks above refer to this bar and would dereference null from here on, so the import
    // must have finished reading. It also takes the bar away before a message box opens.
    bar.reset();
    ui.ShowStatusText(ok ? import.GetStatusMessage() : std::wstring());
    // A drawing that gave nothing records no step and says what it held, in one message.
    if (!ok) {
        // The import was handed these bounds and may have widened them before it failed; callers
        // get them reset on failure.
        if (bounds)
            bounds->Reset();
        // A user who cancelled gets no message, only the false result.
        if (!import.WasCancelled())
            utMessageBox(import.GetFailureMessage(), MB_USERICON);
        return false;
    }
    if (import.GetImport().WasRecoverRead() && !import.GetImport().GetAuditReports().empty())
        ui.ShowAuditReports(import.GetImport().GetAuditReports());
    return true;
}

// ---------------------------------------------------------------------------------------------
// PostScript, EPS, AI and PDF

namespace {
// A text of the language bundle with one "%d", filled; the fallback when the bundle lacks it.
std::wstring FormatNumber(unsigned id, const wchar_t* fallback, int number)
{
    // An empty text counts as missing. With the fallback "Page %d" and the number 3 the result is
    // "Page 3".
    std::wstring format;
    if (!utLoadFormatString(id, "%d", format) || format.empty())
        format = fallback;
    return bcdFormatText(format, number);
}

std::wstring WithCause(std::wstring text, const std::wstring& cause)
{
    if (!cause.empty())
        text += L"\n\n" + cause;
    return text;
}
}  // namespace

// The empty name means no undo step and no layer named after the drawing.
bool BramlexCadDoc::ImportPostScriptFile(const std::wstring& path, geBox2& bounds)
{
    return ImportPostScriptFile(path, std::wstring(), &bounds, nullptr);
}

bool BramlexCadDoc::ImportPostScriptFile(const std::wstring& path, const std::wstring& name, geBox2* bounds,
                                         veEntityGroup* entityGroup)
{
    if (bounds)
        bounds->Reset();
    HideSplashScreen();
    std::unique_ptr<utProgressBar> bar = GetImportUI().MakeProgressBar(ConvertProgressText);
    // The converter gives no measure of its progress: the bar only moves to show it is alive.
    int step = 0;
    // The bar runs 5, 10, up to 95 and then starts again at 0. Without a bar the answer is always
    // to go on, so there is nothing to cancel with.
    const auto keepGoing = [&] {
        if (!bar)
            return true;
        step = (step + 5) % 100;
        return bar->SetPercent(step) && !bar->IsCancelled();
    };
    // The conversion runs inside the constructor, which is why the status can be read right after
    // it and the bar is dropped on the next line.
    PScriptImporter importer(path, GetProgramFolder(), keepGoing);
    bar.reset();
    if (importer.GetStatus() == PScriptImporter::StatusCancelled)
        return false;
    // Here the importer's own text says everything; the other failures below wrap it in a message
    // with the error number.
    if (importer.GetStatus() == PScriptImporter::StatusNotThisKind) {
        utMessageBox(importer.GetErrorText(), MB_USERICON);
        return false;
    }
    if (importer.GetStatus() != PScriptImporter::StatusOk) {
        utMessageBox(WithCause(FormatNumber(IdsPostScriptFailed, L"The drawing could not be converted (error %d).",
                                            importer.GetStatus()),
                               importer.GetErrorText()),
                     MB_USERICON);
        return false;
    }
    std::unique_ptr<vdContourGroup> contours = importer.DetachContours(GetJobMaterialBlock().IsMetric());
    if (!contours) {
        std::wstring text = utGetString(IdsPostScriptNothing);
        if (text.empty())
            text = L"The drawing holds no vectors to import.";
        utMessageBox(WithCause(text, importer.GetErrorText()), MB_USERICON);
        return false;
    }
    // Must come before the loop below, which empties the group contour by contour.
    if (bounds)
        contours->AddExtentsTo(*bounds);

    // From 2 to 199 pages each page gets its own layer; a drawing of 1 page, or of 200, goes into
    // a single one.
    const int pages = importer.GetPageNumber();
    const bool perPage = pages >= 2 && pages <= 199;
    // The name does double duty: it turns undo on and names the new layer. The batch opens only
    // now, after the early returns, so a failed conversion leaves no half-open batch.
    const bool withUndo = !name.empty();
    if (withUndo)
        AddUndoState(std::make_unique<umBatchUndoRedoState>(dxfJobImport::IdsVectorImport, true));
    // Answers null when the layer list refuses the layer, which is then still ours to delete. The
    // undo state is recorded only after the insertion succeeded.
    const auto newLayer = [&](const std::wstring& layerName) -> vcCadLayer* {
        auto* layer = new vcCadLayer(layerName);
        if (!m_layers.InsertLayer(layer, -1)) {
            delete layer;
            return nullptr;
        }
        if (withUndo)
            m_undo.Push(std::make_unique<umLayerCreateState>(dxfJobImport::IdsLayerCreated, layer));
        return layer;
    };
    vcCadLayer* single = nullptr;
    // With undo the drawing gets a fresh layer of its own; without it the active layer is used,
    // and a default one is made only if none is active. The result may still be null, which the
    // loop handles.
    if (!perPage) {
        if (withUndo)
            single = newLayer(m_layers.MakeUniqueLayerName(utGetString(IdsImportLayer) + L" - " + name));
        else if (!(single = m_layers.PeekActiveLayer()))
            single = newLayer(utGetString(IdsDefaultLayer));
    } else if (!withUndo && bounds) {
        bounds->AddXY(0.0, 0.0);
    }

    veEntityGroup made;
    bool ok = true;
    // Each contour leaves the group here, so from this point it must either go into an object or
    // be deleted.
    while (vdContour* contour = contours->RemoveFirstContour()) {
        vcCadLayer* layer = single;
        if (perPage) {
            // The contour's id carries its page number until it is cleared below. Ids outside 0 to
            // 199 count as page 1, so 250 lands on "Page 1".
            int page = contour->GetId();
            if (page < 0 || page > 199)
                page = 1;
            const std::wstring layerName = FormatNumber(IdsPageLayer, L"Page %d", page);
            // Looking the name up first gathers all contours of one page on one layer, and also
            // reuses a layer of that name already in the job.
            layer = m_layers.FindLayerByName(layerName);
            if (!layer)
                layer = newLayer(layerName);
        }
        if (!layer)
            layer = m_layers.PeekActiveLayer();
        // Breaking out instead of returning lets the undo batch be closed below. Objects already
        // added stay in the job although the result is false.
        if (!layer) {
            delete contour;
            ok = false;
            break;
        }
        contour->SetId(-1);
        auto* object = new vcCadContour(contour);
        layer->AddObject(object, false);
        made.AddGuid(object->GetGuid());
        // The caller's group is appended to, not cleared, and the first UUID switches it to UUID
        // mode.
        if (entityGroup)
            entityGroup->AddGuid(object->GetGuid());
    }
    if (withUndo) {
        // With no objects made there is no creation to record, but the closing state must follow
        // regardless to match the opening one.
        if (made.GetCount() > 0)
            AddUndoState(std::make_unique<umVectorCreateState>(dxfJobImport::IdsVectorImport, &made));
        AddUndoState(std::make_unique<umBatchUndoRedoState>(dxfJobImport::IdsVectorImport, false));
    }
    RedrawView();
    return ok;
}
