// The toolpath manager's work on whole toolpaths: duplicating, unique names, deep copies,
// simulation with a Z floor, the check against the material and recalculating everything.
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <new>
#include <stdexcept>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "platform/vcKeyState.h"
#include "toolpath/mcWrappedDisplayQuestion.h"
#include "geometry/vdProgress.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "toolpath/mcRotaryWrap.h"
#include "geometry/veEntityGroup.h"
#include "toolpath/mcOperationKinds.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathDocument.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathManagerEditing.h"
#include "toolpath/mcToolpathMonitor.h"
#include "util/utMessageBox.h"
#include "util/utNumberFormat.h"
#include "util/utParameter.h"
#include "util/utStringTable.h"
#include "geometry/b3dDrawableList.h"

namespace {
constexpr unsigned IdsRecalculating = 116;
constexpr unsigned IdsMaterialChanged = 237;
constexpr unsigned IdsBelowMaterialHead = 238;
constexpr unsigned IdsBelowMaterialLine = 239;
constexpr unsigned IdsBelowMaterialTail = 240;

constexpr unsigned IdsImportedNotRecalculated = 670;

std::map<std::wstring, mcToolpathManager::Rebuilder>& Rebuilders()
{
    // Built on first use, so a registration that runs during static initialisation in another
    // source file finds the map already constructed.
    static std::map<std::wstring, mcToolpathManager::Rebuilder> rebuilders;
    return rebuilders;
}

std::map<std::wstring, mcToolpathManager::Editor>& Editors()
{
    // Local for the same reason as the rebuilder map.
    static std::map<std::wstring, mcToolpathManager::Editor> editors;
    return editors;
}

// Forms of toolpath families this program keeps but does not edit or rebuild: passed over.
bool IsPassedOverFamily(const std::wstring& form)
{
    for (const wchar_t* name : mcPassedOverForms)
        if (form == name)
            return true;
    return false;
}

// Toolpaths of the older machining dialog name the profile or the pocket form from now on.
std::wstring RenameOlderForm(mcToolpath& toolpath, const std::wstring& form)
{
    if (form != mcOlderMachiningForm)
        return form;
    const utParameter* type = toolpath.GetParameterList().FindParameter(L"OperationType", utParamInt);
    // A toolpath without an integer OperationType gets -1 and so counts as a pocket; 0 alone
    // selects the profile form.
    const int operation = type ? type->GetInt() : -1;
    const std::wstring renamed = mcOperationKindOf(operation != 0 ? mcOperationKind::Pocket : mcOperationKind::Profile).formName;
    // Stored in the toolpath itself, so the rename outlasts this call even if no form opens or the
    // rebuild fails afterwards.
    toolpath.SetString(L"EditingDialog", renamed);
    return renamed;
}

// The format of id when it takes exactly the conversions given, else an empty text.
std::wstring Format(unsigned id, const char* conversions, const wchar_t* a, const wchar_t* b, const wchar_t* c = nullptr)
{
    std::wstring format;
    if (!utLoadFormatString(id, conversions, format))
        return {};
    // Room for the format and the full length of every argument, with 64 characters to spare for
    // the terminator and any padding the format asks for.
    size_t room = format.size() + 64;
    for (const wchar_t* arg : {a, b, c})
        room += arg ? std::wcslen(arg) : 0;
    std::wstring out(room, L'\0');
    // A null c selects the two-argument call, so the conversions passed by the caller must match
    // the number of texts given.
    const int n = c ? std::swprintf(out.data(), out.size(), format.c_str(), a, b, c)
                    : std::swprintf(out.data(), out.size(), format.c_str(), a, b);
    // swprintf returns a negative number when the text does not fit or cannot be converted; the
    // result is then empty. Otherwise the unused zeros at the end are cut off.
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}
}  // namespace

void mcToolpathManager::RegisterRebuilder(const std::wstring& editingDialog, Rebuilder rebuilder)
{
    // Registering a name again replaces its entry, and a null rebuilder removes it.
    if (rebuilder)
        Rebuilders()[editingDialog] = rebuilder;
    else
        Rebuilders().erase(editingDialog);
}

