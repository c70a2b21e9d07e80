// Fuzz targets for the files the program reads by path or as typed text: compound files, token
// and directive files, tool databases, DXF drawings, calculator expressions and bitmaps for the
// colour quantizer.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/vcCadLayerManager.h"
#include "fuzz/fzTarget.h"
#include "import/dxfContourSink.h"
#include "import/reader/dxfReader.h"
#include "platform/COleStreamFile.h"
#include "platform/CException.h"
#include "tools/mcStarterTools.h"
#include "tools/mcToolDatabaseFile.h"
#include "util/controls/CFL_Calc.h"
#include "util/utCQuantizer.h"
#include "util/utMessagePresenter.h"
#include "util/utParameterList.h"
#include "util/utSSFile.h"
#include "util/utTokenFile.h"

fzBytes fzToolDatabaseWithDroppedEntry()
{
    const mcToolList starters = mcMakeStarterTools();
    const mcTool* first = nullptr;
    const mcTool* second = nullptr;
    for (const auto& tool : starters) {
        if (tool->GetKind() == mcToolGroupStart || tool->GetKind() == mcToolGroupEnd)
            continue;
        (first ? second : first) = tool.get();
        if (second)
            break;
    }
    // The first tool written again is stored as a back-reference to its first entry.
    fzBytes bytes = mcToolDatabaseFile::StoreBytes({first, second, first});
    // The first entry's kind, just after its class name and the tool's version, made a group marker's.
    const std::string name = first->GetRuntimeClass()->m_lpszClassName;
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    if (bytes.end() - at >= static_cast<long>(name.size() + 8)) {
        const int32_t kind = mcToolGroupStart;
        std::memcpy(&*(at + static_cast<long>(name.size()) + 4), &kind, 4);
    }
    return bytes;
}

