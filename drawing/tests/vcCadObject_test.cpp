/*
 * Checks the base drawing object: its initial values, its stored form, and how it is copied, drawn
 * and turned into contours. The storage tests compare whole byte sequences or build older records
 * by hand, so a change in field order or size shows up even if writing and reading still agree
 * with each other. The remaining tests set up an object, a view with a recording canvas or a
 * contour group, and check what one call changes and what it leaves alone.
 */
#include "drawing/vcCadObject.h"

#include <gtest/gtest.h>

#include "drawing/tests/DrawingFixtures.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "drawing/vcRecordingCanvas.h"
#include "geometry/vdContourGroup.h"
#include "platform/tests/ArchiveBytes.h"

using namespace archive_bytes;

namespace {

Bytes UuidBytes(const UUID& id)
{
    Bytes b(16);
    utUuidToBytes(id, b.data());
    return b;
}

// Builds the archive's record for a class seen for the first time: tag 0xFFFF, schema 1, a 16-bit
// name length and the name without a terminator. Only the low length byte is filled, so names must
// stay under 256 characters. For vcCadObject that makes 6 + 11 = 17 bytes.
Bytes ClassRecord(const char* name)
{
    const auto len = static_cast<uint8_t>(std::strlen(name));
    return Cat({{0xFF, 0xFF, 0x01, 0x00, len, 0x00}, Ascii(name)});
}

}  // namespace

TEST(vcCadObject, NewObjectHasTheInitialValues)
{
    vcCadObject object;
    EXPECT_FALSE(utIsNilUuid(object.GetGuid()));
    EXPECT_TRUE(utIsNilUuid(object.GetLayerId()));
    EXPECT_EQ(object.GetSheetIndex(), 0);
    EXPECT_EQ(object.GetFlags(), 0x82u);
    EXPECT_EQ(object.GetState(), 0x2Au);
    EXPECT_EQ(object.GetLegacyId(), -1);
    EXPECT_EQ(object.GetParameters(), nullptr);
    // No geometry: empty bounds, asked again without failing.
    EXPECT_TRUE(object.GetBounds().IsEmpty());
    EXPECT_TRUE(object.GetBounds().IsEmpty());
    vcCadObject other;
    EXPECT_FALSE(utIsEqualUuid(object.GetGuid(), other.GetGuid()));
}

TEST(vcCadObject, SelectedObjectIsStoredUnselectedIn83Bytes)
{
    vcCadObject object;
    object.SetSelected(true);
    const Bytes stored = Store([&](CArchive& ar) { ar.WriteObject(&object); });
    // After the 17-byte class record come the version (4), two identifiers (32), six 32-bit values
    // (24), an empty parameter reference (2) and the sheet index (4), which makes 83. The state is
    // expected as 0x2A, without the selection.
    const Bytes expected = Cat({ClassRecord("vcCadObject"), Le32(5), UuidBytes(object.GetGuid()), Bytes(16, 0),
                                Le32(0), Le32(0), Le32(0x82), Le32(0x2A), Le32(0), Le32(0xFFFFFFFF), {0, 0}, Le32(0)});
    EXPECT_EQ(stored.size(), 83u);
    EXPECT_EQ(stored, expected);
    // Writing leaves the selection out of the bytes only; the object in memory must keep it.
    EXPECT_TRUE(object.IsSelected());
}