void mcToolpathManager::RegisterEditor(const std::wstring& editingDialog, Editor editor)
{
    if (editor)
        Editors()[editingDialog] = std::move(editor);
    else
        Editors().erase(editingDialog);
}

bool mcToolpathManager::HasEditor(const std::wstring& editingDialog)
{
    return Editors().count(editingDialog) > 0;
}

bool mcToolpathManager::HasRebuilder(const std::wstring& editingDialog)
{
    return Rebuilders().count(editingDialog) > 0;
}

void mcToolpathManager::EditToolpath(int index)
{
    // The wrapped-display check stands last because it may put a question to the user, which makes
    // sense only once the program is idle and a document is open.
    if (IsAppWorking() || !GetAppServices().HasOpenCadDoc() || mcIsBlockedByWrappedDisplay(true))
        return;
    mcToolpath* toolpath = GetToolpath(index);
    if (!toolpath)
        return;
    const utParameter* p = toolpath->GetParameterList().FindParameter(L"EditingDialog", utParamString);
    if (!p)
        return;
    std::wstring form = p->GetString();
    // Only the local form name is replaced here; the EditingDialog stored in the toolpath stays as
    // it was.
    if (vcIsKeyDown(VK_SHIFT) && vcIsKeyDown(VK_CONTROL))
        form = mcOperationKindOf(mcOperationKind::Imported).formName;
    form = RenameOlderForm(*toolpath, form);
    if (IsPassedOverFamily(form))
        return;
    auto it = Editors().find(form);
    if (it != Editors().end()) {
        it->second(*toolpath);
        return;
    }
    // A kind of ours whose form this program does not open says nothing; anything else is unknown.
    if (mcFindOperationKind(form))
        return;
    utMessageBox(L"Unknown toolpath type (Error:134)", 0x80);
}

bool mcEditImportedToolpath(mcToolpathManager& manager, int index)
{
    if (IsAppWorking() || !GetAppServices().HasOpenCadDoc() || mcIsBlockedByWrappedDisplay(true))
        return false;
    mcToolpath* toolpath = manager.GetToolpath(index);
    auto it = Editors().find(mcOperationKindOf(mcOperationKind::Imported).formName);
    // Tested from left to right: the editor runs only when both the toolpath and a registered
    // imported form exist, and its own answer is the result.
    return toolpath && it != Editors().end() && it->second(*toolpath);
}

bool mcToolpathManager::RecalculateToolpath(mcToolpath* toolpath, vdProgress* progress)
{
    if (!toolpath)
        return false;
    std::wstring form = toolpath->GetString(L"EditingDialog", L"?", true);
    form = RenameOlderForm(*toolpath, form);
    // Leaving such a toolpath alone counts as success here. RecalculateAll therefore sorts these
    // out before calling, or they would be listed as recalculated.
    if (IsPassedOverFamily(form))
        return true;
    // Tested before the registry, so a kind marked as not rebuilt gets the message even if a
    // rebuilder is registered for its form.
    if (const mcOperationKindEntry* kind = mcFindOperationKind(form); kind && !kind->rebuilt) {
        utMessageBoxId(IdsImportedNotRecalculated, 0x80);
        return false;
    }
    auto it = Rebuilders().find(form);
    // A rebuild may replace and delete the toolpath, so the pointer must not be used once the
    // rebuilder has run.
    if (it != Rebuilders().end())
        return it->second(toolpath, progress);
    utMessageBox(L"Unknown toolpath type (Error:1035)", 0x80);
    return false;
}

namespace {
// A copy's name is its original's with " [n]" after it: the name without that, and n (0 when the
// name has none).
std::wstring NameBase(const std::wstring& name, int* number = nullptr)
{
    if (number)
        *number = 0;
    const size_t open = name.rfind(L'[');
    // Names that do not end in a bracketed part with something before it come back whole, such as
    // "[3]" (nothing before it) or "Pocket []" (nothing inside).
    if (name.size() < 3 || name.back() != L']' || open == std::wstring::npos || open == 0 || open + 2 >= name.size())
        return name;
    const std::wstring digits = name.substr(open + 1, name.size() - open - 2);
    // Nine digits at most keep std::stoi within int: 999999999 fits, while a longer number could
    // throw. A longer one is treated as part of the name.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](wchar_t ch) { return std::iswdigit(ch); }))
        return name;
    if (number)
        *number = std::stoi(digits);
    // For "Pocket 1 [3]" open is 9, the digits are "3" and the first 8 characters, "Pocket 1",
    // remain.
    std::wstring base = name.substr(0, open - 1);
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    return base;
}
}  // namespace

