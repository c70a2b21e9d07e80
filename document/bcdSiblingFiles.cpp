/*
 * Stateless helpers that decide and convert for the sibling file readers. A relief goes from
 * packed bytes through the one-byte unscrambling into a mesh model; from there a grey picture is
 * made of it, or its empty cells mask a picture that came with the file, and the picture can be
 * handed to an outline. Pure green marks cells without height in both pictures, and since the
 * other pixels get equal red, green and blue, a grey can not be mistaken for it.
 */
#include "document/bcdSiblingFiles.h"

#include <cmath>
#include <cwctype>
#include <filesystem>

#include <cfloat>

#include "components/cmMeshModel.h"
#include "drawing/vcCadToolpathOutline.h"
#include "geometry/gePoint2.h"
#include "util/utImage.h"
#include "tools/mcMaterialBlock.h"
#include "util/utFilePaths.h"

namespace {
constexpr size_t kBaseNameChars = 12;
constexpr double kThicknessTolerance = 0.001;
constexpr double kMillimetresPerInch = 25.4;
constexpr uint8_t kZlibFirstByte = 0x78;
// No zlib block inflates to more than about 1032 times its size.
constexpr uint64_t kMaxInflateRatio = 1032;

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}
constexpr uint32_t kTransparent = 0x00FF00;  // pure green, 0x00BBGGRR

uint32_t Grey(int value)
{
    // Only the low byte counts, so 256 would wrap to black; the callers stay between 0 and 250.
    const auto g = static_cast<uint32_t>(value & 0xFF);
    return g | (g << 8) | (g << 16);
}
}  // namespace

bcdSiblingKind bcdSiblingKindOf(const std::wstring& path)
{
    const std::wstring extension = Lower(utWidePath(utFsPath(path).extension()));
    if (extension == L".b3m")
        return bcdSiblingKind::ModelFile;
    if (extension == L".b3d")
        return bcdSiblingKind::DesignFile;
    if (extension == L".qlt")
        return bcdSiblingKind::PhotoCarvingFile;
    return bcdSiblingKind::None;
}

std::wstring bcdImportedToolpathName(const std::wstring& path, const std::wstring& toolpathName,
                                     const std::function<bool(const std::wstring&)>& isUsed)
{
    if (path.empty() || toolpathName.empty())
        return L"Error";
    // For a file "Oak leaf panel large.b3m" and a toolpath "Profile" this gives "Oak leaf pan -
    // P", and "Oak leaf pan - P - 0" when that is taken.
    const std::wstring base =
        utWidePath(utFsPath(path).stem()).substr(0, kBaseNameChars) + L" - " + toolpathName.substr(0, 1);
    if (!isUsed(base))
        return base;
    // Every toolpath the job could hold has a name: a free number is always found.
    for (unsigned long long n = 0;; ++n) {
        std::wstring numbered = base + L" - " + std::to_wstring(n);
        if (!isUsed(numbered))
            return numbered;
    }
}

bcdMaterialFit bcdCompareSiblingMaterial(const mcMaterialBlock& file, const mcMaterialBlock& job)
{
    if (file.GetZOriginMode() != job.GetZOriginMode())
        return bcdMaterialFit::ZOriginDiffers;
    // The two modes are equal by now. Thickness matters only when Z is measured from the table.
    if (file.GetZOriginMode() != mcMaterialBlock::ZTable || job.GetZOriginMode() != mcMaterialBlock::ZTable)
        return bcdMaterialFit::Fits;
    double thickness = file.GetThickness();
    // The tolerance applies in the job's units: a file block 1 inch thick becomes 25.4 and fits a
    // metric job of 25.4.
    if (file.IsMetric() != job.IsMetric())
        thickness = file.IsMetric() ? thickness / kMillimetresPerInch : thickness * kMillimetresPerInch;
    return std::fabs(thickness - job.GetThickness()) > kThicknessTolerance ? bcdMaterialFit::ThicknessDiffers
                                                                           : bcdMaterialFit::Fits;
}

bool bcdUnscrambleRelief(std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 2)
        return false;
    // First bytes 0x3B 0xDF give the key 0x43 and the second byte 0x9C; 0x789C is 30876, which is
    // 31 x 996, so the key is accepted. A block that is not scrambled gives the key 0 and passes
    // through unchanged.
    const uint8_t key = static_cast<uint8_t>(bytes[0] ^ kZlibFirstByte);
    const unsigned second = static_cast<uint8_t>(bytes[1] ^ key);
    if ((kZlibFirstByte * 256u + second) % 31 != 0)
        return false;
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(b ^ key);
    return true;
}

