// Brings a DXF drawing into the open job: the drawing is read into layers of its own, then each of
// its layers either adds its objects to the job's layer of exactly the same name or joins the job as
// a new layer. With undo the whole import is one step, the imported objects end selected, and new
// layers go again when it is undone. A failed read, and a drawing that gives no vectors at all, leave
// the job as it was and record nothing.
#pragma once

#include "import/dxfImport.h"

#include <string>

class geBox2;
class umUndoDocument;
class umUndoRedoManager;
class vcCadLayerManager;
class vcSelectionList;

class dxfJobImport {
public:
    // Undo kinds (string ids): the import as a whole and each layer it adds.
    static constexpr int32_t IdsVectorImport = 509;
    static constexpr int32_t IdsLayerCreated = 457;
    // The message of a failed import; the reason follows on its own line.
    static constexpr const wchar_t* FailedText = L"Failed to import data";

    // document gives the job's layers and selection; undo may be null when nothing is recorded.
    dxfJobImport(umUndoDocument* document, umUndoRedoManager* undo) : m_document(document), m_undo(undo) {}

    // Reads the file (leniently at once with recover) and moves its layers and objects into the job.
    // bounds, when given, become the extents of what was imported. False when the read failed or
    // the drawing gave nothing to import.
    bool ImportVectorFile(const std::string& path, bool withUndo, geBox2* bounds, bool recover, bool metric,
                          const dxfImport::RetryQuestion& retry = {});
    // The same from bytes in memory.
    bool ImportVectorBuffer(std::string_view bytes, bool withUndo, geBox2* bounds, bool recover, bool metric,
                            const dxfImport::RetryQuestion& retry = {});

    // The progress callback of the reads (answering false cancels one: nothing is imported).
    void SetProgress(std::function<bool(int percent)> progress) { m_import.SetProgress(std::move(progress)); }
    // Asked once the drawing is read, before the job changes (a progress bar drops its Cancel
    // there): false stops the import as a cancelled read does, nothing imported.
    void SetBeforeMerge(std::function<bool()> proceed) { m_beforeMerge = std::move(proceed); }
    // Whether the last import was cancelled, while reading or before the merge.
    bool WasCancelled() const { return m_stopped || m_import.WasCancelled(); }

    // The read of the last import: its failure reason and, after a lenient read, its findings.
    const dxfImport& GetImport() const { return m_import; }
    // "Failed to import data" and the reason on the next line; for a drawing that gave nothing,
    // what it holds and what of it the import leaves out.
    std::wstring GetFailureMessage() const;
    // Whether the last import read the drawing but found nothing in it to import.
    bool ImportedNothing() const { return m_nothing; }
    // After an import: how the drawing was scaled into the job's units and what was left out;
    // empty when neither applies.
    std::wstring GetStatusMessage() const;

private:
    bool Merge(bool withUndo, geBox2* bounds);

    umUndoDocument* m_document;
    umUndoRedoManager* m_undo;
    dxfImport m_import;
    bool m_metric = true;
    bool m_nothing = false;
    bool m_stopped = false;
    std::function<bool()> m_beforeMerge;
};
