// Fuzz targets for the objects the archive stores, and for the blocks and records the component
// files hold. A later reader adds one FZ_TARGET line with its input and seed functions.
#include <memory>
#include <vector>

#include "util/tfStreamIO.h"
#include "fuzz/fzTarget.h"
#include "geometry/geSpanProfile.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdEnvelopeDistorter.h"
#include "geometry/vdTabLineSpan.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcLeadData.h"
#include "toolpath/mcProfileToolpath.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "geometry/utCurveInterpolator.h"
#include "util/utParameterList.h"

namespace {
// Gives the bytes of one object as an archive stores it. The object stays the caller's, which lets
// the seeds pass a temporary that goes at the end of the statement.
fzBytes Store(const CObject* obj)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << obj;
    // Closed before the bytes are taken, so that whatever the archive still buffers has reached
    // the file.
    ar.Close();
    return file.Data();
}

// Reads one T the way a document reads its members; what a damaged archive throws is a refusal,
// anything else (a crash, a sanitizer report, an exception of another kind) is a fault.
template <typename Read>
void ReadRefusing(const uint8_t* data, size_t size, Read read)
{
    CMemFile file(fzBytes(data, data + size));
    CArchive ar(&file, CArchive::load);
    try {
        // All that read does runs inside this try, the use of the object included, so an archive
        // exception thrown while the object is stored again also ends the input as a refusal.
        read(ar);
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    } catch (const PersistError&) {
    }
}

// Reads one object and hands it to use only if it really is a T. The cast also gives null for a
// null object, so use needs no check of its own, and the unique_ptr frees the object even when use
// throws.
template <typename T, typename Use>
void ReadArchived(const CRuntimeClass* cls, const uint8_t* data, size_t size, Use use)
{
    ReadRefusing(data, size, [&](CArchive& ar) {
        std::unique_ptr<CObject> obj(ar.ReadObject(cls));
        if (auto* t = dynamic_cast<T*>(obj.get()))
            use(*t);
    });
}

// What a loaded contour goes through first: its measures, a flattening at its own tolerance, and
// storing it again, which must read back.
void UseContour(const vdContour& c)
{
    // The answers are dropped here and in the flattening below: the calls are made only to walk
    // the spans that came from the input.
    c.GetExtents();
    c.GetArea();
    c.GetLength();
    c.IsClosed();
    c.Flatten([](const gePoint3&, int, const vdSpan*, int, void*) { return true; }, nullptr, false, c.GetTolerance());
    const fzBytes again = Store(&c);
    CMemFile file(again);
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> back(ar.ReadObject(RUNTIME_CLASS(vdContour)));
    // A contour that was just stored must come back as an object. The trap ends the process, so
    // the fuzzer keeps the input as a crash instead of passing over it as a refusal.
    if (!back)
        __builtin_trap();
}

// An open contour with one span of each of four kinds: a line to (2, 0), an arc to (4, 0), a
// Bezier curve to (6, 2) and a tab line to (6, 4), all at z 1. The seeds built from it thus carry
// every one of these span forms.
std::unique_ptr<vdContour> MixedContour()
{
    auto c = std::make_unique<vdContour>(7, 0.01);
    c->MoveTo(gePoint3(0, 0, 1));
    c->LineTo(gePoint3(2, 0, 1), vdKindLeadInLine);
    c->ArcTo(gePoint3(4, 0, 1), 0.5, vdKindLeadOutArc);
    c->BezierTo(gePoint3(6, 2, 1), {5, 0}, {6, 1});
    // The tab line starts at the contour's present end, (6, 2, 1), which keeps the chain of spans
    // unbroken.
    c->AddSpan(new vdTabLineSpan(c->GetEndPoint(), {6, 4, 1}, 0.25));
    return c;
}

// A closed contour of four spans whose right side is an arc. Square(20, 5) runs (20, 0), (25, 0),
// by the arc to (25, 5), then (20, 5) and back to (20, 0); the last line ends on the start point,
// which closes it.
std::unique_ptr<vdContour> Square(double x, double size)
{
    auto c = std::make_unique<vdContour>(1, 0.001);
    c->MoveTo(x, 0);
    c->LineTo(x + size, 0);
    c->ArcTo(gePoint2(x + size, size), -0.4);
    c->LineTo(x, size);
    c->LineTo(x, 0);
    return c;
}

