// The import pinned: every drawing of a table (the fixtures written at build time and drawings written
// here, in LF and CRLF, with padded codes and values) is imported, and everything the import makes
// (layers, colours, objects, their spans to the last bit, the tallies, units and audit findings) is
// compared with what the import made before its reader was rewritten. Set ZENTU_PIN_PRINT=1 to
// print the table's digests; a mismatch writes the full dump next to the test binary's run folder.
#include "import/dxfImport.h"

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "util/utStringConv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace dxfImportPin_test {

namespace {

std::string Fixture(const std::string& name) { return std::string(ZENTU_DXF_FIXTURES) + "/" + name; }

std::string Hex(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

void Point(std::ostringstream& out, const gePoint3& p) { out << ' ' << Hex(p.x) << ',' << Hex(p.y) << ',' << Hex(p.z); }

// Everything one read made, as text.
std::string Dump(dxfImport& import, bool ok)
{
    std::ostringstream out;
    const dxfReader& reader = import.GetReader();
    out << "ok " << ok << " cancelled " << import.WasCancelled() << " reason " << utWideToUtf8(import.GetReason())
        << "\nunits " << reader.GetDrawingUnits() << ' ' << Hex(reader.GetUnitScale()) << " primitives "
        << reader.GetPrimitiveCount() << '\n';
    for (const auto& [type, n] : reader.GetFound()) out << "found " << type << ' ' << n << '\n';
    for (const auto& [type, n] : reader.GetLeftOut()) out << "left out " << type << ' ' << n << '\n';
    for (const dxfAuditReport& r : import.GetAuditReports())
        out << "audit " << r.isError << " | " << utWideToUtf8(r.name) << " | " << utWideToUtf8(r.value) << " | "
            << utWideToUtf8(r.validation) << " | " << utWideToUtf8(r.defaultValue) << '\n';
    vcCadLayerManager* layers = import.GetLayerManager();
    if (!layers) return out.str();
    for (vcCadLayer* layer : layers->GetLayers()) {
        out << "layer " << utWideToUtf8(layer->GetName()) << " colour " << layer->GetColour() << " objects "
            << layer->GetObjectCount() << '\n';
        for (vcCadObject* object : layer->GetObjects()) {
            out << "object z " << Hex(object->GetParameterDouble(L"DXF_Z", -1.0));
            vdContour* contour = object->GetContour();
            if (!contour) {
                out << " no contour\n";
                continue;
            }
            out << " closed " << contour->IsClosed() << " open " << contour->IsForcedOpen() << " tolerance "
                << Hex(contour->GetTolerance()) << " spans " << contour->GetSpanCount() << '\n';
            for (const vdSpan* span : contour->GetSpans()) {
                out << "  " << span->GetKind();
                Point(out, span->GetStart());
                Point(out, span->GetEnd());
                if (auto arc = dynamic_cast<const vdArcSpan*>(span)) out << " bulge " << Hex(arc->GetBulge());
                out << '\n';
            }
        }
    }
    return out.str();
}

uint64_t Digest(std::string_view text)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// A drawing written one group a line as "code value"; padded codes are right-aligned in three
// places and values carry trailing blanks, as some drawing programs write them.
std::string Write(std::string_view groups, std::string_view eol, bool padded)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < groups.size()) {
        std::size_t end = groups.find('\n', pos);
        if (end == std::string_view::npos) end = groups.size();
        const std::string_view line = groups.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty()) continue;
        const std::size_t space = line.find(' ');
        std::string code(line.substr(0, space));
        const std::string_view value = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (padded) code.insert(0, code.size() < 3 ? 3 - code.size() : 0, ' ');
        out.append(code).append(eol).append(value);
        if (padded) out.append("  ");
        out.append(eol);
    }
    return out;
}

