/*
 * Checks stroke font files from saving to lookup by name. Fonts are either built in memory and
 * saved, or put together byte by byte so that old and damaged forms can be made; they are then
 * opened by path or found by scanning the folder. The fixture gives each test a folder of its own,
 * emptied before the test and removed after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/CFile.h"
#include "platform/COleStreamFile.h"
#include "text/tests/txtTestFont.h"
#include "text/txtBramlexFont.h"
#include "text/txtBramlexFontInfoList.h"
#include "text/txtChar.h"
#include "util/utFilePaths.h"
#include "util/utSSFile.h"

namespace fs = std::filesystem;

namespace {

// A stroke font of the name whose glyphs are one stroke each: 'A' from (0,0) to (50,100),
// advance 60, and a space advancing 30; font units 100 high map to the size 10.
std::unique_ptr<txtBramlexFont> StrokeFont(const std::wstring& name, bool space = true)
{
    auto font = std::make_unique<txtBramlexFont>();
    // Size 10 over a height of 100 units gives the scale 0.1 by which the tests expect glyph
    // measures to shrink.
    font->SetHeader(name, 10.0, 100.0, 10.0, 2.0);
    auto stroke = std::make_unique<vdContour>(-1, 0.001);
    stroke->MoveTo(0.0, 0.0);
    stroke->LineTo(50.0, 100.0);
    auto glyph = std::make_unique<vdContourGroup>(true);
    glyph->AddContour(stroke.release());
    font->SetGlyph('A', new txtBramlexChar('A', 60.0, glyph.release()));
    // An empty group gives 'V' an advance but no ink, which is enough for it to be the second half
    // of a kerning pair.
    font->SetGlyph('V', new txtBramlexChar('V', 60.0, new vdContourGroup(true)));
    if (space)
        font->SetGlyph(' ', new txtBramlexChar(' ', 30.0, nullptr));
    // The amount is in font units: -10 times the table's scale 1.0 times the font's 0.1 makes -1.0
    // in a loaded font.
    font->SetKerningPairs(new txtKerningPairs({{'A', 'V', -10}}, 1.0));
    return font;
}

class BramlexFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        m_dir = fs::temp_directory_path() / ("vfont_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name, since the scan test
        // counts the files it finds.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::wstring Path(const std::string& name) const { return utWidePath(m_dir / name); }
    std::wstring Folder() const { return utWidePath(m_dir); }

    // A font file with the given raw header and glyph streams.
    void WriteRaw(const std::string& name, const std::vector<uint8_t>& info, const std::vector<uint8_t>& glyphs)
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(Path(name)));
        // The header and the glyphs lie in separate storages, one stream in each. Each stream is
        // closed before its storage, and both before the file. The assertions are fatal ones,
        // which need a function returning void.
        for (auto [storage, stream, bytes] : {std::tuple{L"BramlexFontInfo", L"Info", &info},
                                               std::tuple{L"BramlexFontData", L"GLYPHS_0_255", &glyphs}}) {
            ASSERT_TRUE(file.CreateStorage(storage, true));
            COleStreamFile s;
            ASSERT_TRUE(file.CreateStream(stream, s, CFile::modeReadWrite | CFile::modeCreate));
            s.Write(bytes->data(), bytes->size());
            s.Close();
            file.CloseStorage();
        }
        ASSERT_TRUE(file.Close());
    }

    fs::path m_dir;
};

}  // namespace

TEST_F(BramlexFontTest, WrittenFontReadsBackWithScaledGlyphsAndKerning)
{
    ASSERT_TRUE(StrokeFont(L"Stroke")->Save(Path("stroke.vfont")));
    // The size 5 is passed to show that it has no effect here: the size 10 stored in the header
    // wins.
    txtBramlexFont font(Path("stroke.vfont"), 5.0, true);
    ASSERT_FALSE(font.IsInvalid());
    EXPECT_EQ(font.GetName(), L"Stroke");
    EXPECT_DOUBLE_EQ(font.GetSize(), 10.0);  // from the file, not the argument
    EXPECT_DOUBLE_EQ(font.GetScale(), 0.1);
    EXPECT_EQ(font.GetDescription(), L"3,1Stroke,,10.0000,0.100000,10.000000,2.000000,100.000000,1.0000,0,400,0,1,0,");

    std::unique_ptr<txtChar> a(font.GetChar('A', nullptr));
    // Handing over 'A' as the previous character puts the pair's kerning on 'A', not on 'V', so it
    // has to be checked after this call.
    std::unique_ptr<txtChar> v(font.GetChar('V', a.get()));
    ASSERT_TRUE(a && v);
    // Advance 60 and ink width 50 at scale 0.1 give 6 and 5; the ink runs from 0 to 5, so its
    // centre is 2.5.
    EXPECT_DOUBLE_EQ(a->GetAdvance(), 6.0);
    EXPECT_DOUBLE_EQ(a->GetInkWidth(), 5.0);
    EXPECT_DOUBLE_EQ(a->GetCentreOffset(), 2.5);
    // The pair's amount times the table's scale, times the font's scale.
    EXPECT_DOUBLE_EQ(a->GetKerning(), -1.0);
    // A code beyond the table becomes a space with the space's advance.
    std::unique_ptr<txtChar> cjk(font.GetChar(0x4E00, nullptr));
    ASSERT_TRUE(cjk);
    EXPECT_EQ(cjk->GetCode(), 32);
    EXPECT_DOUBLE_EQ(cjk->GetAdvance(), 3.0);
    // The space was saved with a null glyph, yet the character made from it still has a group,
    // only an empty one.
    EXPECT_TRUE(cjk->GetGlyph()->IsEmpty());
}

TEST_F(BramlexFontTest, WithoutASpaceGlyphUnknownCodesGiveNothing)
{
    ASSERT_TRUE(StrokeFont(L"Bare", false)->Save(Path("bare.vfont")));
    txtBramlexFont font(Path("bare.vfont"), 1.0, true);
    ASSERT_FALSE(font.IsInvalid());
    // 'z' lies inside the table but its slot is empty, while 0x4E00 lies beyond it. With no space
    // to fall back on, both give null.
    EXPECT_EQ(font.GetChar('z', nullptr), nullptr);
    EXPECT_EQ(font.GetChar(0x4E00, nullptr), nullptr);
}

TEST_F(BramlexFontTest, VersionOneHeaderGivesTheDefaultFlagWeightAndDirection)
{
    std::vector<uint8_t> info;
    txtPut32(info, 1);       // header version 1
    txtPut32(info, 1);       // kind
    info.push_back(3);       // narrow name "Old"
    info.insert(info.end(), {'O', 'l', 'd'});
    // These stand in the order in which the description lists them, beginning with the size 10 and
    // the scale 0.1.
    for (double d : {10.0, 0.1, 10.0, 2.0, 100.0, 1.0})
        txtPutDouble(info, d);
    info.push_back(0);
    info.push_back(0);       // no kerning pairs
    txtPut32(info, 1);       // single-line part
    txtPut32(info, 7);       // header integer
    std::vector<uint8_t> glyphs;
    txtPut32(glyphs, 1);
    // Each slot is a null object, stored as a two-byte zero. All 256 must be present, but a font
    // whose slots are all empty still loads.
    for (int i = 0; i < 256; ++i) {
        glyphs.push_back(0);
        glyphs.push_back(0);
    }
    WriteRaw("old.vfont", info, glyphs);
    txtBramlexFont font(Path("old.vfont"), 1.0, true);
    ASSERT_FALSE(font.IsInvalid());
    EXPECT_EQ(font.GetFlag(), 0);
    EXPECT_EQ(font.GetWeight(), 400);
    EXPECT_FALSE(font.IsVertical());
    EXPECT_EQ(font.GetHeaderInteger(), 7);
    // The description ends with the header integer, here 7 where the font of the first test has 0.
    EXPECT_EQ(font.GetDescription().substr(font.GetDescription().size() - 4), L"1,7,");
}

TEST_F(BramlexFontTest, DamagedFilesAreInvalid)
{
    // A glyph slot holding another kind of record, a newer single-line part, and not a compound file.
    std::vector<uint8_t> info = txtArchiveBytes([](CArchive& ar) { StrokeFont(L"X")->SerializeVersionInfo(ar); });
    std::vector<uint8_t> wrongSlot = txtArchiveBytes([](CArchive& ar) {
        // The table's version is a good one, so reading gets as far as the first slot, which holds
        // a plain character instead of a font glyph.
        ar << uint32_t(1);
        txtTestFont boxes;
        std::unique_ptr<txtChar> c(boxes.GetChar('A', nullptr));
        ar.WriteObject(c.get());
    });
    WriteRaw("slot.vfont", info, wrongSlot);
    std::vector<uint8_t> newer = info;
    // The header ends with two 32-bit numbers, the single-line part's version and the header
    // integer. The eighth byte from the end is therefore the low byte of that version.
    newer[newer.size() - 8] = 2;
    WriteRaw("newer.vfont", newer, {});
    std::ofstream(m_dir / "text.vfont") << "not a font";
    for (const char* name : {"slot.vfont", "newer.vfont", "text.vfont"})
        EXPECT_TRUE(txtBramlexFont(Path(name), 1.0, true).IsInvalid()) << name;
    EXPECT_TRUE(txtBramlexFont(L"", 1.0, true).IsInvalid());
    // The header alone of the slot file is fine.
    EXPECT_FALSE(txtBramlexFont(Path("slot.vfont"), 1.0, false).IsInvalid());
}

TEST_F(BramlexFontTest, ScanListsFontsInNameOrderAndFindsNamesExactly)
{
    txtBramlexFontInfoList list;
    // An empty folder is a successful scan with no entries; only the empty path further down
    // fails.
    EXPECT_TRUE(list.ScanFolder(Folder(), false));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.ScanFolder(L"", false));

    ASSERT_TRUE(StrokeFont(L"Twin")->Save(Path("b.vfont")));
    // Written after b.vfont but expected to be found first, so the order in which the files were
    // made cannot be what decides between two fonts of one name.
    ASSERT_TRUE(StrokeFont(L"Twin")->Save(Path("A.vfont")));
    ASSERT_TRUE(StrokeFont(L"Other")->Save(Path("c.vfont")));
    std::ofstream(m_dir / "d.vfont") << "junk";
    std::ofstream(m_dir / "e.txt") << "not listed";
    ASSERT_TRUE(list.ScanFolder(Folder(), false));
    // The junk file has the right extension but no readable header, and the text file has the
    // wrong extension, so three of the five files are listed.
    ASSERT_EQ(list.GetCount(), 3);
    ASSERT_TRUE(list.FindPath(L"Twin"));
    EXPECT_EQ(*list.FindPath(L"Twin"), Path("A.vfont"));
    EXPECT_EQ(list.FindPath(L"twin"), nullptr);
    EXPECT_EQ(list.FindPath(L""), nullptr);
    EXPECT_EQ(list.GetEntries()[2]->kind, 1);

    // With true the scan adds to the list without dropping duplicates, 3 + 3 = 6; with false it
    // starts the list afresh.
    ASSERT_TRUE(list.ScanFolder(Folder(), true));
    EXPECT_EQ(list.GetCount(), 6);
    ASSERT_TRUE(list.ScanFolder(Folder(), false));
    EXPECT_EQ(list.GetCount(), 3);

    std::unique_ptr<txtBramlexFont> font(list.CreateFont(L"Other", 10.0));
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->IsInvalid());
    EXPECT_TRUE(font->GetGlyph('A'));
    // A size of zero gives no font even though the name is known.
    EXPECT_EQ(list.CreateFont(L"Other", 0.0), nullptr);
    EXPECT_EQ(list.CreateFont(L"Missing", 10.0), nullptr);
}