namespace {
fzBytes Text(const char* text) { return fzBytes(text, text + std::strlen(text)); }

// Compound files: the storages and streams the project file will hold are not built yet, so the
// target opens the file, walks the names its seeds use and reads every stream it finds.
const wchar_t* const kNames[] = {L"Contents", L"Job", L"Layers", L"Data"};

void ReadStreams(utSSFile& file, int depth)
{
    for (const wchar_t* name : kNames) {
        COleStreamFile stream;
        if (file.OpenStream(name, stream, CFile::modeRead)) {
            std::vector<uint8_t> bytes(64);
            try {
                while (stream.Read(bytes.data(), bytes.size()) > 0) {
                }
            } catch (const CFileException&) {
            }
            stream.Close();
        }
        if (depth < 3 && file.OpenStorage(name, STGM_READ | STGM_SHARE_EXCLUSIVE)) {
            ReadStreams(file, depth + 1);
            file.CloseStorage();
        }
    }
}

void CompoundInput(const uint8_t* data, size_t size)
{
    utSSFile file;
    if (file.Open(fzScratchFile(data, size), STGM_READ | STGM_SHARE_DENY_WRITE)) {
        ReadStreams(file, 0);
        file.Close();
    }
}
void CompoundSeeds(std::vector<fzBytes>& seeds)
{
    const std::wstring path = fzScratchFile(nullptr, 0);
    std::remove(std::string(path.begin(), path.end()).c_str());
    {
        utSSFile file;
        if (!file.Create(path))
            return;
        COleStreamFile stream;
        if (file.CreateStream(L"Contents", stream, CFile::modeCreate | CFile::modeWrite)) {
            const char text[] = "a stream at the root";
            stream.Write(text, sizeof text);
            stream.Close();
        }
        if (file.CreateStorage(L"Layers", true)) {
            COleStreamFile inner;
            if (file.CreateStream(L"Data", inner, CFile::modeCreate | CFile::modeWrite)) {
                const std::vector<uint8_t> bytes(700, 0x5a);  // past the small-stream block size
                inner.Write(bytes.data(), bytes.size());
                inner.Close();
            }
            file.CloseStorage();
        }
        file.Close();
    }
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
FZ_TARGET(compound_file, CompoundInput, CompoundSeeds);

// Token files: the post-processors and the PostScript converter's output are read this way.
void TokenInput(const uint8_t* data, size_t size)
{
    const std::wstring path = fzScratchFile(data, size);
    utTokenFile file(path.c_str(), "+");
    for (int lines = 0; lines < 100000; ++lines) {
        const int status = file.ReadTokens(lines % 2 == 0, lines % 3 == 0);
        if (status == utTokenFile::statusEndOfFile || status == utTokenFile::statusCannotOpen)
            break;
        for (int i = 0; i < file.GetTokenCount(); ++i)
            file.GetToken(i);
    }
}
void TokenSeeds(std::vector<fzBytes>& seeds)
{
    seeds.push_back(Text("+ a comment\nFILE_EXTENSION = \"tap\"\nUNITS = MM\n[N] G1 [X] [Y] [Z]\n\n"
                         "begin HEADER\n\"T[T] M6\"\n[x y]  \"quoted token\"\nend\n"));
}
FZ_TARGET(token_file, TokenInput, TokenSeeds);

// Machine directive files.
void DirectiveInput(const uint8_t* data, size_t size)
{
    utScopedMessageResponder boxes;
    utParameterList list;
    list.ReadDirectiveFile(fzScratchFile(data, size));
}
void DirectiveSeeds(std::vector<fzBytes>& seeds)
{
    seeds.push_back(Text("; machine directives\nD|Spindle=18000\nD|Home Z=25.0\n\nD|Name=Router 2\n"));
}
FZ_TARGET(directive_file, DirectiveInput, DirectiveSeeds);

// The calculator in the number fields: typed text, with the job's sizes as letters.
void CalculatorInput(const uint8_t* data, size_t size)
{
    utScopedMessageResponder boxes;
    std::wstring text;
    for (size_t i = 0; i < size; ++i)
        text += static_cast<wchar_t>(data[i]);
    EvaluateExpression(text);
}
void CalculatorSeeds(std::vector<fzBytes>& seeds)
{
    for (const char* e : {"2+3*4=", "6/(1+2)*2=", "2^3^2=", "5!=", "1 1/2=", "W/2+h-y=", "3'+6=", "-0.0000004="})
        seeds.push_back(Text(e));
}
FZ_TARGET(calculator, CalculatorInput, CalculatorSeeds);

// Bitmaps handed to the colour quantizer: a header, a colour table and the pixel rows.
void QuantizerInput(const uint8_t* data, size_t size)
{
    utCQuantizer q(16, 6);
    if (q.ProcessImage(data, size))
        q.GetColorTable();
}
fzBytes Bitmap(int bits, int width, int height)
{
    const int colours = bits <= 8 ? 1 << bits : 0;
    const int stride = ((width * bits + 31) / 32) * 4;
    fzBytes dib(40 + 4 * static_cast<size_t>(colours) + static_cast<size_t>(stride) * static_cast<size_t>(height));
    auto put32 = [&](size_t at, int32_t v) { std::memcpy(dib.data() + at, &v, 4); };
    put32(0, 40);
    put32(4, width);
    put32(8, height);
    dib[12] = 1;
    dib[14] = static_cast<uint8_t>(bits);
    put32(32, colours);
    for (size_t i = 40; i < dib.size(); ++i)
        dib[i] = static_cast<uint8_t>(i * 37);
    return dib;
}
void QuantizerSeeds(std::vector<fzBytes>& seeds)
{
    for (int bits : {1, 4, 8, 24})
        seeds.push_back(Bitmap(bits, 7, 5));
}
FZ_TARGET(quantizer_bitmap, QuantizerInput, QuantizerSeeds);

// Tool databases: the entries read, their group paths made, and the list stored again.
void ToolDatabaseInput(const uint8_t* data, size_t size)
{
    utScopedMessageResponder boxes;
    mcToolList tools;
    // A refused file keeps the entries read before the failure; they are used all the same.
    mcToolDatabaseFile::LoadBytes(tools, fzBytes(data, data + size), L"fuzz.tool_db");
    for (size_t i = 0; i < tools.size(); ++i)
        mcToolDatabaseFile::FindGroupEnd(tools, i);
    mcToolDatabaseFile::StoreBytes(mcToolDatabaseFile::View(tools));
}
void ToolDatabaseSeeds(std::vector<fzBytes>& seeds)
{
    seeds.push_back(mcToolDatabaseFile::StoreBytes(mcToolDatabaseFile::View(mcMakeStarterTools())));
    seeds.push_back(fzToolDatabaseWithDroppedEntry());
}
FZ_TARGET(tool_database, ToolDatabaseInput, ToolDatabaseSeeds);

// DXF drawings, read plainly and in recovery, into the contours of a layer list of their own.
void DxfInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (bool recover : {false, true}) {
        vcCadLayerManager layers;
        dxfContourSink sink(&layers, true);
        dxfReadOptions options;
        options.recover = recover;
        options.maxPrimitives = 100000;
        dxfReader reader;
        reader.ReadBuffer(bytes, sink, options);
    }
}
void DxfSeeds(std::vector<fzBytes>& seeds)
{
    seeds.push_back(Text("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nCut\n62\n1\n0\nENDTAB\n"
                         "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nHOLE\n10\n0\n20\n0\n0\nCIRCLE\n8\n0\n"
                         "10\n0\n20\n0\n40\n2\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                         "0\nLINE\n8\nCut\n10\n0\n20\n0\n30\n0\n11\n40\n21\n0\n31\n0\n"
                         "0\nARC\n8\nCut\n10\n40\n20\n10\n40\n10\n50\n270\n51\n90\n"
                         "0\nLWPOLYLINE\n8\nCut\n90\n3\n70\n1\n10\n0\n20\n30\n42\n0.5\n10\n20\n20\n30\n10\n20\n20\n50\n"
                         "0\nINSERT\n8\nCut\n2\nHOLE\n10\n10\n20\n10\n41\n2\n42\n1\n"
                         "0\nENDSEC\n0\nEOF\n"));
    // Inches, an old-style polyline with a spline frame vertex, a spline through fit points.
    seeds.push_back(Text("0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                         "0\nPOLYLINE\n8\n0\n66\n1\n30\n2\n70\n1\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n42\n0.5\n"
                         "0\nVERTEX\n8\n0\n10\n5\n20\n0\n70\n16\n0\nVERTEX\n8\n0\n10\n5\n20\n5\n0\nSEQEND\n"
                         "0\nSPLINE\n8\n0\n70\n8\n71\n3\n74\n3\n12\n1\n22\n0\n11\n0\n21\n0\n11\n5\n21\n5\n"
                         "11\n10\n21\n0\n0\nENDSEC\n0\nEOF\n"));
}
FZ_TARGET(dxf_drawing, DxfInput, DxfSeeds);
}  // namespace