// Every entity kind the import takes, blocks nested and inserted turned, scaled, mirrored and in an
// array, a header with units, a layer table with true colour, extended data and a comment.
constexpr std::string_view kEveryKind = R"(999 written by the import's pin test
0 SECTION
2 HEADER
9 $ACADVER
1 AC1015
9 $INSUNITS
70 4
9 $EXTMIN
10 0
20 0
30 0
0 ENDSEC
0 SECTION
2 TABLES
0 TABLE
2 LAYER
70 4
0 LAYER
2 0
70 0
62 7
6 CONTINUOUS
0 LAYER
2 Cut
70 0
62 1
6 CONTINUOUS
0 LAYER
2 Orange
70 0
62 30
420 16744448
6 CONTINUOUS
0 LAYER
2 Frozen
70 1
62 -5
6 CONTINUOUS
0 ENDTAB
0 TABLE
2 STYLE
70 1
0 STYLE
2 STANDARD
70 0
40 0
41 1
50 0
3 txt
0 ENDTAB
0 ENDSEC
0 SECTION
2 BLOCKS
0 BLOCK
8 0
2 FLAG
70 0
10 1
20 2
30 0
3 FLAG
0 LINE
8 0
10 1
20 2
30 0
11 6
21 2
31 0
0 ARC
8 Cut
10 1
20 2
30 0
40 3
50 10
51 100
0 LWPOLYLINE
8 0
90 3
70 1
10 1
20 2
42 0.4
10 4
20 2
10 4
20 5
42 -0.25
0 ENDBLK
8 0
0 BLOCK
8 0
2 Nest
70 0
10 0
20 0
30 0
3 Nest
0 INSERT
8 0
2 flag
10 10
20 0
30 0
50 30
0 CIRCLE
8 Orange
10 0
20 0
30 0
40 1.5
0 ENDBLK
8 0
0 BLOCK
8 0
2 *D1
70 1
10 0
20 0
30 0
3 *D1
0 LINE
8 0
10 0
20 -5
30 0
11 40
21 -5
31 0
0 ENDBLK
8 0
0 BLOCK
8 0
2 TAG
70 2
10 0
20 0
30 0
3 TAG
0 ATTDEF
8 0
10 0
20 0
30 0
40 2
1 x
3 Tag
2 T
70 0
0 POINT
8 0
10 3
20 3
30 0
0 ENDBLK
8 0
0 ENDSEC
0 SECTION
2 ENTITIES
0 LINE
5 2A
8 Cut
10 0.5
20 1.25
30 0
11 100.125
21 -7.5
31 0
1001 ZENTU
1000 a note
1040 2.5
1070 3
1071 7
0 LINE
8 Cut
10 100.125
20 -7.5
30 0
11 120
21 10
31 0
0 CIRCLE
8 Cut
10 50
20 60
30 2
40 12.5
0 CIRCLE
8 cut
10 -50
20 60
30 0
40 7
210 0
220 0
230 -1
0 ARC
8 Orange
10 20
20 30
30 0
40 8
50 350
51 80
0 ARC
8 Orange
10 20
20 30
30 0
40 8
50 45
51 45
0 ELLIPSE
8 0
10 10
20 10
30 0
11 30
21 10
31 0
210 0
220 0
230 1
40 0.5
41 0
42 6.283185307179586
0 ELLIPSE
8 0
10 10
20 40
30 0
11 0
21 12
31 0
40 0.25
41 0.5
42 2.5
0 LWPOLYLINE
8 Cut
90 5
70 1
38 2.5
10 0
20 0
42 0.41421356
10 40
20 0
10 40
20 30
42 1
10 20
20 50
10 0
20 30
0 LWPOLYLINE
8 Cut
90 3
70 0
210 0
220 0
230 -1
10 1
20 0
42 0.5
10 2
20 0
10 3
20 1
0 POLYLINE
8 Cut
66 1
10 0
20 0
30 4
70 1
0 VERTEX
8 Cut
10 200
20 0
30 0
42 0.5
0 VERTEX
8 Cut
10 240
20 0
30 0
0 VERTEX
8 Cut
10 240
20 40
30 0
42 -0.3
0 VERTEX
8 Cut
10 200
20 40
30 0
0 SEQEND
8 Cut
0 POLYLINE
8 0
66 1
10 0
20 0
30 0
70 8
0 VERTEX
8 0
10 0
20 100
30 0
70 32
0 VERTEX
8 0
10 10
20 100
30 5
70 32
0 VERTEX
8 0
10 20
20 110
30 5
70 32
0 SEQEND
8 0
0 POLYLINE
8 0
66 1
70 16
71 2
72 2
0 VERTEX
8 0
10 0
20 0
30 0
70 64
0 SEQEND
8 0
0 SPLINE
8 Orange
210 0
220 0
230 1
70 8
71 3
72 8
73 4
74 0
40 0
40 0
40 0
40 0
40 1
40 1
40 1
40 1
10 0
20 0
30 0
10 10
20 20
30 0
10 20
20 -20
30 0
10 30
20 0
30 0
0 SPLINE
8 Orange
70 12
71 2
72 6
73 3
74 0
40 0
40 0
40 0
40 1
40 1
40 1
10 50
20 0
30 0
41 1
10 60
20 10
30 0
41 0.7071067811865476
10 70
20 0
30 0
41 1
0 SPLINE
8 0
70 8
71 3
72 0
73 0
74 4
12 1
22 0
32 0
13 0
23 -1
33 0
11 0
21 200
31 0
11 10
21 210
31 0
11 20
21 205
31 0
11 30
21 220
31 0
0 INSERT
8 Cut
2 NEST
10 300
20 300
30 0
41 2
42 2
43 2
50 45
0 INSERT
8 0
2 FLAG
10 400
20 100
30 0
41 -1
42 1
43 1
0 INSERT
8 Orange
2 FLAG
10 500
20 100
30 0
41 1.5
42 0.5
43 1
0 MINSERT
8 0
2 FLAG
10 600
20 0
30 0
70 3
71 2
44 20
45 15
0 INSERT
8 0
66 1
2 TAG
10 700
20 0
30 0
0 ATTRIB
8 0
10 700
20 0
30 0
40 4
1 AB
2 T
70 0
0 ATTRIB
8 0
10 700
20 10
30 0
40 4
1 HIDDEN
2 H
70 1
0 SEQEND
8 0
0 3DFACE
8 0
10 0
20 -100
30 1
11 10
21 -100
31 1
12 10
22 -90
32 1
13 0
23 -90
33 1
0 SOLID
8 Cut
10 20
20 -100
30 0
11 30
21 -100
31 0
12 20
22 -90
32 0
13 30
23 -90
33 0
0 TRACE
8 Cut
10 40
20 -100
30 0
11 50
21 -100
31 0
12 40
22 -95
32 0
13 50
23 -95
33 0
0 TEXT
8 0
10 0
20 -200
30 0
40 10
1 Zx
50 15
0 TEXT
8 0
10 0
20 -250
30 0
11 50
21 -250
31 0
40 5
1 centred
72 1
0 MTEXT
8 Cut
10 100
20 -200
30 0
40 6
71 1
3 one\P
1 two
0 DIMENSION
8 0
2 *D1
10 0
20 0
30 0
70 32
0 DIMENSION
8 0
2 *D9
70 0
0 HATCH
8 0
10 0
20 0
30 0
0 POINT
8 0
10 1
20 1
30 0
0 LINE
8 Paper
67 1
10 0
20 0
30 0
11 1
21 1
31 0
0 LINE
8 Frozen
10 -10
20 -10
30 0
11 -20
21 -10
31 0
0 ENDSEC
0 SECTION
2 OBJECTS
0 DICTIONARY
5 C
0 ENDSEC
0 EOF
)";