TEST(vcCadObject, RoundTripKeepsEverythingButTheSelection)
{
    vcCadObject object;
    UUID layer;
    utCreateUuid(layer);
    object.SetLayerId(layer);
    object.SetColour(0x123456);
    // Clearing 0x80 turns the initial flags 0x82 into 0x02, and locking the nodes turns the state
    // 0x2A into 0x2E. Both differ from the initial values, so a reader that skipped them would be
    // caught.
    object.SetFlag(0x80, false);
    object.SetState(vcStateNodesLocked, true);
    object.SetSelected(true);
    object.IncrementEditCount();
    object.SetLegacyId(42);
    object.SetSheetIndex(3);
    object.SetParameterDouble(L"DXF_Z", 2.5);

    const Bytes stored = Store([&](CArchive& ar) { ar.WriteObject(&object); });
    Load(stored, [&](CArchive& ar) {
        std::unique_ptr<vcCadObject> read(static_cast<vcCadObject*>(ar.ReadObject(RUNTIME_CLASS(vcCadObject))));
        ASSERT_TRUE(read);
        EXPECT_TRUE(utIsEqualUuid(read->GetGuid(), object.GetGuid()));
        EXPECT_TRUE(utIsEqualUuid(read->GetLayerId(), layer));
        EXPECT_EQ(read->GetColour(), 0x123456u);
        EXPECT_EQ(read->GetFlags(), 0x02u);
        EXPECT_EQ(read->GetState(), 0x2Eu);
        EXPECT_EQ(read->GetEditCount(), 1);
        EXPECT_EQ(read->GetLegacyId(), 42);
        EXPECT_EQ(read->GetSheetIndex(), 3);
        // Parameter names are matched without regard to case.
        EXPECT_DOUBLE_EQ(read->GetParameterDouble(L"dxf_z", 0.0), 2.5);
        // Written again, the bytes are the same.
        EXPECT_EQ(Store([&](CArchive& out) { out.WriteObject(read.get()); }), stored);
    });
}

TEST(vcCadObject, OlderVersionsGainFlagsAndNewerOnesAreRefused)
{
    UUID id;
    utCreateUuid(id);
    // Version 3: no sheet index; a parameter list with one integer.
    utParameterList list;
    list.SetInt(L"n", 7);
    // The list's class record takes the index after the object's, so the bytes are made in place.
    const Bytes v3 = Store([&](CArchive& ar) {
        // The third value after the identifiers is the flags word, stored here as 0. Reading must
        // still give 0x82, as version 3 records gain the initial flags. The 9 at the end is the
        // legacy id.
        const Bytes head = Cat({Le32(3), UuidBytes(id), Bytes(16, 0), Le32(0), Le32(0), Le32(0), Le32(0x2A), Le32(0),
                                Le32(9)});
        ar.WriteClass(RUNTIME_CLASS(vcCadObject));
        ar.Write(head.data(), head.size());
        ar.WriteObject(&list);
    });
    Load(v3, [&](CArchive& ar) {
        std::unique_ptr<vcCadObject> read(static_cast<vcCadObject*>(ar.ReadObject(RUNTIME_CLASS(vcCadObject))));
        EXPECT_EQ(read->GetFlags(), 0x82u);
        EXPECT_EQ(read->GetSheetIndex(), 0);
        EXPECT_EQ(read->GetLegacyId(), 9);
        EXPECT_EQ(read->GetParameterInt(L"n", 0), 7);
    });

    // Version 1: no legacy id either.
    const Bytes v1 = Cat({ClassRecord("vcCadObject"), Le32(1), UuidBytes(id), Bytes(16, 0), Le32(0), Le32(0),
                          Le32(0), Le32(0x2A), Le32(0)});
    Load(v1, [&](CArchive& ar) {
        std::unique_ptr<vcCadObject> read(static_cast<vcCadObject*>(ar.ReadObject(RUNTIME_CLASS(vcCadObject))));
        // The record ends before the legacy id, so the initial -1 has to survive the reading.
        EXPECT_EQ(read->GetLegacyId(), -1);
        EXPECT_EQ(read->GetFlags(), 0x82u);
    });

    // The 100 zero bytes give the reader enough data, so the failure comes from the version check
    // and not from the end of the archive.
    const Bytes v6 = Cat({ClassRecord("vcCadObject"), Le32(6), Bytes(100, 0)});
    try {
        Load(v6, [&](CArchive& ar) { ar.ReadObject(RUNTIME_CLASS(vcCadObject)); });
        FAIL() << "version 6 was read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"vcCadObject::Serialize - wrong version");
    }
}

TEST(vcCadObject, CopyAttributesCopiesLookButNotIdentity)
{
    TestBox source;
    UUID layer;
    utCreateUuid(layer);
    source.SetLayerId(layer);
    source.SetColour(0xFF);
    source.SetSelected(true);
    source.IncrementEditCount();
    source.SetSheetIndex(2);
    source.SetLegacyId(5);
    source.SetParameterInt(L"a", 1);

    std::unique_ptr<vcCadObject> copy(source.Clone());
    EXPECT_FALSE(copy->IsSelected());
    EXPECT_TRUE(source.IsSelected());
    EXPECT_FALSE(utIsEqualUuid(copy->GetGuid(), source.GetGuid()));
    EXPECT_TRUE(utIsEqualUuid(copy->GetLayerId(), layer));
    EXPECT_EQ(copy->GetColour(), 0xFFu);
    // The edit count goes along with the layer and colour, while the sheet index, legacy id and
    // parameters of the copy keep their initial values.
    EXPECT_EQ(copy->GetEditCount(), 1);
    EXPECT_EQ(copy->GetSheetIndex(), 0);
    EXPECT_EQ(copy->GetLegacyId(), -1);
    EXPECT_EQ(copy->GetParameters(), nullptr);
}

