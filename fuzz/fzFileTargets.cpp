// Fuzz targets for the files the program reads by path or as typed text: compound files, token
// and directive files, calculator expressions and bitmaps for the colour quantizer.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fzTarget.h"
#include "platform/COleStreamFile.h"
#include "platform/CException.h"
#include "util/controls/CFL_Calc.h"
#include "util/controls/utCQuantizer.h"
#include "util/utMessagePresenter.h"
#include "util/utParameterList.h"
#include "util/utSSFile.h"
#include "util/utTokenFile.h"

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
}  // namespace