// A drawing of one layer and a few entities, cut short or damaged in the ways a lenient read mends.
constexpr std::string_view kSmall = R"(0 SECTION
2 TABLES
0 TABLE
2 LAYER
0 LAYER
2 A
62 3
0 ENDTAB
0 ENDSEC
0 SECTION
2 ENTITIES
0 LINE
8 A
10 0
20 0
30 0
11 10
21 0
31 0
0 CIRCLE
8 A
10 5
20 5
30 0
40 2
0 LWPOLYLINE
8 A
90 2
70 0
10 0
20 0
10 5
20 5
0 ENDSEC
0 EOF
)";

std::string Replace(std::string text, std::string_view from, std::string_view to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

struct Case {
    const char* name;
    std::string bytes;  // empty: the fixture file of that name
    bool recover;
    bool metric;
};

std::vector<Case> Cases()
{
    const std::string every = Write(kEveryKind, "\n", false), small = Write(kSmall, "\n", false);
    const std::string cut = small.substr(0, small.find("CIRCLE") + 20);
    std::vector<Case> cases = {
        {"every kind LF", every, false, true},
        {"every kind CRLF", Write(kEveryKind, "\r\n", false), false, true},
        {"every kind padded", Write(kEveryKind, "\n", true), false, true},
        {"every kind padded CRLF inch", Write(kEveryKind, "\r\n", true), false, false},
        {"every kind recover", every, true, true},
        {"small", small, false, true},
        {"small cut short", cut, false, true},
        {"small cut short recover", cut, true, true},
        {"small count too large recover", Replace(small, "90\n2\n", "90\n2000\n"), true, true},
        {"small infinite radius recover", Replace(small, "40\n2\n", "40\n1e999\n"), true, true},
        {"small infinite radius", Replace(small, "40\n2\n", "40\n1e999\n"), false, true},
        {"small code not a number recover", Replace(small, "40\n2\n", "4x\n2\n"), true, true},
        {"small no EOF recover", Replace(small, "0\nEOF\n", ""), true, true},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0\0", 26), false, true},
        {"binary recover", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0\0", 26), true, true},
        {"empty", "  \n", false, true},
    };
    for (const char* file : {"layers.dxf", "curves.dxf", "r12_square.dxf", "r12_square_below.dxf", "r12_mixed.dxf",
                             "flat3d.dxf", "fit_tangents.dxf", "fit_natural.dxf", "hatch_only.dxf", "plate_in.dxf",
                             "plate_mm.dxf", "text_zentu.dxf", "text_zentu_30.dxf", "mtext_two_lines.dxf",
                             "dimension.dxf", "door_sign.dxf", "plate.dxf"}) {
        cases.push_back({file, "", false, true});
        cases.push_back({file, "", true, false});
    }
    return cases;
}

// What the import made of each case before its reader was rewritten, in the order of Cases().
constexpr uint64_t kExpected[] = {
    0x14f649f93dacf4a9ull,  // every kind LF
    0x14f649f93dacf4a9ull,  // every kind CRLF
    0x14f649f93dacf4a9ull,  // every kind padded
    0x203162d6e1c154caull,  // every kind padded CRLF inch, inch
    0x14f649f93dacf4a9ull,  // every kind recover, recover
    0x0225445e630cdd69ull,  // small
    0xc404f54e68d755ffull,  // small cut short
    0xb60716a21604abc8ull,  // small cut short recover, recover
    0x6339c63d37341775ull,  // small count too large recover, recover
    0xdcd66ba564d6b371ull,  // small infinite radius recover, recover
    0x137ed12be32ffaddull,  // small infinite radius
    0xebbb45062f6287d7ull,  // small code not a number recover, recover
    0x301c1d8eec4078fcull,  // small no EOF recover, recover
    0xa43ae766ddcec436ull,  // binary
    0xae81b08cf5f57026ull,  // binary recover, recover
    0x507e041790d916cdull,  // empty
    0xe222e9697fd46688ull,  // layers.dxf
    0x1702208d35f7f303ull,  // layers.dxf, recover, inch
    0xc55e14d4e8b57946ull,  // curves.dxf
    0x47a57a83c29a7290ull,  // curves.dxf, recover, inch
    0xf2f6178b8cb1de03ull,  // r12_square.dxf
    0xbfe91d15d3ed71c0ull,  // r12_square.dxf, recover, inch
    0x13a31fa39efdee1bull,  // r12_square_below.dxf
    0xb834efe18c366730ull,  // r12_square_below.dxf, recover, inch
    0x5e977777c3cfde03ull,  // r12_mixed.dxf
    0x0ee02d021bb59cdbull,  // r12_mixed.dxf, recover, inch
    0xa77d98566fc83755ull,  // flat3d.dxf
    0xe70230115d2689e6ull,  // flat3d.dxf, recover, inch
    0xe6276421e643afa4ull,  // fit_tangents.dxf
    0x568bf2166f661593ull,  // fit_tangents.dxf, recover, inch
    0xda7dd6e3cf8c49a1ull,  // fit_natural.dxf
    0x803e65f5b504dc78ull,  // fit_natural.dxf, recover, inch
    0x9fe2cec4373ab2a9ull,  // hatch_only.dxf
    0x4425790e9047991bull,  // hatch_only.dxf, recover, inch
    0xd3944a46c8d8d8c7ull,  // plate_in.dxf
    0xae6c7960517aebdcull,  // plate_in.dxf, recover, inch
    0x3e4451fa01c7e561ull,  // plate_mm.dxf
    0xc7939a1ed50bef47ull,  // plate_mm.dxf, recover, inch
    0x2ae45d466fd9eca3ull,  // text_zentu.dxf
    0x58783dbb71a11e0bull,  // text_zentu.dxf, recover, inch
    0x3bfcdb2b89931fd5ull,  // text_zentu_30.dxf
    0xb95903523b720cd5ull,  // text_zentu_30.dxf, recover, inch
    0x364086827a1540acull,  // mtext_two_lines.dxf
    0x4e1dbed1d5d472a0ull,  // mtext_two_lines.dxf, recover, inch
    0xda981b9f3e3a6ac9ull,  // dimension.dxf
    0x299ace26ca33d0baull,  // dimension.dxf, recover, inch
    0x1ab683b4c19801b7ull,  // door_sign.dxf
    0x93abe33fd3383152ull,  // door_sign.dxf, recover, inch
    0xb8637f7f66fe54a4ull,  // plate.dxf
    0x6e6d8b4d3ed47441ull,  // plate.dxf, recover, inch
};

TEST(dxfImportPin, EveryDrawingImportsExactlyAsBefore)
{
    const bool print = std::getenv("ZENTU_PIN_PRINT") != nullptr;
    const std::vector<Case> cases = Cases();
    if (!print) {
        ASSERT_EQ(std::size(kExpected), cases.size());
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        dxfImport import;
        const bool ok = c.bytes.empty() ? import.ReadFile(Fixture(c.name), c.recover, c.metric)
                                        : import.ReadBuffer(c.bytes, c.recover, c.metric);
        const std::string dump = Dump(import, ok);
        const uint64_t digest = Digest(dump);
        if (print) {
            std::printf("    0x%016llxull,  // %s%s%s\n", static_cast<unsigned long long>(digest), c.name,
                        c.recover ? ", recover" : "", c.metric ? "" : ", inch");
            std::ofstream(std::string("pin_") + std::to_string(i) + ".txt") << dump;
            continue;
        }
        if (digest != kExpected[i]) {
            const std::string path = std::string("pin_mismatch_") + std::to_string(i) + ".txt";
            std::ofstream(path) << dump;
            ADD_FAILURE() << "the import of case " << i << " changed; what it made now is in " << path;
        }
    }
}

// The drawing written three ways (LF, CRLF, padded) makes the same objects.
TEST(dxfImportPin, LineEndingsAndPaddingChangeNothing)
{
    std::string first;
    for (const auto& [eol, padded] : {std::pair{"\n", false}, {"\r\n", false}, {"\n", true}, {"\r\n", true}}) {
        dxfImport import;
        const bool ok = import.ReadBuffer(Write(kEveryKind, eol, padded), false, true);
        ASSERT_TRUE(ok) << utWideToUtf8(import.GetReason());
        const std::string dump = Dump(import, ok);
        if (first.empty()) first = dump;
        else EXPECT_EQ(dump, first);
    }
}

// A value that is no number where one is required refuses a plain read with the line named; a
// lenient read drops only that entity and reports it. Numbers in the forms drawing programs write
// are taken.
TEST(dxfImportPin, ValuesThatAreNoNumbersAreNamedAndTheRestIsKept)
{
    const std::string small = Write(kSmall, "\n", false);
    struct Case {
        const char* from;
        const char* to;
        const char* reason;  // empty: the read succeeds
        int objects;         // what a lenient read keeps
        double radius;       // the circle's, when kept
    };
    const Case cases[] = {
        {"40\n2\n", "40\nabc\n", "A number is expected at line 49 (number)", 2, 0},
        {"40\n2\n", "40\n2.5mm\n", "A number is expected at line 49 (number)", 2, 0},
        {"40\n2\n", "40\n\n", "A number is expected at line 49 (number)", 2, 0},
        {"20\n5\n", "20\n-\n", "A number is expected at line 45 (number)", 2, 0},
        {"90\n2\n", "90\ntwo\n", "A whole number is expected at line 55 (whole number)", 2, 2},
        {"40\n2\n", "40\n2,5\n", "", 3, 2.5},
        {"40\n2\n", "40\n+.5e1\n", "", 3, 5},
        {"40\n2\n", "40\n  3.  \r\n", "", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const std::string bytes = Replace(small, c.from, c.to);
        ASSERT_NE(bytes, small);
        dxfImport plain;
        const bool ok = plain.ReadBuffer(bytes, false, true);
        EXPECT_EQ(ok, *c.reason == 0);
        if (*c.reason) {
            EXPECT_EQ(utWideToUtf8(plain.GetReason()), c.reason);
        }
        dxfImport lenient;
        ASSERT_TRUE(lenient.ReadBuffer(bytes, true, true));
        EXPECT_EQ(lenient.GetAuditReports().size(), *c.reason ? 1u : 0u);
        vcCadLayer* layer = lenient.GetLayerManager()->FindLayerByName(L"A");
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->GetObjectCount(), c.objects);
        for (vcCadObject* object : layer->GetObjects()) {
            if (object->GetContour()->GetSpanCount() != 4) continue;
            double radius = 0;
            for (const vdSpan* span : object->GetContour()->GetSpans())
                radius = std::max(radius, std::hypot(span->GetStart().x - 5, span->GetStart().y - 5));
            EXPECT_NEAR(radius, c.radius, 1e-12);
        }
    }
}

}  // namespace

}  // namespace dxfImportPin_test