std::unique_ptr<cmMeshModel> bcdDecodeSiblingRelief(int columns, int rows, float width, float height, bool scrambled,
                                                    std::vector<uint8_t> bytes)
{
    if (columns <= 0 || rows <= 0)
        return nullptr;
    const uint64_t cells = uint64_t(uint32_t(columns)) * uint64_t(uint32_t(rows));
    // Checked before the grid is allocated. A grid of 1000 x 1000 needs 2,000,008 bytes, while
    // 1,900 packed bytes can fill at most 1,900 x 1032 + 64 = 1,960,864, so that pair is refused.
    if (cells > uint64_t(cmMeshModel::kMaxCells) || 8 + 2 * cells > uint64_t(bytes.size()) * kMaxInflateRatio + 64)
        return nullptr;
    // The bytes came by value, so unscrambling in place changes only this function's copy.
    if (scrambled && !bcdUnscrambleRelief(bytes))
        return nullptr;
    auto model = std::make_unique<cmMeshModel>();
    if (!model->Initialise(columns, rows, width, height) ||
        !model->InitialiseFromPackedHeights(bytes.data(), bytes.size()))
        return nullptr;
    return model;
}

void bcdGiveOutlinePicture(vcCadToolpathOutline& outline, std::unique_ptr<utImage> picture, const gePoint2& corner,
                           double width, double height, bool usePicture)
{
    // What the outline refuses stays the caller's; everything else it takes (and frees itself when
    // it cannot frame it).
    if (!picture || corner.x == DBL_MAX || corner.y == DBL_MAX || !(width > 0) || !(height > 0))
        return;
    outline.BuildFromImage(picture.release(), corner, width, height, usePicture);
}

std::unique_ptr<utImage> bcdReliefPicture(cmMeshModel& model)
{
    if (!model.HasGrid())
        return nullptr;
    auto picture = std::make_unique<utImage>();
    if (!picture->Create(model.m_columns, model.m_rows, 24))
        return nullptr;
    float z0 = 0.0f, z1 = 0.0f;
    model.GetHeightRange(z0, z1);
    // A relief of one height has no steps: all of it is the darkest grey.
    const double step = (static_cast<double>(z1) - z0) / 245.0;
    for (int row = 0; row < model.m_rows; ++row)
        for (int column = 0; column < model.m_columns; ++column) {
            // With heights from 0 to 490 the step is 2: a height of 100 becomes grey 50 and the
            // highest becomes 245.
            const float h = model.Height(column, row);
            if (h == cmMeshModel::NoHeight)
                picture->SetPixelColour(column, row, kTransparent);
            else
                picture->SetPixelColour(column, row, Grey(step > 0.0 ? static_cast<int>((h - z0) / step) : 0));
        }
    picture->SetTransparentIndex(0);
    picture->SetTransparentColour(kTransparent);
    return picture;
}

bool bcdPictureFitsRelief(const utImage& picture, const cmMeshModel& model)
{
    // The picture and the grid agree on pixel (column, row) = cell (column, row).
    return picture.GetWidth() == model.m_columns && picture.GetHeight() == model.m_rows;
}

void bcdMaskPictureByRelief(utImage& picture, const cmMeshModel& model)
{
    // The loops run over the model's cells, not the picture's pixels, so the sizes must agree
    // beforehand; bcdPictureFitsRelief answers that.
    for (int row = 0; row < model.m_rows; ++row)
        for (int column = 0; column < model.m_columns; ++column) {
            if (model.Height(column, row) == cmMeshModel::NoHeight) {
                picture.SetPixelColour(column, row, kTransparent);
                continue;
            }
            const uint32_t c = picture.GetPixelColour(column, row);
            const double red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
            // The greys start at 5: black gives 5, and pure red gives 0.3 x 245 + 5 = 78.5, cut to
            // 78.
            const double luminance = 0.59 * green / 255 + 0.3 * red / 255 + 0.11 * blue / 255;
            picture.SetPixelColour(column, row, Grey(static_cast<int>(luminance * 245 + 5)));
        }
    picture.SetTransparentIndex(0);
    picture.SetTransparentColour(kTransparent);
}