// Contours.
void ContourInput(const uint8_t* data, size_t size)
{
    ReadArchived<vdContour>(RUNTIME_CLASS(vdContour), data, size, UseContour);
}
void ContourSeeds(std::vector<fzBytes>& seeds)
{
    seeds.push_back(Store(MixedContour().get()));
    seeds.push_back(Store(Square(0, 10).get()));
    // CreateCircle hands back a bare pointer, so the unique_ptr is there to free the circle once
    // it is stored.
    seeds.push_back(Store(std::unique_ptr<vdContour>(vdContour::CreateCircle(1, 2, 5, 0.001, 0)).get()));
}
FZ_TARGET(archive_contour, ContourInput, ContourSeeds);

// Groups: owning, so a contour read twice is refused; merging joins what continues.
void GroupInput(const uint8_t* data, size_t size)
{
    ReadArchived<vdContourGroup>(RUNTIME_CLASS(vdContourGroup), data, size, [](vdContourGroup& g) {
        geBox2 box;
        g.AddExtentsTo(box);
        for (const vdContour* c : g.GetContours())
            UseContour(*c);
        // Merging makes a new group, freed at the end of the lambda. The store after it takes g
        // itself, so g must still be whole once it has been merged from.
        std::unique_ptr<vdContourGroup> merged(g.CreateMerged(0.01));
        Store(&g);
    });
}
void GroupSeeds(std::vector<fzBytes>& seeds)
{
    vdContourGroup g;
    // The group owns its contours, so each one is released to it; keeping the unique_ptr as well
    // would delete the contour twice.
    g.AddContour(Square(0, 10).release());
    g.AddContour(MixedContour().release());
    g.AddContour(Square(20, 5).release());
    seeds.push_back(Store(&g));
}
FZ_TARGET(archive_group, GroupInput, GroupSeeds);

// Envelopes: the sides are sampled from the stored contour when it is read.
void EnvelopeInput(const uint8_t* data, size_t size)
{
    ReadArchived<vdEnvelopeDistorter>(RUNTIME_CLASS(vdEnvelopeDistorter), data, size, [](vdEnvelopeDistorter& d) {
        d.MapXY(0.5, 0.5);
        d.MapXY(0.0, 1.0);
        Store(&d);
    });
}
void EnvelopeSeeds(std::vector<fzBytes>& seeds)
{
    seeds.push_back(Store(std::make_unique<vdEnvelopeDistorter>(geBox2({0, 0}, {10, 5}), 30).get()));
    const auto arched = Square(0, 10);
    // The corners are given as indices into the contour; Square has four spans, so 0 to 3 all
    // exist.
    const int corners[4] = {0, 1, 2, 3};
    seeds.push_back(Store(std::make_unique<vdEnvelopeDistorter>(arched.get(), corners, 100).get()));
}
FZ_TARGET(archive_envelope, EnvelopeInput, EnvelopeSeeds);

// Span profiles: the block as the tool records hold it, and the tables the tools make from it.
void ProfileInput(const uint8_t* data, size_t size)
{
    // No archive is involved here: a refused block is a null profile, and no handler stands around
    // the calls, so an exception of any kind counts as a fault.
    auto p = geSpanProfile::FromBytes(data, size);
    if (!p)
        return;
    std::vector<gePoint2> points;
    p->FlattenToPoints(points, 0.01);
    p->CreateFlattened(true, 0.01);
    // Between them the two tables take each of the two flags both ways: false with true, then true
    // with false.
    utCurveInterpolator(*p, false, 0.01, true);
    utCurveInterpolator(*p, true, 0.01, false);
}
void ProfileSeeds(std::vector<fzBytes>& seeds)
{
    seeds.push_back(geSpanProfile::CreateFromContour(MixedContour().get())->GetBytes());
    seeds.push_back(geSpanProfile::CreateFromContour(Square(0, 3).get())->GetBytes());
}
FZ_TARGET(span_profile, ProfileInput, ProfileSeeds);