// Gives the toolpath a numbered name even if its present one is free. Counting goes on from the
// number it has: "Pocket 1 [3]" tries "Pocket 1 [4]" up to "[103]", and plain "Pocket 1" tries
// "[1]" up to "[100]". The first name not used in the list wins; if all hundred are taken the name
// stays unchanged.
void mcToolpathManager::MakeNameUnique(mcToolpath* toolpath)
{
    if (!toolpath)
        return;
    int start = 0;
    const std::wstring base = NameBase(toolpath->GetName(), &start);
    for (int i = 1; i <= 100; ++i) {
        wchar_t number[16];
        std::swprintf(number, 16, L"%d", start + i);
        const std::wstring candidate = base + L" [" + number + L"]";
        if (!IsToolpathNameUsed(candidate)) {
            toolpath->SetName(candidate);
            return;
        }
    }
}

mcToolpath* mcToolpathManager::CloneToolpath(const mcToolpath* toolpath)
{
    if (!toolpath)
        return nullptr;
    try {
        CMemFile file;
        {
            CArchive out(&file, CArchive::store);
            out.WriteObject(toolpath);
            // The archive buffers its writes, so it must be closed before the file is rewound and
            // read, or the end of the object could be absent.
            out.Close();
        }
        file.Seek(0, CFile::begin);
        CArchive in(&file, CArchive::load);
        auto* copy = static_cast<mcToolpath*>(in.ReadObject(RUNTIME_CLASS(mcToolpath)));
        // The block is not stored: the copy stands on the original's.
        if (copy)
            copy->SetMaterial(toolpath->GetPosData().GetMaterial());
        // The copy belongs to the caller and is in no list yet.
        return copy;
    } catch (const PersistError&) {
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    } catch (const std::bad_alloc&) {
    }
    // Reached only after one of the caught exceptions; others pass on to the caller.
    return nullptr;
}

namespace {
// Toolpaths read from other programs' files carry the key "ImportedToolpath" as text, and their
// type says so too.
bool IsImportedToolpath(const mcToolpath& toolpath)
{
    const utParameterList& keys = toolpath.GetParameterList();
    if (keys.HasParameter(L"ImportedToolpath", utParamString))
        return true;
    const utParameter* type = keys.FindParameter(L"ToolpathType", utParamString);
    return type && type->GetString() == L"ImportedToolpath";
}
}  // namespace

