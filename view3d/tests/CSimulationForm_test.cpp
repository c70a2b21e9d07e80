/*
 * Exercises how simulation settings are written to and read back from an archive, and how material
 * names are matched to textures. Store and Load run the same Serialize call in opposite directions
 * over a memory file, so a test can alter or shorten the bytes in between. The material lists are
 * static state of CSimulationForm, which is why a Names object fills them at the start of a test
 * and puts a minimal list back at its end.
 */
#include "view3d/CSimulationForm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "document/CSimulationFormLink.h"

namespace CSimulationForm_test {

namespace {
std::vector<uint8_t> Store(CSimulationSettings s)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    CSimulationForm::Serialize(ar, s);
    // Closing comes before Data() because an archive may hold back buffered bytes until then.
    ar.Close();
    return file.Data();
}

// Fills the caller's record by reference, so its content can still be examined after Serialize has
// thrown; Load would lose it.
void LoadInto(const std::vector<uint8_t>& bytes, CSimulationSettings& into)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CSimulationForm::Serialize(ar, into);
}

CSimulationSettings Load(const std::vector<uint8_t>& bytes, CSimulationSettings into = {})
{
    LoadInto(bytes, into);
    return into;
}

// The two lists run in parallel by index: "Wood" at 1 is a header with no picture, and the
// indented names at 2 and 3 have one.
struct Names {
    Names()
    {
        CSimulationForm::SetMaterialNames({L"Plain colour", L"Wood", L"   Oak", L"   Pine"});
        CSimulationForm::SetMaterialPaths({L"", L"", L"/textures/Oak.jpg", L"/textures/Pine.jpg"});
    }
    ~Names()
    {
        CSimulationForm::SetMaterialNames({L"Plain colour"});
        CSimulationForm::SetMaterialPaths({});
    }
};
}  // namespace

TEST(CSimulationForm, SettingsTravelThroughTheStreamAndTheMaterialByName)
{
    Names names;
    CSimulationSettings s;
    s.defaultMaterialIndex = 3;
    s.fillMode = 2;
    s.inlayColour = 0x112233;
    s.materialColour = 0x445566;
    s.toolpathColour = 0x778899;
    // These three are the opposite of what the read must give, so a value leaking through the
    // stream would show.
    s.animateSimulation = false;
    s.drawTool = false;
    s.lightAttachedToModel = true;
    const auto bytes = Store(s);
    // Nine integers, the name "   Pine" (4 + 14 bytes), three integers.
    EXPECT_EQ(bytes.size(), 9 * 4 + 18 + 3 * 4u);
    const CSimulationSettings read = Load(bytes);
    EXPECT_EQ(read.defaultMaterialIndex, 3);
    EXPECT_EQ(read.fillMode, 2);
    EXPECT_EQ(read.inlayColour, 0x112233u);
    EXPECT_EQ(read.materialColour, 0x445566u);
    EXPECT_EQ(read.toolpathColour, 0x778899u);
    // Reading never takes these from a file.
    EXPECT_TRUE(read.animateSimulation);
    EXPECT_TRUE(read.drawTool);
    EXPECT_FALSE(read.lightAttachedToModel);

    struct Case {
        int index;
        int expected;
    };
    // A header stored by name gives way to the picture under it.
    for (const Case c : {Case{0, 0}, Case{7, 0}, Case{1, 2}}) {
        // Index 7 lies past the four names and reads back as 0; index 1, "Wood", reads back as 2,
        // the "   Oak" under it.
        s.defaultMaterialIndex = c.index;
        EXPECT_EQ(Load(Store(s)).defaultMaterialIndex, c.expected) << c.index;
    }
    CSimulationForm::SetMaterialNames({L"Plain colour"});
    s.defaultMaterialIndex = 0;
    // Case and outer spaces don't count in a lookup, but a blank name matches nothing and gives
    // -1.
    EXPECT_EQ(CSimulationForm::FindTextureByName(L" plain COLOUR "), 0);
    EXPECT_EQ(CSimulationForm::FindTextureByName(L"  "), -1);
}

TEST(CSimulationForm, OlderAndNewerStreams)
{
    Names names;
    CSimulationSettings s;
    s.fillMode = 1;
    s.defaultMaterialIndex = 2;
    s.materialColour = 0x010203;
    auto bytes = Store(s);
    // Version 1 ends after the material name: the fill mode comes from the inlay flag.
    int32_t one = 1;
    // The version is the first integer of the stream, so overwriting four bytes is enough to
    // change it.
    std::memcpy(bytes.data(), &one, 4);
    bytes.resize(bytes.size() - 12);
    CSimulationSettings before;
    // Differs from the stored 0x010203, to show that a version 1 read keeps the colour the record
    // already had.
    before.materialColour = 0x0A0B0C;
    const CSimulationSettings read = Load(bytes, before);
    EXPECT_EQ(read.fillMode, 1);
    EXPECT_EQ(read.defaultMaterialIndex, 2);
    EXPECT_EQ(read.materialColour, 0x0A0B0Cu);

    int32_t three = 3;
    std::memcpy(bytes.data(), &three, 4);
    try {
        Load(bytes);
        ADD_FAILURE() << "version 3 was read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"CSimulationForm::Serialize - wrong version");
    }
    // Cut short: the record is left as it was.
    auto whole = Store(s);
    CSimulationSettings kept;
    kept.inlayColour = 0x999999;
    // The last integer loses two of its four bytes, so the read fails only at the very end, and
    // even then the earlier fields must not have reached the record.
    EXPECT_THROW(LoadInto(std::vector<uint8_t>(whole.begin(), whole.end() - 2), kept), CArchiveException);
    EXPECT_EQ(kept.inlayColour, 0x999999u);
}

TEST(CSimulationFormLink, TheStandInFindsListedTexturesUntilAFormIsInstalled)
{
    Names names;
    CSimulationForm::SetMaterialNames({L"Plain colour", L"Oak ", L"Walnut"});
    CSimulationForm::SetMaterialPaths({L"", L"/textures/oak.bmp", L""});
    std::wstring path;
    EXPECT_TRUE(CSimulationFormLink::Get().FindTextureByName(L" oak", path));
    EXPECT_EQ(path, L"/textures/oak.bmp");
    path.clear();
    EXPECT_FALSE(CSimulationFormLink::Get().FindTextureByName(L"Walnut", path));  // listed without a file
    EXPECT_FALSE(CSimulationFormLink::Get().FindTextureByName(L"Plain colour", path));
    EXPECT_FALSE(CSimulationFormLink::Get().FindTextureByName(L"Beech", path));

    struct Form : CSimulationFormLink {
        bool FindTextureByName(const std::wstring&, std::wstring& found) override
        {
            found = L"form";
            return true;
        }
    } form;
    CSimulationFormLink::Install(&form);
    EXPECT_TRUE(CSimulationFormLink::Get().FindTextureByName(L"Beech", path));
    EXPECT_EQ(path, L"form");
    CSimulationFormLink::Install(nullptr);
    EXPECT_FALSE(CSimulationFormLink::Get().FindTextureByName(L"Beech", path));
    CSimulationForm::SetMaterialPaths({});
}

}  // namespace CSimulationForm_test
