/*
 * Checks how toolpaths, outlines and component models get from sibling design files into an open
 * job. The plain tests call the name, extension and relief decoding functions directly. The
 * fixture tests build a file description in memory, write it to a temporary folder, import it
 * through the document, then look at the document's outline objects, the toolpath manager, the
 * message boxes and the undo text. The job's material block and the toolpath manager outlive a
 * single test, so the fixture saves and redefines the block on entry, and clears the toolpaths and
 * restores the block on exit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/mstream.h>

#include "components/BramlexModelManager.h"
#include "components/cmInstanceNode.h"
#include "components/cmMeshModel.h"
#include "components/cmModelNode.h"
#include "components/rlfDrawableRelief.h"
#include "document/bcdSiblingFiles.h"
#include "document/tests/EditFixture.h"
#include "document/tests/bcdSiblingTestFiles.h"
#include "drawing/vcCadToolpathOutline.h"
#include "geometry/geMatrix3.h"
#include "geometry/veEntityGroup.h"
#include "toolpath/mcB3dJobClasses.h"
#include "toolpath/mcToolpathManager.h"
#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"

namespace BramlexCadDocSiblingFiles_test {

namespace {
using namespace sibling_test_file;
using b3d_test_file::WriteDesign;
// Expected for the cells whose packed value is 0, and written into a photo's relief to make a hole
// in it.
constexpr float NoHeight = cmMeshModel::NoHeight;

// A job with a view, the sibling readers' strings, and a folder for the files; the toolpaths it
// imports go with it.
class SiblingTest : public EditFixture {
protected:
    // The messages the tests compare are put together from these strings, so an expected text such
    // as "Z zero on the surface in the file, on the table in the job" depends on 281, 282 and 283
    // together. Changing a string here means changing the expectations too.
    SiblingTest()
        : moreStrings(std::map<unsigned, std::wstring>{
              {151, L"The job could not be opened."}, {293, L"Create Vectors"}, {314, L"Undo"}, {315, L"Redo"},
              {316, L"Undo %ls"}, {317, L"Redo %ls"},
              {281, L"the surface"},
              {282, L"the table"},
              {283, L"Z zero on %ls in the file, on %ls in the job"},
              {284, L"thickness %ls in the file, %ls in the job"},
              {289, L"no toolpaths"}})
    {
        // Copied before Job() overwrites the shared block; the other way round, the destructor
        // would put back the test's own settings.
        saved = GetJobMaterialBlock();
        Job(true, 20, mcMaterialBlock::ZSurface);
    }
    ~SiblingTest() override
    {
        // Without this the next test would start with leftover toolpaths, and its exact counts and
        // free-name numbers would be off.
        theToolpathManager.DeleteAll();
        GetJobMaterialBlock() = saved;
    }
    // Redefines the shared block at 200 x 100 in whichever unit is chosen, with its corner at (0,
    // 0). The ASSERT leaves only this function when it fails, so the calling test runs on.
    void Job(bool metric, double thickness, int zOrigin)
    {
        ASSERT_TRUE(GetJobMaterialBlock().Define(metric, 200, 100, thickness, mcMaterialBlock::XYBottomLeft,
                                                 gePoint2(0, 0), zOrigin));
    }
    // Returns the path even when writing failed; the EXPECT records the failure, since a gtest
    // ASSERT cannot be used in a function that returns a value. Writing the same name again reuses
    // the same path, which the loops over cases rely on.
    std::wstring Write(const std::string& name, const std::vector<b3d_test_file::Node>& nodes)
    {
        const std::wstring path = utWidePath(folder.Path() / name);
        EXPECT_TRUE(WriteDesign(path, nodes));
        return path;
    }
    // Walks every layer and keeps the objects that are toolpath outlines. The pointers are
    // borrowed from the document, so they should not be kept across an undo or anything else that
    // removes objects.
    std::vector<vcCadToolpathOutline*> Outlines()
    {
        std::vector<vcCadToolpathOutline*> found;
        for (auto* layer : doc->GetLayers().GetLayers())
            for (vcCadObject* object : layer->GetObjects())
                if (auto* outline = dynamic_cast<vcCadToolpathOutline*>(object))
                    found.push_back(outline);
        return found;
    }
    // Copies the texts of the boxes shown since the last boxes.Clear(), so comparing with a
    // one-element vector also proves that no second box appeared.
    std::vector<std::wstring> Messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& shown : boxes.Shown())
            texts.push_back(shown.text);
        return texts;
    }

    utScopedStrings moreStrings;
    utTempFolder folder;
    mcMaterialBlock saved;
};

// A picture of w x h pixels, left half red, right half blue, as PNG bytes.
Bytes Png(int w, int h)
{
    wxImage image(w, h);
    // The split uses integer division: with w = 8, columns 0 to 3 are red and 4 to 7 blue. The
    // photo test samples one pixel from each half.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            x < w / 2 ? image.SetRGB(x, y, 255, 0, 0) : image.SetRGB(x, y, 0, 0, 255);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    Bytes bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

geBox2 Bounds(vcCadObject* object)
{
    return object->GetBounds();
}
}  // namespace

TEST(bcdSiblingFiles, TheExtensionAloneChoosesTheReader)
{
    // Letter case does not matter, and only the end of the last path component counts: a folder
    // called old.qlt does not make drawing.dxf a photo file, a trailing .bak hides .b3m, and a
    // file named just b3m has no extension.
    struct Case {
        const wchar_t* path;
        bcdSiblingKind kind;
    };
    for (const Case& c : {Case{L"/jobs/sign.qlt", bcdSiblingKind::PhotoCarvingFile},
                          Case{L"/jobs/SIGN.QLT", bcdSiblingKind::PhotoCarvingFile},
                          Case{L"/jobs/Rose.B3m", bcdSiblingKind::ModelFile},
                          Case{L"/jobs/panel.b3D", bcdSiblingKind::DesignFile},
                          Case{L"/jobs/old.qlt/drawing.dxf", bcdSiblingKind::None},
                          Case{L"/jobs/rose.b3m.bak", bcdSiblingKind::None},
                          Case{L"/jobs/b3m", bcdSiblingKind::None}})
        EXPECT_EQ(bcdSiblingKindOf(c.path), c.kind) << std::wstring(c.path).size();
}

TEST(bcdSiblingFiles, ImportedToolpathNamesCountOnUntilOneIsFree)
{
    std::vector<std::wstring> used;
    // Captures the list by reference, so names pushed between the calls are seen by the next one.
    auto isUsed = [&](const std::wstring& name) {
        for (const auto& u : used)
            if (u == name)
                return true;
        return false;
    };
    const std::wstring file = L"/home/me/VeryLongFileName.b3m";
    // The file name is cut to 12 characters, "VeryLongFile", and the toolpath name to its first
    // letter. The plain form is tried first; numbers start at 0 only once it is taken.
    EXPECT_EQ(bcdImportedToolpathName(file, L"Profile 1", isUsed), L"VeryLongFile - P");
    used.push_back(L"VeryLongFile - P");
    EXPECT_EQ(bcdImportedToolpathName(file, L"Profile 1", isUsed), L"VeryLongFile - P - 0");
    // Takes 0 to 97, so 98 is the first free number. "Pocket" runs into the names made for
    // "Profile 1" because both shorten to P.
    for (int n = 0; n <= 97; ++n)
        used.push_back(L"VeryLongFile - P - " + std::to_wstring(n));
    EXPECT_EQ(bcdImportedToolpathName(file, L"Pocket", isUsed), L"VeryLongFile - P - 98");
    // With 98 to 150 taken as well the answer is 151, which shows that counting does not stop at
    // two digits.
    for (int n = 98; n <= 150; ++n)
        used.push_back(L"VeryLongFile - P - " + std::to_wstring(n));
    EXPECT_EQ(bcdImportedToolpathName(file, L"P", isUsed), L"VeryLongFile - P - 151");
    // An empty file name or an empty toolpath name gives the fixed name "Error" and not a name
    // with a missing half.
    EXPECT_EQ(bcdImportedToolpathName(L"", L"Profile 1", isUsed), L"Error");
    EXPECT_EQ(bcdImportedToolpathName(file, L"", isUsed), L"Error");
}

TEST(bcdSiblingFiles, ReliefValuesDecodeWhateverTheKey)
{
    const PackedRelief relief;  // 3 x 2: 0, 1, 65001, 32501, 1, 0 over base 1, range 2
    const Bytes raw = Unpacked(relief);
    // The key is a single byte, so this loop covers every possible one. The decoder is not told
    // the key and has to find it from the data.
    for (int key = 0; key < 256; ++key) {
        auto model = bcdDecodeSiblingRelief(3, 2, 30, 20, true, Packed(raw, static_cast<uint8_t>(key)));
        ASSERT_NE(model, nullptr) << key;
        // Packed 0 means no height; the other values fit base + (v - 1) / 65000 * range. With base
        // 1 and range 2, 1 gives 1.0, 32501 gives 1 + 0.5 * 2 = 2.0 and 65001 gives 3.0.
        EXPECT_EQ(model->m_heights, (std::vector<float>{NoHeight, 1.0f, 3.0f, 2.0f, 1.0f, NoHeight})) << key;
        // A width of 30 over 3 columns.
        EXPECT_FLOAT_EQ(model->m_cellWidth, 10.0f);
    }
    // Unscrambled bytes read as they are.
    EXPECT_NE(bcdDecodeSiblingRelief(3, 2, 30, 20, false, Packed(raw, 0)), nullptr);

    // A block that inflates one byte short of the grid, or one over, does not decode.
    Bytes shortRaw(raw.begin(), raw.end() - 1);
    EXPECT_EQ(bcdDecodeSiblingRelief(3, 2, 30, 20, true, Packed(shortRaw, 0x5A)), nullptr);
    Bytes longRaw = raw;
    longRaw.push_back(0);
    EXPECT_EQ(bcdDecodeSiblingRelief(3, 2, 30, 20, true, Packed(longRaw, 0x5A)), nullptr);
    // A first byte that no key turns into a zlib header leaves the bytes as they were.
    Bytes bad = Packed(raw, 0);
    // A zlib header is two bytes whose big-endian value must be a multiple of 31, so flipping the
    // lowest bit of the second byte breaks it.
    bad[1] ^= 0x01;
    const Bytes before = bad;
    EXPECT_FALSE(bcdUnscrambleRelief(bad));
    EXPECT_EQ(bad, before);
    // Counts that overflow, or that a few bytes could never fill, are refused before any grid is
    // allocated.
    EXPECT_EQ(bcdDecodeSiblingRelief(65535, 65535, 1, 1, true, Packed(raw, 0)), nullptr);
    // In 32 bits this product wraps round to 1, a count that would look easy to fill, so the size
    // has to be checked without wrapping. The 65535 x 65535 case above it also exceeds a signed
    // 32-bit integer.
    EXPECT_EQ(bcdDecodeSiblingRelief(0x7FFFFFFF, 0x7FFFFFFF, 1, 1, true, Packed(raw, 0)), nullptr);
    EXPECT_EQ(bcdDecodeSiblingRelief(-3, 2, 1, 1, true, Packed(raw, 0)), nullptr);
    // 16,000,000 cells do not overflow anything; this case is refused because the data, packed
    // from a 3 x 2 grid, is far too short for them.
    EXPECT_EQ(bcdDecodeSiblingRelief(4000, 4000, 1, 1, false, Packed(raw, 0)), nullptr);
}

TEST_F(SiblingTest, AModelFileBringsItsToolpathsAndOutlineNamedAfterTheFile)
{
    ModelFile f;
    f.reliefEncoding = 0;  // scrambled, and centred on the origin
    f.key = 0xA7;
    // The rectangle is 30 x 20 around (0, 0), so an outline put at the wrong origin shows up in
    // the bounds checked below.
    f.boundary = Rectangle(-15, -10, 15, 10);
    const std::wstring path = Write("VeryLongFileName.b3m", ModelNodes(f));
    ASSERT_TRUE(doc->ImportSiblingFile(path, nullptr));
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    mcToolpath* toolpath = theToolpathManager.GetToolpath(0);
    EXPECT_EQ(toolpath->GetName(), L"VeryLongFile - P");
    EXPECT_EQ(toolpath->GetString(L"EditingDialog", L""), L"uiImportedToolpathForm");
    EXPECT_EQ(toolpath->GetString(L"ImportedToolpath", L""), L"B3M_Toolpath");
    EXPECT_TRUE(toolpath->HasParameter(L"StartDepth", utParamDouble));
    EXPECT_TRUE(toolpath->HasSourceUUID());
    const auto outlines = Outlines();
    ASSERT_EQ(outlines.size(), 1u);
    ASSERT_NE(toolpath->GetVectorGroup(), nullptr);
    EXPECT_EQ(toolpath->GetVectorGroup()->GetCount(), 1);
    // The link runs both ways: the toolpath's vector group names the outline by GUID, and the
    // outline lists the toolpath's UUID. Both sides are checked because either could be set
    // without the other.
    EXPECT_EQ(toolpath->GetVectorGroup()->GetGuid(0), outlines[0]->GetGuid());
    EXPECT_TRUE((outlines[0]->GetToolpathIdCount() == 1 && outlines[0]->GetToolpathId(0) == toolpath->GetUUID()));
    const geBox2 box = Bounds(outlines[0]);
    EXPECT_NEAR(box.minX, -15, 1e-6);
    EXPECT_NEAR(box.maxY, 10, 1e-6);
    ASSERT_NE(outlines[0]->GetImage(), nullptr);
    // One picture pixel for each of the relief's 3 columns.
    EXPECT_EQ(outlines[0]->GetImage()->GetWidth(), 3);
    EXPECT_EQ(UndoText(), L"Create Vectors");
    EXPECT_TRUE(doc->HasSimulation());
    // Compares the whole list, so a missing, repeated or reordered command fails as well.
    EXPECT_EQ(shell.posted, (std::vector<int>{32918, 33047}));

    // The same file again: its toolpath gets the first free number.
    ASSERT_TRUE(doc->ReadB3x_file(path, nullptr));
    ASSERT_EQ(theToolpathManager.GetCount(), 2);
    EXPECT_EQ(theToolpathManager.GetToolpath(1)->GetName(), L"VeryLongFile - P - 0");
    // Importing one file twice must give two sources that can be told apart, so the identifier
    // cannot simply be carried over from the first import.
    EXPECT_NE(theToolpathManager.GetToolpath(1)->GetSourceUUID(), toolpath->GetSourceUUID());
}

TEST_F(SiblingTest, AMillimetreModelFileScalesIntoAnInchJob)
{
    // The same 20 mm thickness, expressed in inches.
    Job(false, 20 / 25.4, mcMaterialBlock::ZSurface);
    ModelFile f;
    f.material = Material(true, 20, mcMaterialBlock::ZSurface);
    f.units = 0;
    ASSERT_TRUE(doc->ReadB3x_file(Write("mm.B3M", ModelNodes(f)), nullptr));
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    // The toolpath ends at (40, 25, -1) mm in the file, so x becomes 40 / 25.4, about 1.575
    // inches. Depth must scale along with x and y.
    const mcMovePoint end = theToolpathManager.GetToolpath(0)->GetEndPosition();
    EXPECT_NEAR(end.x, 40 / 25.4, 1e-5);
    EXPECT_NEAR(end.y, 25 / 25.4, 1e-5);
    EXPECT_NEAR(end.z, -1 / 25.4, 1e-5);
    const auto outlines = Outlines();
    ASSERT_EQ(outlines.size(), 1u);
    const geBox2 box = Bounds(outlines[0]);
    EXPECT_NEAR(box.minX, 10 / 25.4, 1e-6);
    EXPECT_NEAR(box.maxX, 40 / 25.4, 1e-6);
    EXPECT_NEAR(box.maxY, 25 / 25.4, 1e-6);
}

TEST_F(SiblingTest, TheMaterialMustMatchBeforeAnythingIsImported)
{
    struct Case {
        int fileZ, jobZ;
        double fileThickness, jobThickness;
        bool fileMetric, jobMetric;
        bool imports;
        std::wstring message;
    };
    const int surface = mcMaterialBlock::ZSurface, table = mcMaterialBlock::ZTable;
    // Z zero has to be on the same side in both. Thickness counts when zero is on the table, where
    // a difference of 0.0005 passes and 0.002 does not; with zero on the surface even 0.75 against
    // 2.0 imports. The last row passes because 19.05 mm is 0.75 inches.
    const std::vector<Case> cases = {
        {surface, table, 0.75, 0.75, false, false, false, L"Z zero on the surface in the file, on the table in the job"},
        {table, surface, 0.75, 0.75, false, false, false, L"Z zero on the table in the file, on the surface in the job"},
        {table, table, 0.75, 0.7505, false, false, true, L""},
        {table, table, 0.75, 0.752, false, false, false, L"thickness 0.75 in the file, 0.752 in the job"},
        {surface, surface, 0.75, 2.0, false, false, true, L""},
        // Compared in the job's units.
        {table, table, 19.05, 0.75, true, false, true, L""},
    };
    for (const Case& c : cases) {
        theToolpathManager.DeleteAll();
        boxes.Clear();
        // Outlines from earlier rows stay in the document, so the check compares with this count.
        // Toolpaths and messages are cleared above and can be compared with fixed values.
        const int objects = UserObjectCount();
        Job(c.jobMetric, c.jobThickness, c.jobZ);
        ModelFile f;
        f.material = Material(c.fileMetric, c.fileThickness, c.fileZ);
        // The file's unit code has to agree with its material: 0 for millimetres, 1 for inches.
        f.units = c.fileMetric ? 0 : 1;
        const bool ok = doc->ReadB3x_file(Write("material.b3m", ModelNodes(f)), nullptr);
        EXPECT_EQ(ok, c.imports) << c.fileThickness << " " << c.jobThickness;
        EXPECT_EQ(theToolpathManager.GetCount(), c.imports ? 1 : 0);
        EXPECT_EQ(UserObjectCount(), objects + (c.imports ? 1 : 0));
        if (c.message.empty())
            EXPECT_TRUE(Messages().empty());
        else
            EXPECT_EQ(Messages(), std::vector<std::wstring>{c.message});
    }
}

TEST_F(SiblingTest, AModelFileThatDoesNotReadAddsNothing)
{
    ModelFile shortRelief;  // inflates to one byte less than its grid needs
    Bytes raw = Unpacked(shortRelief.relief);
    raw.pop_back();
    shortRelief.packed = Packed(raw, 0);
    ModelFile wrongPosition;
    wrongPosition.positionVersion = 2;
    ModelFile newerVersion;
    newerVersion.versionVersion = 2;
    ModelFile wrongVector;
    wrongVector.vectorVersion = 2;
    // Each of these must fail before the document is touched, hence zero objects and not merely
    // zero toolpaths.
    for (const ModelFile* f : {&shortRelief, &wrongPosition, &newerVersion}) {
        EXPECT_FALSE(doc->ReadB3x_file(Write("bad.b3m", ModelNodes(*f)), nullptr));
        EXPECT_EQ(theToolpathManager.GetCount(), 0);
        EXPECT_EQ(UserObjectCount(), 0);
    }
    // A boundary that does not read fails before the outline is made.
    EXPECT_FALSE(doc->ReadB3x_file(Write("bad.b3m", ModelNodes(wrongVector)), nullptr));
    EXPECT_EQ(UserObjectCount(), 0);
    // Toolpaths that do not read fail the import after the outline was made, which stays (one
    // undo step takes it away). The same toolpath stored twice is a reference the second time.
    ModelFile sharedToolpath;
    sharedToolpath.toolpaths.push_back(sharedToolpath.toolpaths.front());
    EXPECT_FALSE(doc->ReadB3x_file(Write("bad.b3m", ModelNodes(sharedToolpath)), nullptr));
    // The first of the two toolpaths is a normal one, yet it is not kept either: the list is
    // imported whole or not at all.
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    EXPECT_EQ(UserObjectCount(), 1);
    // The failed import still has to leave a usable undo step, or the user could not get rid of
    // the outline.
    doc->EditUndo();
    EXPECT_EQ(UserObjectCount(), 0);
    EXPECT_TRUE(Messages().empty());
    // Neither a file of another kind nor a missing one.
    EXPECT_FALSE(doc->ReadB3x_file(Write("model.b3d", ModelNodes(ModelFile())), nullptr));
    EXPECT_FALSE(doc->ReadB3x_file(utWidePath(folder.Path() / "gone.b3m"), nullptr));
    // The folder's .qlt must not choose the photo reader, and .b3 alone is no known extension.
    EXPECT_FALSE(doc->ImportSiblingFile(utWidePath(folder.Path() / "x.qlt" / "a.b3"), nullptr));
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
}

TEST_F(SiblingTest, AFileWithoutToolpathsSaysSoAndCountsAsRead)
{
    ModelFile model;
    model.hasToolpaths = false;
    EXPECT_TRUE(doc->ReadB3x_file(Write("outline.b3m", ModelNodes(model)), nullptr));
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"no toolpaths"});
    EXPECT_EQ(Outlines().size(), 1u);  // the outline stays

    // Drops the first file's message so that the same text below can only come from the photo
    // file.
    boxes.Clear();
    PhotoFile photo;
    photo.image = Png(8, 4);
    photo.hasToolpaths = false;
    EXPECT_TRUE(doc->ImportSiblingFile(Write("photo.QLT", PhotoNodes(photo)), nullptr));
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"no toolpaths"});
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    // Still the one outline of the model file: a photo file without toolpaths adds none, unlike a
    // model file, whose outline comes in before its toolpaths are looked at.
    EXPECT_EQ(Outlines().size(), 1u);
}

TEST_F(SiblingTest, APhotoCarvingFileBringsItsToolpathWithThePictureOverTheBlock)
{
    PhotoFile f;
    f.image = Png(8, 4);
    // The relief has the same 8 x 4 grid as the picture, so each cell masks exactly one pixel.
    f.relief = std::make_shared<rlfDrawableRelief>(8, 4, 40.0f, 20.0f);
    f.relief->Fill(1.0f);
    f.relief->m_heights[0] = NoHeight;  // row 0, column 0: the picture's bottom-left pixel
    ASSERT_TRUE(doc->ImportSiblingFile(Write("Portrait.qlt", PhotoNodes(f)), nullptr));
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    mcToolpath* toolpath = theToolpathManager.GetToolpath(0);
    EXPECT_EQ(toolpath->GetName(), L"Portrait - E");
    EXPECT_EQ(toolpath->GetString(L"ImportedToolpath", L""), L"QLT_Toolpath");
    // Unlike a toolpath from a model file, one from a photo file carries no source identifier.
    EXPECT_FALSE(toolpath->HasSourceUUID());
    const auto outlines = Outlines();
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_TRUE((outlines[0]->GetToolpathIdCount() == 1 && outlines[0]->GetToolpathId(0) == toolpath->GetUUID()));
    const utImage* picture = outlines[0]->GetImage();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetWidth(), 8);
    // Masked by the relief: grey where it has heights, transparent where it has none.
    EXPECT_TRUE(picture->IsTransparent(0, 0));
    // Column 1 lies in the red half and column 6 in the blue one. Equal low and second bytes mean
    // the colour channels match, which is how the test recognises grey.
    const uint32_t red = picture->GetPixelColour(1, 1), blue = picture->GetPixelColour(6, 1);
    EXPECT_EQ(red & 0xFF, (red >> 8) & 0xFF);
    EXPECT_GT(red & 0xFF, blue & 0xFF);  // red is the brighter of the two
    EXPECT_TRUE(doc->HasSimulation());

    // A picture that does not decode fails the import, and so does one whose header claims more
    // pixels than its bytes could hold (it is never decoded).
    f.image = Bytes(40, 0x11);
    EXPECT_FALSE(doc->ImportPhotoCarvingFile(Write("broken.qlt", PhotoNodes(f))));
    f.image = Png(8, 4);
    // In a PNG the 8-byte signature and the 8 bytes of chunk length and type come before the IHDR
    // data, so the big-endian width starts at byte 16 and the height at byte 20. The values claim
    // 16777215 pixels each way.
    for (size_t at : {16u, 20u})  // width and height: 0x00FFFFFF each
        f.image[at] = 0, f.image[at + 1] = 0xFF, f.image[at + 2] = 0xFF, f.image[at + 3] = 0xFF;
    EXPECT_FALSE(doc->ImportPhotoCarvingFile(Write("huge.qlt", PhotoNodes(f))));
    // Only the toolpath of the first, successful import is there.
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
}

TEST_F(SiblingTest, ADesignFileNeedsToolpaths)
{
    using namespace b3d_test_file;
    auto material = Material(true, 20, mcMaterialBlock::ZSurface);
    // A design file without toolpaths is a failure and shows no message, whereas model and photo
    // files without them count as read and say so.
    EXPECT_FALSE(doc->ImportSiblingFile(Write("empty.b3d", Design(material, nullptr, nullptr, nullptr)), nullptr));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(UserObjectCount(), 0);

    auto finishing = Toolpath(L"Finish", 0, 0, 8, 6, -2);
    // The upper-case extension goes through the whole import here, and the name before it supplies
    // "Panel" for the toolpath.
    ASSERT_TRUE(doc->ImportSiblingFile(Write("Panel.B3D", Design(material, nullptr, finishing, nullptr)), nullptr));
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    mcToolpath* toolpath = theToolpathManager.GetToolpath(0);
    EXPECT_EQ(toolpath->GetName(), L"Panel - F");
    EXPECT_EQ(toolpath->GetString(L"ImportedToolpath", L""), L"B3?_Toolpath");
    const auto outlines = Outlines();
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_TRUE((outlines[0]->GetToolpathIdCount() == 1 && outlines[0]->GetToolpathId(0) == toolpath->GetUUID()));
    EXPECT_NE(outlines[0]->GetImage(), nullptr);
}

TEST_F(SiblingTest, AProjectIsLoadedAsAComponentModel)
{
    BramlexModelManager* manager = doc->GetModelManager();
    // 20 x 10 cells over 20 x 10 mm, so a cell is 1 mm and the block is 4 mm high throughout.
    auto mesh = std::make_unique<cmMeshModel>(20, 10, 20.0f, 10.0f);
    mesh->Fill(4.0f);
    auto* master = new cmModelNode(std::move(mesh), cmCombineAdd, L"Block");
    master->UpdateBounds();
    manager->AddMasterModel(master);
    // The instance refers to its master by GUID, so the master is created and added to the manager
    // first.
    auto* instance = new cmInstanceNode(master->GetGuid(), nullptr, manager);
    instance->SetTransform(geMatrix3::Translation({100, 50}), false);
    instance->UpdateBounds();
    ASSERT_TRUE(manager->AddNode(instance, true));
    manager->CheckMasterUseCounts();
    ASSERT_TRUE(manager->UpdateCompositeModel(false, false));
    const std::wstring path = utWidePath(folder.Path() / "part.tsk");
    ASSERT_TRUE(doc->SaveProjectFile(path));

    std::unique_ptr<cmModelNode> node = bcdSiblingFiles(*doc).ReadComponentModel(path, L"part");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), L"part");
    cmMeshModel* model = node->GetMesh();
    ASSERT_NE(model, nullptr);
    // Cropped to the block's cells and two more on each side.
    const double cell = model->m_cellWidth;
    // The block's 20 mm plus two cells on each side; the tolerance of two cells leaves room for
    // where the crop falls on the grid.
    EXPECT_NEAR(model->m_width, 20 + 4 * cell, 2 * cell);
    // (110, 55) is the translation (100, 50) plus half the block's size, (10, 5). Finding the
    // height there shows that the instance's position survived saving and loading.
    EXPECT_NEAR(model->GetHeightAt(110, 55), 4.0, 1e-3);
    EXPECT_TRUE(Messages().empty());

    // In an inch job the model is converted.
    GetJobMaterialBlock().SetMetric(false);
    // Assigning here destroys the first node, so the model pointer taken from it must not be used
    // from this point on.
    node = bcdSiblingFiles(*doc).ReadComponentModel(path, L"part");
    ASSERT_NE(node, nullptr);
    // Position and height are both divided by 25.4; scaling only the grid would leave the height
    // at 4.0.
    EXPECT_NEAR(node->GetMesh()->GetHeightAt(110 / 25.4, 55 / 25.4), 4.0 / 25.4, 1e-3);
    GetJobMaterialBlock().SetMetric(true);
}

TEST_F(SiblingTest, AComponentThatDoesNotLoadIsReportedOnceWithItsCode)
{
    // A project without model objects.
    const std::wstring bare = Write("bare.tsk", {b3d_test_file::Storage(L"VectorData", {})});
    EXPECT_EQ(bcdSiblingFiles(*doc).ReadComponentModel(bare, L"bare"), nullptr);
    // An ASSERT, because the next line indexes the first message and would read past the end of an
    // empty list.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(L"Code 501"), std::wstring::npos);

    struct Case {
        std::vector<b3d_test_file::Node> nodes;
        const wchar_t* code;
    };
    // Builds a ModelObjects storage whose stream holds a version, a serialised manager or a null
    // object, and 16 zero bytes. The writer captures its values by copy, so it stays valid even if
    // it runs after this lambda has returned.
    auto objectData = [](int32_t version, bool withManager) {
        return b3d_test_file::Storage(L"ModelObjects", {b3d_test_file::Stream(L"ObjectData", [=](CArchive& ar) {
                                          ar << version;
                                          BramlexModelManager manager;
                                          ar << static_cast<const CObject*>(withManager ? &manager : nullptr);
                                          ar.Write(std::vector<uint8_t>(16).data(), 16);
                                      })});
    };
    // Each row gets one stage further than the last: no storages at all, then a wrong version,
    // then no manager object, then a manager that holds nothing to load. The version 3 row has a
    // manager so that only the version can be what stops it.
    const std::vector<Case> cases = {
        {{}, L"Code 2"},
        {{b3d_test_file::Storage(L"VectorData", {}), objectData(3, true)}, L"Code 502"},
        {{b3d_test_file::Storage(L"VectorData", {}), objectData(2, false)}, L"Code 503"},
        {{b3d_test_file::Storage(L"VectorData", {}), objectData(2, true)}, L"Code 504"},
    };
    for (const Case& c : cases) {
        // Every row has to produce exactly one box of its own, so the previous row's is dropped
        // first.
        boxes.Clear();
        EXPECT_EQ(bcdSiblingFiles(*doc).ReadComponentModel(Write("part.tsk", c.nodes), L"part"), nullptr);
        ASSERT_EQ(Messages().size(), 1u) << c.code;
        EXPECT_NE(Messages()[0].find(c.code), std::wstring::npos) << c.code;
    }
    boxes.Clear();
    // A path that cannot be opened is reported in the same way, as one box with its own code.
    EXPECT_EQ(bcdSiblingFiles(*doc).ReadComponentModel(utWidePath(folder.Path() / "gone.tsk"), L"x"), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(L"Code 1"), std::wstring::npos);
}

TEST_F(SiblingTest, ADroppedModelFileIsCentredOnTheDropPointWithItsToolpaths)
{
    ModelFile f;  // relief and outline over (10, 5)-(40, 25)
    const vcPixel drop{120, 90};
    // The drop point is given in window pixels, so the expected centre depends on the view's
    // current mapping to job coordinates.
    const gePoint2 at = view.ClientToWorld(drop);
    ASSERT_TRUE(doc->ImportSiblingFile(Write("dropped.b3m", ModelNodes(f)), &drop));
    const auto outlines = Outlines();
    ASSERT_EQ(outlines.size(), 1u);
    const geBox2 box = Bounds(outlines[0]);
    EXPECT_NEAR((box.minX + box.maxX) / 2, at.x, 1e-6);
    EXPECT_NEAR((box.minY + box.maxY) / 2, at.y, 1e-6);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    const mcMovePoint end = theToolpathManager.GetToolpath(0)->GetEndPosition();
    // The centre of (10, 5)-(40, 25) is (25, 15), so everything moves by the drop point minus
    // that. The toolpath's end at (40, 25) lands 15 right of and 10 above the drop point, which
    // shows that toolpaths move together with the outline.
    EXPECT_NEAR(end.x, 40 + at.x - 25, 1e-4);
    EXPECT_NEAR(end.y, 25 + at.y - 15, 1e-4);
}

}  // namespace BramlexCadDocSiblingFiles_test