mcToolpath* mcToolpathManager::DuplicateToolpath(const UUID& uuid, bool atEnd, bool rename)
{
    mcToolpath* original = FindToolpath(uuid);
    if (!original)
        return nullptr;
    // A toolpath with a source is duplicated together with its whole group, in list order. The
    // copies share one fresh source UUID, so they form a group of their own, apart from the
    // originals.
    std::vector<mcToolpath*> set;
    UUID newSource;
    utCreateNilUuid(newSource);
    if (original->HasSourceUUID()) {
        const UUID source = original->GetSourceUUID();
        for (mcToolpath* tp : m_toolpaths)
            if (tp->GetSourceUUID() == source)
                set.push_back(tp);
        utCreateUuid(newSource);
    } else {
        set.push_back(original);
    }
    // back() is valid in both cases: the original was found in the list, so neither the list nor
    // the set is empty.
    mcToolpath* after = atEnd ? m_toolpaths.back() : set.back();
    // Beside its original, a new copy comes after the copies made before ("Pocket 1 [3]" after
    // "[1]" and "[2]"), so the list keeps them in the order they were made.
    if (!atEnd && rename) {
        std::vector<std::wstring> bases;
        for (const mcToolpath* member : set)
            bases.push_back(NameBase(member->GetName()));
        // Steps over the unbroken run of toolpaths whose base name matches a member of the set.
        // With "Pocket 1", "Pocket 1 [1]", "Drill", duplicating "Pocket 1" moves the insertion
        // point past "Pocket 1 [1]" and stops at "Drill"; the new copy becomes "Pocket 1 [2]".
        for (auto next = std::next(Find(after)); next != m_toolpaths.end(); ++next) {
            if (std::find(bases.begin(), bases.end(), NameBase((*next)->GetName())) == bases.end())
                break;
            after = *next;
        }
    }
    // An imported toolpath is shown by its outline on the drawing: the copies share a copy of it.
    UUID outline{};
    const veEntityGroup* group = original->GetVectorGroup();
    mcToolpathDocument* document = mcGetActiveToolpathDocument();
    if (document && group && group->GetCount() == 1 && IsImportedToolpath(*original))
        outline = document->CloneToolpathOutline(group);
    mcToolpath* first = nullptr;
    bool failed = false;
    for (mcToolpath* member : set) {
        mcToolpath* copy = CloneToolpath(member);
        if (!copy) {
            failed = true;
            break;
        }
        UUID id;
        utCreateUuid(id);
        copy->SetUUID(id);
        copy->SetSourceUUID(member->HasSourceUUID() ? newSource : UUID{});
        // Earlier copies of this loop are in the list by now, so two members with the same name
        // still get different numbers.
        if (rename)
            MakeNameUnique(copy);
        // With a cloned outline, each copy is entered on it under its own new UUID and gets a
        // vector group that holds just the outline. Otherwise the vector group is left as the
        // clone made it.
        if (!utIsNilUuid(outline)) {
            document->AddToolpathToOutline(outline, id);
            auto* shown = new veEntityGroup;
            shown->AddGuid(outline);
            copy->SetVectorGroup(shown);
        }
        theDrawableList.Add(copy, true);
        auto pos = Find(after);
        m_toolpaths.insert(pos == m_toolpaths.end() ? pos : std::next(pos), copy);
        // The next copy goes behind this one, which keeps the members in their original order.
        after = copy;
        copy->SetSimulationIndex(AllocateSimulationSlot());
        // Monitors are told once the copy is in the list and has its simulation slot, so they can
        // look it up through the manager.
        ForEachMonitor([&](mcToolpathMonitor* m) { m->OnToolpathAdded(copy); });
        if (!first)
            first = copy;
        // The first copy becomes the current toolpath; later ones are inserted behind it, so its
        // index does not shift.
        m_current = IndexOfToolpath(first);
    }
    if (first) {
        SetDocumentModified();
        NotifyMonitors();
    }
    // Null after a failure part way does not mean an unchanged list: copies made before it stay,
    // and the monitors have heard of them.
    return failed ? nullptr : first;
}

void mcToolpathManager::DuplicateToolpathAt(int index)
{
    if (mcToolpath* tp = GetToolpath(index))
        DuplicateToolpath(tp->GetUUID(), false, true);
}

bool mcToolpathManager::SimulateToolpath(int index, cmMeshModel* mesh, int mode, int option, void* listDialog)
{
    mcToolpath* tp = GetToolpath(index);
    if (!tp)
        return false;
    const utParameter* floor = tp->GetParameterList().FindParameter(L"_SimulationMinZ", utParamDouble);
    if (!floor)
        return tp->Simulate(mesh, mode, nullptr, nullptr, option, listDialog);
    // The floor is applied to a temporary copy, since clamping the toolpath itself would alter
    // what is later output. If no copy can be made the simulation fails instead of running without
    // the floor.
    std::unique_ptr<mcToolpath> copy(CloneToolpath(tp));
    if (!copy)
        return false;
    copy->ClampMinimumZ(floor->GetDouble());
    return copy->Simulate(mesh, mode, nullptr, nullptr, option, listDialog);
}