TEST(vcCadObject, SelectPenUsesLayerColourAndHighlight)
{
    vcCadLayer layer(L"L");
    layer.SetColour(0x00AA00);
    // Each row gives the object's settings and the pen expected from them. The layer is 0x00AA00
    // and the object 0x0000CC, so the pen colour tells which source was used. With
    // vcHighlightOwnColour a selected object keeps that colour and is only dotted.
    struct Case {
        bool byLayer;
        bool selected;
        uint32_t highlight;
        uint32_t pen;
        bool dotted;
    } cases[] = {
        {true, false, vcRGB(255, 0, 255), 0x00AA00, false},
        {false, false, vcRGB(255, 0, 255), 0x0000CC, false},
        {true, true, vcRGB(255, 0, 255), vcRGB(255, 0, 255), true},
        {true, true, vcHighlightOwnColour, 0x00AA00, true},
        {false, true, vcHighlightOwnColour, 0x0000CC, true},
    };
    for (const Case& c : cases) {
        vcCadView view;
        vcRecordingCanvas canvas;
        view.SetCanvas(&canvas);
        view.SetHighlight(c.highlight, true);
        vcCadObject object;
        object.SetColour(0x0000CC);
        object.SetFlag(vcFlagColourByLayer, c.byLayer);
        object.SetSelected(c.selected);
        object.SelectPen(&view, &layer);
        EXPECT_EQ(view.GetPenColour(), c.pen);
        EXPECT_EQ(view.IsPenDotted(), c.dotted);
        // Stops the test before back() is called on an empty vector.
        ASSERT_FALSE(canvas.ops.empty());
        EXPECT_EQ(canvas.ops.back().colour, c.pen);
    }
}

TEST(vcCadObject, AppendContoursAddsOneCopyCarryingTheObjectsUuid)
{
    vdContourGroup group;
    vcCadObject plain;
    bool allMarked = true;
    EXPECT_FALSE(plain.AppendContours(group, 0.01, &allMarked));
    EXPECT_EQ(group.GetCount(), 0);

    TestBox box;
    EXPECT_TRUE(box.AppendContours(group, 0.01, &allMarked));
    ASSERT_EQ(group.GetCount(), 1);
    EXPECT_TRUE(utIsEqualUuid(group.GetFirstContour()->GetUuid(), box.GetGuid()));
    // The group must hold a copy, since the box keeps its own contour.
    EXPECT_NE(group.GetFirstContour(), box.GetContour());
    EXPECT_FALSE(allMarked);  // new objects lack mark 0x40

    box.SetState40(true);
    // The call clears the flag for an unmarked object, so it is set to true again before each use;
    // one flag can then gather the answer over several objects.
    allMarked = true;
    EXPECT_TRUE(box.AppendContours(group, 0.01, &allMarked));
    EXPECT_TRUE(allMarked);
}

TEST(vcCadObject, ParametersAreMadeOnlyBySetters)
{
    vcCadObject object;
    // The last argument asks for the default to be stored, but while no parameter list exists
    // nothing is kept and no list is made.
    EXPECT_EQ(object.GetParameterInt(L"x", 4, true), 4);
    EXPECT_EQ(object.GetParameterString(L"s", L"d"), L"d");
    EXPECT_FALSE(object.HasParameter(L"x", utParamInt));
    EXPECT_EQ(object.GetParameters(), nullptr);
    object.SetParameterString(L"Name", L"v");
    EXPECT_EQ(object.GetParameterString(L"NAME", L""), L"v");
    // The setter above has made the list, so the same kind of request now does store the default.
    EXPECT_EQ(object.GetParameterBool(L"b", true, true), true);
    EXPECT_TRUE(object.HasParameter(L"b", utParamBool));
}
