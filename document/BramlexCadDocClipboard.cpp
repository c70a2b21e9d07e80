// Copy, cut and paste of drawing objects through the private clipboard format. The same block
// carries the select tool's drag copies in memory, so those never touch the desktop's clipboard.
#include <algorithm>
#include <chrono>
#include <thread>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdClipboard.h"
#include "document/bcdComponentSelection.h"
#include "document/bcdNoticeStyle.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/vcCadView.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcComponentObjects.h"
#include "platform/vcKeyState.h"
#include "platform/CArchive.h"
#include "util/utMessageBox.h"

namespace {
constexpr double MillimetresToInches = 0.03937007874015748;
constexpr double InchesToMillimetres = 25.4;

// The list that goes into a block: the objects in order, without toolpath outlines.
void CopyableObjects(const vcCadObjectList* from, vcCadObjectList& into)
{
    if (!from)
        return;
    for (vcCadObject* object : *from)
        if (!vcIsOfClassNamed(object, "vcCadToolpathOutline"))
            into.AddTail(object);
}

// A block read back: the owning list (null when the block does not read) and its units. The
// bytes may come from any program, so they are read as any untrusted archive: counts bounded by
// the bytes left, registered drawing classes only, each object owned once.
std::unique_ptr<vcCadObjectList> ReadBlock(const std::vector<uint8_t>& block, bool& millimetres)
{
    CMemFile file(block);
    try {
        CArchive ar(&file, CArchive::load);
        int32_t version = 0;
        ar >> version;
        if (version != BramlexCadDoc::clipboardVersion)
            throw PersistError(L"BramlexCadDoc::DoEditPaste - wrong version");
        uint8_t flag = 0;
        uint8_t metric = 0;
        ar >> flag >> metric;
        millimetres = metric != 0;
        bool created = false;
        CObject* read = ar.ReadObject(RUNTIME_CLASS(vcCadObjectList), &created);
        if (!read)
            return std::make_unique<vcCadObjectList>(true);
        if (!created)
            return nullptr;
        std::unique_ptr<vcCadObjectList> list(static_cast<vcCadObjectList*>(read));
        list->SetOwning(true);
        return list;
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    } catch (const PersistError&) {
    }
    return nullptr;
}
}  // namespace

bool BramlexCadDoc::WriteClipboardBlock(const vcCadObjectList* list, bool millimetres, std::vector<uint8_t>& block)
{
    vcCadObjectList objects(false);
    CopyableObjects(list, objects);
    if (objects.IsEmpty())
        return false;
    CMemFile file;
    try {
        CArchive ar(&file, CArchive::store);
        ar << clipboardVersion << uint8_t(0) << uint8_t(millimetres ? 1 : 0);
        ar.WriteObject(&objects);
        ar.Close();
    } catch (const CArchiveException&) {
        return false;
    } catch (const CFileException&) {
        return false;
    } catch (const PersistError&) {
        return false;
    }
    block = file.Detach();
    return true;
}

bool BramlexCadDoc::CopySelectionToBlock(std::vector<uint8_t>& block)
{
    if (m_selection.IsEmpty() || !GetView())
        return false;
    return WriteClipboardBlock(&m_selection, GetAppServices().IsJobMetric(), block);
}

bool BramlexCadDoc::PasteBlock(const std::vector<uint8_t>& block, bool useOwnLayers, bool showHiddenActiveLayer)
{
    bool millimetres = false;
    std::unique_ptr<vcCadObjectList> pasted;
    // Nothing of the job changes before the block is read whole: a Cancel while it is read, or
    // before the commit, leaves the job as it was.
    if (!CancellablePart([&] { return (pasted = ReadBlock(block, millimetres)) != nullptr; }) || !CommitToStep())
        return false;
    if (showHiddenActiveLayer) {
        vcCadLayer* active = m_layers.GetActiveLayer();
        if (active && !active->IsVisible()) {
            active->SetVisible(true);
            active->NotifyChanged();
        }
    }
    if (!pasted->IsEmpty()) {
        m_selection.Clear();
        // A copied component preview first gets its own component, then its own id: renewing
        // the id alone would turn the original's component over to the copy.
        for (vcCadObject* object : *pasted)
            vcDuplicateCopiedComponents(object);
        pasted->RegenerateIds();
        AddUndoState(std::make_unique<umVectorCreateState>(KindPaste, pasted.get()));
        const bool metricJob = GetAppServices().IsJobMetric();
        if (millimetres != metricJob) {
            const double factor = millimetres ? MillimetresToInches : InchesToMillimetres;
            const geMatrix3 scaling = geMatrix3::Scaling({factor, factor});
            for (vcCadObject* object : *pasted)
                if (!IsComponentObject(object) && object->SupportsOperation(vcOpScale))
                    object->Transform(scaling);
        }
        vcCadObjectList placed(pasted.get());
        m_layers.AddObjects(pasted.get(), useOwnLayers, false);
        m_selection.AddList(&placed, false);
    }
    RedrawView(true);
    GetShell().UpdateSelectionStatus();
    return true;
}

namespace {
// The list that goes into a block written under a step's bar: false for none.
bool CopyableSelection(const vcCadObjectList& selection, vcCadObjectList& objects)
{
    CopyableObjects(&selection, objects);
    return !objects.IsEmpty();
}
}  // namespace

bool BramlexCadDoc::WriteClipboardData(const vcCadObjectList* list)
{
    if (!list || list->IsEmpty() || !GetView())
        return false;
    std::vector<uint8_t> block;
    // A Cancel while the block is written, or before the commit, leaves the clipboard as it was.
    return CancellablePart([&] { return WriteClipboardBlock(list, GetAppServices().IsJobMetric(), block); }) &&
           CommitToStep() && SetClipboardBlock(block);
}