// The tools' lookup tables as stored.
void TableInput(const uint8_t* data, size_t size)
{
    ReadArchived<utCurveInterpolator>(RUNTIME_CLASS(utCurveInterpolator), data, size, [](utCurveInterpolator& t) {
        float lo = 0, hi = 0;
        t.GetValueRange(lo, hi);
        t.Evaluate(0.5f);
        // An argument so large that a table index worked out from it without a limit would not fit
        // an int; 0.5 above is the ordinary case.
        t.Evaluate(1e30f);
        Store(&t);
    });
}
void TableSeeds(std::vector<fzBytes>& seeds)
{
    const utCurveInterpolator v(utCurveInterpolator::PolylineFlattener({{0, 0}, {3, 12}}), true, 0.1, false);
    seeds.push_back(Store(&v));
}
FZ_TARGET(archive_curve_table, TableInput, TableSeeds);

// Parameter lists, in the archive and in the tagged form.
utParameterList SampleParameters()
{
    // One value of each of five types, so that a seed leads the reader through every one of them.
    // The name holds a letter outside ASCII, which makes the text encoding matter.
    utParameterList list;
    list.SetDouble(L"Depth", 5.5);
    list.SetInt(L"Passes", 3);
    list.SetBool(L"Climb", true);
    list.SetString(L"Name", L"Pocket \u00e9");
    UUID id;
    // The id is made at each call, so the seeds of two runs need not be equal byte for byte.
    utCreateUuid(id);
    list.SetGuid(L"Tool", id);
    return list;
}
void ParametersInput(const uint8_t* data, size_t size)
{
    ReadArchived<utParameterList>(RUNTIME_CLASS(utParameterList), data, size, [](utParameterList& l) {
        // These are names SampleParameters sets, so inputs grown from the seed find them, while a
        // list that lost them takes the fallback path.
        l.GetDouble(L"Depth", 0.0);
        l.GetString(L"Name", L"");
        Store(&l);
    });
}
void ParametersSeeds(std::vector<fzBytes>& seeds)
{
    const utParameterList list = SampleParameters();
    seeds.push_back(Store(&list));
}
FZ_TARGET(archive_parameters, ParametersInput, ParametersSeeds);

// The tagged reader reports refusal by its result instead of an exception. A list is written back
// only after a complete read, so what a failed read leaves behind is not looked at.
void TaggedParametersInput(const uint8_t* data, size_t size)
{
    tfMemoryStream stream(fzBytes(data, data + size));
    utParameterList list;
    if (list.ReadTagged(&stream) == tfResultOk) {
        tfMemoryStream out;
        list.WriteTagged(&out);
    }
}
void TaggedParametersSeeds(std::vector<fzBytes>& seeds)
{
    tfMemoryStream out;
    SampleParameters().WriteTagged(&out);
    seeds.push_back(out.Data());
}
FZ_TARGET(tagged_parameters, TaggedParametersInput, TaggedParametersSeeds);

// Contours in the tagged form of the component files.
void TaggedContourInput(const uint8_t* data, size_t size)
{
    tfMemoryStream stream(fzBytes(data, data + size));
    vdContour c;
    if (c.ReadTagged(&stream) == tfResultOk) {
        // Outside ReadRefusing, so an archive exception from storing or reading back the contour
        // is not absorbed here and ends the run.
        UseContour(c);
        tfMemoryStream out;
        c.WriteTagged(&out);
    }
}
void TaggedContourSeeds(std::vector<fzBytes>& seeds)
{
    // Taken by reference because the elements of a braced list are const and a unique_ptr cannot
    // be copied.
    for (const auto& c : {MixedContour(), Square(0, 10)}) {
        tfMemoryStream out;
        c->WriteTagged(&out);
        seeds.push_back(out.Data());
    }
}
FZ_TARGET(tagged_contour, TaggedContourInput, TaggedContourSeeds);