void mcToolpathManager::CheckToolpathsAgainstMaterial(bool materialChanged)
{
    // A changed material brings only the general message; depths are not compared in that case.
    if (GetCount() > 0 && materialChanged) {
        utMessageBoxId(IdsMaterialChanged, 0x80);
        return;
    }
    if (mcIsRotaryWrapActive() || GetCount() == 0)
        return;
    // Without a material there is no bottom to cut through.
    if (!m_jobMaterial || m_jobMaterial->IsEmpty())
        return;
    const mcMaterialBlock& block = *m_jobMaterial;
    const geBox3& box = block.GetBox();
    const std::wstring unit = GetAppServices().GetUnitLabel();
    std::wstring lines;
    for (mcToolpath* tp : m_toolpaths) {
        const geBox3& bounds = tp->GetBoundingBox();
        // The 0.001 margin keeps rounding from reporting a cut that just reaches the bottom. With
        // the bottom at 0, a lowest point of -0.0005 passes and -0.5 is listed.
        if (bounds.IsEmpty() || !(bounds.minZ < box.minZ - 0.001))
            continue;
        // Measured from the top of the block, so it does not depend on where Z zero lies: a top at
        // 18 and a lowest point of -0.5 give 18.5, as do 0 and -18.5.
        const std::wstring depth = utFormatDouble(box.maxZ - bounds.minZ, 1, 3, 1);
        lines += Format(IdsBelowMaterialLine, "%ls%ls%ls", tp->GetName().c_str(), depth.c_str(), unit.c_str());
        lines += L"\n";
    }
    if (lines.empty())
        return;
    const std::wstring thickness = utFormatDouble(box.maxZ - box.minZ, 1, 3, 1);
    std::wstring message = Format(IdsBelowMaterialHead, "%ls%ls", thickness.c_str(), unit.c_str());
    message += lines;
    message += utGetString(IdsBelowMaterialTail);
    utMessageBox(message, 0x80);
}

std::wstring mcPassedOverToolpathNames(const mcToolpathManager& manager)
{
    std::wstring names;
    for (int i = 0; i < manager.GetCount(); ++i) {
        const mcToolpath* tp = manager.GetToolpath(i);
        const utParameter* form = tp->GetParameterList().FindParameter(L"EditingDialog", utParamString);
        // Looks at the stored form name without renaming older forms, so the manager is left
        // unchanged.
        if (form && IsPassedOverFamily(form->GetString()))
            names += tp->GetName() + L"\n";
    }
    return names;
}

bool mcToolpathManager::RecalculateAll(std::wstring& succeeded, std::wstring& failed, bool& cancelled)
{
    cancelled = false;
    // Names and UUIDs are taken first: each rebuild replaces (deletes) the toolpath it rebuilds.
    struct Job {
        UUID uuid;
        std::wstring name;
        bool passedOver;
    };
    std::vector<Job> jobs;
    std::vector<UUID> sources;
    for (const mcToolpath* tp : m_toolpaths) {
        if (tp->HasSourceUUID()) {
            // One job stands for a whole source group: its first member in the list. Toolpaths
            // without a source get a job each.
            if (std::find(sources.begin(), sources.end(), tp->GetSourceUUID()) != sources.end())
                continue;
            sources.push_back(tp->GetSourceUUID());
        }
        // Toolpaths of the families this program keeps but does not rebuild keep their old safe Z
        // and home: they are not among the recalculated ones.
        const utParameter* form = tp->GetParameterList().FindParameter(L"EditingDialog", utParamString);
        jobs.push_back({tp->GetUUID(), tp->GetName(), form && IsPassedOverFamily(form->GetString())});
    }
    bool result = true;
    {
        // The inner block ends the progress object before the material check below, which may open
        // a message box.
        vdProgress progress(utGetString(IdsRecalculating));
        for (const Job& job : jobs) {
            // Looked up afresh by UUID, because an earlier rebuild may have deleted toolpaths and
            // left pointers dangling. One that is gone counts as failed.
            mcToolpath* tp = FindToolpath(job.uuid);
            if (job.passedOver && tp && !progress.IsCancelled()) {
                // Listed apart by the caller (mcPassedOverToolpathNames).
            } else if (progress.IsCancelled() || !tp || !RecalculateToolpath(tp, &progress)) {
                failed += job.name + L"\n";
                result = false;
            } else {
                succeeded += job.name + L"\n";
            }
        }
        cancelled = progress.IsCancelled();
    }
    // Runs after a cancel or failures too, as some toolpaths may already have new depths.
    CheckToolpathsAgainstMaterial(false);
    return result;
}