bool BramlexCadDoc::SetClipboardBlock(const std::vector<uint8_t>& block)
{
    bcdClipboard& clipboard = bcdGetClipboard();
    if (!clipboard.Open())
        return false;
    const bool set = clipboard.SetData(block);
    if (!set)
        utMessageBoxId(IdsCopyFailed, StyleNotice);
    clipboard.Close();
    return set;
}

bool BramlexCadDoc::CopySelectionToClipboard()
{
    if (m_selection.IsEmpty() || !GetView())
        return false;
    vcCadObjectList objects(false);
    return CopyableSelection(m_selection, objects) && WriteClipboardData(&objects);
}

bool BramlexCadDoc::ReadClipboardBlock(std::vector<uint8_t>& block)
{
    bcdClipboard& clipboard = bcdGetClipboard();
    // What the clipboard holds is asked of the clipboard itself here, not of the answer the update
    // rules keep: another program may have changed it since.
    if (!GetView())
        return false;
    if (!clipboard.Open()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!clipboard.Open()) {
            utMessageBoxId(IdsClipboardBusy, StyleNotice);
            return false;
        }
    }
    const bool got = clipboard.GetData(block);
    clipboard.Close();
    return got;
}

bool BramlexCadDoc::DoEditPaste(bool useOwnLayers, bool showHiddenActiveLayer)
{
    std::vector<uint8_t> block;
    return ReadClipboardBlock(block) && PasteBlock(block, useOwnLayers, showHiddenActiveLayer);
}

void BramlexCadDoc::OnEditCopy()
{
    if (IsAppWorking() || m_selection.IsEmpty() || !GetView())
        return;
    const size_t objects = static_cast<size_t>(std::max(0, m_selection.GetCount()));
    if (objects < LargeStepObjects) {
        CopySelectionToClipboard();
        return;
    }
    // Each object is written into the clipboard's block.
    RunUnderStepBar(IdsCopying, L"Copying", objects, [this] { CopySelectionToClipboard(); }, true);
}

void BramlexCadDoc::OnEditCut()
{
    if (IsAppWorking() || m_selection.IsEmpty() || !GetView())
        return;
    auto cut = [this] {
        vcCadObjectList objects(false);
        std::vector<uint8_t> block;
        if (!CopyableSelection(m_selection, objects) ||
            !CancellablePart([&] { return WriteClipboardBlock(&objects, GetAppServices().IsJobMetric(), block); }))
            return;
        // The delete step's copy of the objects, the other long part, is made while Cancel still
        // leaves everything as it was. Components leave the model first, so with them it is made
        // after that, as the delete makes it.
        std::unique_ptr<umUndoRedoState> deleted;
        if (bcdComponentSelection::GetIds(m_selection).empty() && !CancellablePart([&] {
                auto state = std::make_unique<umVectorDeleteState>(KindDeleteBatch, &m_selection);
                const bool copied = state->HasFirstFile();
                deleted = std::move(state);
                return copied;
            }))
            return;
        // From here the clipboard and the drawing change: the bar shows no Cancel. A clipboard
        // that takes nothing leaves the drawing whole.
        if (!CommitToStep() || !SetClipboardBlock(block))
            return;
        AddUndoState(std::make_unique<umBatchUndoRedoState>(KindCut, true));
        DeleteSelectionWithUndo(std::move(deleted));
        AddUndoState(std::make_unique<umBatchUndoRedoState>(KindCut, false));
    };
    const size_t objects = static_cast<size_t>(std::max(0, m_selection.GetCount()));
    if (objects < LargeStepObjects) {
        cut();
        return;
    }
    // Each object is written to the clipboard's block, then copied for the undo step; both can
    // be cancelled. Taking the objects out, after, is quick.
    RunUnderStepBar(IdsCutting, L"Cutting", 2 * objects, cut, true);
}

void BramlexCadDoc::OnEditPaste()
{
    if (IsAppWorking())
        return;
    const bool ownLayers = vcIsKeyDown(VK_SHIFT);
    std::vector<uint8_t> block;
    auto paste = [&] {
        if (PasteBlock(block, ownLayers, true)) {
            RedrawView(true);
            GetShell().UpdateSelectionStatus();
        }
    };
    // A stored drawing object takes 200 bytes at the least: a block that may hold many objects is
    // pasted under a bar, each read and put into the drawing. The bar moves by a closer measure,
    // a circle's 450 bytes. Cancel holds until the block is read whole; putting the objects into
    // the drawing, after, is quick.
    constexpr size_t leastBytesPerObject = 200, bytesPerCircle = 450;
    auto large = [&](size_t bytes) { return bytes / leastBytesPerObject >= LargeStepObjects; };
    auto ticks = [&](size_t bytes) { return 2 * std::max<size_t>(1, bytes / bytesPerCircle); };
    // Our own copy still on the clipboard tells its size at once: its bar comes before it is read.
    if (const size_t known = bcdGetClipboard().KnownDataSize(); large(known)) {
        RunUnderStepBar(IdsPasting, L"Pasting", ticks(known), [&] {
            if (ReadClipboardBlock(block))
                paste();
        }, true);
        return;
    }
    if (!ReadClipboardBlock(block))
        return;
    if (!large(block.size())) {
        paste();
        return;
    }
    RunUnderStepBar(IdsPasting, L"Pasting", ticks(block.size()), paste, true);
}

bool BramlexCadDoc::CanPaste() const
{
    return !IsAppWorking() && bcdGetClipboard().IsFormatAvailable();
}