// Toolpaths: the move block as stored, walked for its measures and stored again.
mcToolpath* MovingToolpath(const std::wstring& name, float depth)
{
    // Each move starts where the one before it ended. With depth -3 the path goes from (0, 0, 20)
    // to (10, 10, 5), down to z -3, along to (50, 10) and (50, 30) at that depth, then up to z 5.
    // The last entry has no positions.
    const std::vector<uint8_t> moves = move_test::Buffer({{9, {0, 0, 20, 0}, {0, 0, 20, 0}},
                                                          {2, {0, 0, 20, 0}, {10, 10, 5, 0}},
                                                          {7, {10, 10, 5, 0}, {10, 10, depth, 0}},
                                                          {3, {10, 10, depth, 0}, {50, 10, depth, 0}},
                                                          {3, {50, 10, depth, 0}, {50, 30, depth, 0}},
                                                          {8, {50, 30, depth, 0}, {50, 30, 5, 0}},
                                                          {10, {}, {}}});
    mcToolpathPosData pos;
    pos.m_safeZGap = 5.0;
    // The caller owns the new toolpath: the single seed wraps it in a unique_ptr, the list seeds
    // hand it to a manager or a composite.
    auto* tp = new mcToolpath(name, nullptr, pos, nullptr);
    tp->SetMoveBuffer(moves);
    return tp;
}

// Shared by the single toolpath and the list, where it runs outside ReadRefusing; there an
// exception thrown from it is a fault.
void UseToolpath(mcToolpath& tp)
{
    mcMoveStatistics stats;
    tp.CollectMoveStatistics(stats);
    tp.GetEndPosition();
    tp.GetFirstCutPosition();
    Store(&tp);
}

void ToolpathInput(const uint8_t* data, size_t size)
{
    ReadArchived<mcToolpath>(RUNTIME_CLASS(mcToolpath), data, size, UseToolpath);
}
void ToolpathSeeds(std::vector<fzBytes>& seeds)
{
    const std::unique_ptr<mcToolpath> tp(MovingToolpath(L"Profile 1", -3.0f));
    seeds.push_back(Store(tp.get()));
}
FZ_TARGET(archive_toolpath, ToolpathInput, ToolpathSeeds);

// The toolpath list of a job ("ToolpathData"): a manager of its own per input, so nothing one
// input reads is there for the next.
fzBytes StoreManager(mcToolpathManager& manager)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    manager.Serialize(ar);
    ar.Close();
    return file.Data();
}
void ToolpathListInput(const uint8_t* data, size_t size)
{
    mcToolpathManager manager;
    ReadRefusing(data, size, [&](CArchive& ar) { manager.Serialize(ar); });
    // This also runs after a refused read: toolpaths the manager took in before the damage are
    // walked and stored like those of a whole list.
    for (int i = 0; i < manager.GetCount(); ++i)
        UseToolpath(*manager.GetToolpath(i));
    manager.GetCurrentToolpath();
    StoreManager(manager);
}
void ToolpathListSeeds(std::vector<fzBytes>& seeds)
{
    mcToolpathManager manager;
    manager.AddToolpath(MovingToolpath(L"Pocket", -2.0f));
    manager.AddToolpath(MovingToolpath(L"Profile", -6.0f));
    // Selects the second of the two toolpaths, so the stored choice differs from a plain first
    // place.
    manager.SetCurrentToolpath(1, false);
    seeds.push_back(StoreManager(manager));

    // A composite holding a composite and a profile toolpath.
    mcToolpathManager kinds;
    // The tree is Inlay holding Regions and Outline, with Region inside Regions, so reading it
    // back has to nest composites two deep and tell three toolpath classes apart.
    auto* composite = new mcCompositeToolpath(L"Inlay", nullptr, mcToolpathPosData(), nullptr);
    auto* inner = new mcCompositeToolpath(L"Regions", nullptr, mcToolpathPosData(), nullptr);
    inner->AddToolpath(MovingToolpath(L"Region", -2.0f));
    composite->AddToolpath(inner);
    vdContourGroup square;
    square.AddContour(Square(0, 10).release());
    mcProfileToolpathData data;
    // Two passes, so the stored list of depths has more than one entry.
    data.m_passDepths = {1.0, 2.0};
    bool trimmed = false;
    composite->AddToolpath(new mcProfileToolpath(L"Outline", nullptr, data, mcRampingData(), mcLeadData(),
                                                 mcToolpathPosData(), &square, nullptr, false, 0.001, trimmed, false));
    kinds.AddToolpath(composite);
    seeds.push_back(StoreManager(kinds));
}
FZ_TARGET(toolpath_list, ToolpathListInput, ToolpathListSeeds);
}  // namespace
