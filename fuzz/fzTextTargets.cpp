// Fuzz targets for text: text blocks and their lines as a project file holds them, kerning pair
// tables, the stored-only text records of older files, and single-line font files (".vfont"),
// which come from a folder anyone may fill.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <memory>
#include <vector>

#include "fuzz/fzTarget.h"
#include "geometry/vdContour.h"
#include "geometry/tests/geTestArchive.h"
#include "geometry/vdContourGroup.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "text/plTextData.h"
#include "text/txtBramlexFont.h"
#include "text/txtChar.h"
#include "text/txtConstraints.h"
#include "text/txtKerningPairs.h"
#include "text/txtVariableList.h"
#include "text/windows/txtArcText.h"
#include "text/windows/txtBlock.h"
#include "util/utFilePaths.h"

namespace {

// Reads one object of the class; what a damaged archive throws is a refusal.
template <typename Use>
void ReadObject(const CRuntimeClass* cls, const uint8_t* data, size_t size, Use use)
{
    CMemFile file(fzBytes(data, data + size));
    CArchive ar(&file, CArchive::load);
    try {
        std::unique_ptr<CObject> obj(ar.ReadObject(cls));
        if (obj)
            use(*obj);
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    } catch (const PersistError&) {
    }
}

// A small stroke font made in memory: "A" one stroke, a space, a kerning pair.
std::unique_ptr<txtBramlexFont> SeedFont()
{
    auto font = std::make_unique<txtBramlexFont>();
    font->SetHeader(L"Seed", 1.0, 21.0, 1.0, 0.3);
    auto stroke = std::make_unique<vdContour>(-1, 0.001);
    stroke->MoveTo(0.0, 0.0);
    stroke->LineTo(5.0, 21.0);
    auto glyph = std::make_unique<vdContourGroup>(true);
    glyph->AddContour(stroke.release());
    font->SetGlyph('A', new txtBramlexChar('A', 10.0, glyph.release()));
    font->SetGlyph(' ', new txtBramlexChar(' ', 6.0, nullptr));
    font->SetKerningPairs(new txtKerningPairs({{'A', 'A', -2}}, 1.0));
    return font;
}

// A block read from a file is laid out, bounded, turned into vectors and stored again.
void BlockInput(const uint8_t* data, size_t size)
{
    ReadObject(RUNTIME_CLASS(txtBlock), data, size, [](CObject& obj) {
        auto& block = static_cast<txtBlock&>(obj);
        block.RecomputeBounds();
        vdContourGroup group(true);
        block.AppendContours(group, 0.01, nullptr);
        txtTextHit hit;
        block.HitTestCharacter(block.GetBounds().GetCentre(), &hit);
        geStoreObject(&block);
        // The kerning tool's handles on whatever arc the record holds.
        if (block.CreateArcText())
            for (int kind = txtArcText::top; kind <= txtArcText::middle; ++kind)
                block.GetArcText()->MoveHandle(kind, block.GetBounds().GetCentre() + gePoint2(1.0, 7.0), kind == 3, gePoint2());
    });
}
void BlockSeeds(std::vector<fzBytes>& seeds)
{
    auto font = SeedFont();
    txtBlock block(L"AA A\n  AAA  A", font.get(), 1.0, 2.0, gePoint2(1.0, 0.0), false);
    seeds.push_back(geStoreObject(&block));
    block.Transform(geMatrix3::Rotation(gePoint2(0, 0), 30.0));
    seeds.push_back(geStoreObject(&block));
    txtBlock bent(L"AAA", font.get(), 0.0, 0.0, gePoint2(1.0, 0.0), false);
    bent.SetBaselineLength(30.0);
    if (bent.CreateArcText())
        bent.GetArcText()->MoveHandle(txtArcText::top, gePoint2(15.0, 40.0), false, gePoint2());
    seeds.push_back(geStoreObject(&bent));
}
FZ_TARGET(archive_text_block, BlockInput, BlockSeeds);

void KerningInput(const uint8_t* data, size_t size)
{
    ReadObject(RUNTIME_CLASS(txtKerningPairs), data, size, [](CObject& obj) {
        static_cast<txtKerningPairs&>(obj).GetKerning('A', 'V');
    });
}
void KerningSeeds(std::vector<fzBytes>& seeds)
{
    txtKerningPairs pairs({{'A', 'V', -80}, {'T', 'o', -40}}, 0.001);
    seeds.push_back(geStoreObject(&pairs));
}
FZ_TARGET(archive_kerning_pairs, KerningInput, KerningSeeds);

void RecordsInput(const uint8_t* data, size_t size)
{
    ReadObject(RUNTIME_CLASS(CObject), data, size, [](CObject& obj) { geStoreObject(&obj); });
}
void RecordsSeeds(std::vector<fzBytes>& seeds)
{
    txtVariableList list;
    auto variable = std::make_unique<txtVariable>();
    variable->name = L"Name";
    list.Add(variable.get());
    seeds.push_back(geStoreObject(&list));
    plTextData text;
    text.lines.push_back(std::make_unique<plTextLine>());
    text.lines.back()->strings = {L"a", L"b"};
    seeds.push_back(geStoreObject(&text));
    txtConstraints constraints(1, 2, 3, 1);
    seeds.push_back(geStoreObject(&constraints));
}
FZ_TARGET(archive_text_records, RecordsInput, RecordsSeeds);

// A font file read whole, and every code asked of it.
void FontInput(const uint8_t* data, size_t size)
{
    txtBramlexFont font(fzScratchFile(data, size), 1.0, true);
    if (font.IsInvalid())
        return;
    std::unique_ptr<txtChar> previous;
    for (int32_t code = 0; code < 300; ++code) {
        std::unique_ptr<txtChar> ch(font.GetChar(code, previous.get()));
        previous = std::move(ch);
    }
}
void FontSeeds(std::vector<fzBytes>& seeds)
{
    auto font = SeedFont();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("zentu_seed_" + std::to_string(::getpid()) + ".vfont");
    if (font->Save(utWidePath(path))) {
        CFile file(utWidePath(path), CFile::modeRead);
        fzBytes bytes(file.GetLength());
        file.Read(bytes.data(), bytes.size());
        seeds.push_back(std::move(bytes));
    }
    std::filesystem::remove(path);
}
FZ_TARGET(vfont_file, FontInput, FontSeeds);

}  // namespace
