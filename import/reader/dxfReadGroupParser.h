// The DXF reader's second stage: the group stream into the collector.
#pragma once

#include "import/reader/dxfReadCollector.h"

namespace dxfRead {
// The reader's pieces keep internal linkage, as they had in one source.
namespace {

// ---- the group stream into the collector ---------------------------------------------------

// Walks the mended groups and hands each object to the collector when the next one starts, the
// way the drawing's objects have always been read: the groups of an object are gathered by code
// (codes 0 and 9 start the next object), light-weight polyline vertices and spline points are
// gathered as they come, and the counts the entity declares size them.
class GroupParser {
public:
    GroupParser(const GroupList& groups, bool nulCut, Collector& collector)
        : m_groups(groups), m_nulCut(nulCut), m_out(collector)
    {
        m_out.values = &m_values;
    }

    // The share of the groups handed over so far.
    double Done() const { return m_groups.empty() ? 1.0 : static_cast<double>(m_index) / static_cast<double>(m_groups.size()); }

    void Run()
    {
        std::size_t index = 0;
        for (const Group& g : m_groups) {
            m_index = index++;
            std::string_view value = g.value;
            // A value ends at a NUL byte, as text read into a C string does.
            if (m_nulCut) {
                const std::size_t nul = value.find('\0');
                if (nul != std::string_view::npos) value = Trim(value.substr(0, nul));
            }
            Group1(g.code, value);
        }
    }

private:
    enum Type {
        Unknown, Setting, Layer, Block, EndBlk, Point, Line, Polyline, LwPolyline, Vertex, Spline, Arc, Ellipse,
        Circle, Insert, Text, MText, Attrib, Dimension, Leader, Hatch, Trace, Solid, Face3d, SeqEnd, XRecord, Other
    };

    static Type TypeOf(std::string_view v)
    {
        if (!v.empty() && v[0] == '$') return Setting;
        struct Name {
            std::string_view name;
            Type type;
        };
        static constexpr Name names[] = {
            {"LINE", Line},     {"CIRCLE", Circle},       {"ARC", Arc},         {"LWPOLYLINE", LwPolyline},
            {"VERTEX", Vertex}, {"POLYLINE", Polyline},   {"SEQEND", SeqEnd},   {"SPLINE", Spline},
            {"INSERT", Insert}, {"ELLIPSE", Ellipse},     {"TEXT", Text},       {"MTEXT", MText},
            {"ATTRIB", Attrib}, {"DIMENSION", Dimension}, {"3DFACE", Face3d},   {"SOLID", Solid},
            {"TRACE", Trace},   {"POINT", Point},         {"LAYER", Layer},     {"BLOCK", Block},
            {"ENDBLK", EndBlk}, {"LEADER", Leader},       {"HATCH", Hatch},     {"XRECORD", XRecord},
            {"STYLE", Other},   {"LTYPE", Other},         {"XLINE", Other},     {"RAY", Other},
            {"IMAGE", Other},   {"IMAGEDEF", Other},      {"DICTIONARY", Other}};
        for (const Name& n : names)
            if (n.name == v) return n.type;
        return Unknown;
    }

    void Group1(int code, std::string_view value)
    {
        if (code == 999) return;  // a comment
        if (code == 0 || code == 9) {
            NextObject(value);
            return;
        }
        switch (m_type) {
        case MText:
            if (code == 3) m_out.addMTextChunk(value);
            break;
        case LwPolyline:
            LwPolylineGroup(code, value);
            break;
        case Spline:
            SplineGroup(code, value);
            break;
        default:
            break;
        }
        // Extended data is not the entity's own; an extension record keeps it as plain groups.
        if (m_type != XRecord && code >= 1000 && code <= 1071) return;
        m_values.Set(code, value);
    }

    void NextObject(std::string_view value)
    {
        Attributes& at = m_out.attributes;
        at.layer = m_values.Str(8, "0");
        at.colour = m_values.Int(62, 256);
        at.colour24 = m_values.Int(420, -1);
        at.extrusion = gePoint3(m_values.Real(210, 0.0), m_values.Real(220, 0.0), m_values.Real(230, 1.0));
        switch (m_type) {
        case Setting:
            if (const int c = m_values.Lowest(); c >= 60 && c <= 99) m_out.setVariableInt(m_settingKey, m_values.Int(c, 0));
            break;
        case Layer: m_out.addLayer(); break;
        case Block: m_out.addBlock(); break;
        case EndBlk: m_out.endBlock(); break;
        case Line: m_out.addLine(); break;
        case Polyline:
        case LwPolyline: AddPolyline(); break;
        case Vertex: AddVertex(); break;
        case Spline: AddSpline(); break;
        case Arc: m_out.addArc(); break;
        case Circle: m_out.addCircle(); break;
        case Ellipse: m_out.addEllipse(); break;
        case Insert: m_out.addInsert(); break;
        case MText: m_out.addMText(); break;
        case Text: m_out.addText(); break;
        case Attrib: m_out.addAttribute(); break;
        case Dimension: m_out.addDimension(); break;
        case Trace: m_out.addTrace(); break;
        case Face3d: m_out.add3dFace(); break;
        case Solid: m_out.addSolid(); break;
        case SeqEnd: m_out.endSequence(); break;
        default: break;
        }
        m_out.endSection();
        m_values.Clear();
        m_type = TypeOf(value);
        m_settingKey = m_type == Setting ? value : std::string_view();
    }

    void AddPolyline()
    {
        m_out.addPolyline();
        m_maxVertices = std::min(m_maxVertices, m_vertexIndex + 1);
        if (m_type != LwPolyline) return;
        for (int i = 0; i < m_maxVertices; ++i) {
            const double* p = &m_vertices[static_cast<std::size_t>(i) * 4];
            m_out.addVertex(p[0], p[1], p[2], p[3]);
        }
    }

    void AddVertex()
    {
        // A vertex that only names the corners of a mesh face has no position.
        const int flags = m_values.Int(70, 0);
        if ((flags & 128) && !(flags & 64)) return;
        m_out.addVertex(m_values.Real(10, 0.0), m_values.Real(20, 0.0), m_values.Real(30, 0.0), m_values.Real(42, 0.0));
    }

    void AddSpline()
    {
        m_out.addSpline();
        for (int i = 0; i < m_maxControl; ++i) {
            const double* p = &m_control[static_cast<std::size_t>(i) * 3];
            m_out.addControlPoint(p[0], p[1], p[2], m_weights[static_cast<std::size_t>(i)]);
        }
        for (int i = 0; i < m_maxFit; ++i) {
            const double* p = &m_fit[static_cast<std::size_t>(i) * 3];
            m_out.addFitPoint(p[0], p[1], p[2]);
        }
        for (int i = 0; i < m_maxKnots; ++i) m_out.addKnot(m_knots[static_cast<std::size_t>(i)]);
    }

    // A declared count sizes its list afresh (zeros, weights 1); a count of none keeps the list.
    static void Size(std::vector<double>& list, int count, std::size_t per, double fill)
    {
        if (count > 0) list.assign(static_cast<std::size_t>(count) * per, fill);
    }

    // Light-weight polyline vertices: a 10 starts the next vertex until the declared count is
    // reached; later vertices overwrite the last.
    void LwPolylineGroup(int code, std::string_view value)
    {
        if (code == 90) {
            m_maxVertices = Values::ToInt(value);
            Size(m_vertices, m_maxVertices, 4, 0.0);
            m_vertexIndex = -1;
        } else if (code == 10 || code == 20 || code == 30 || code == 42) {
            if (m_vertexIndex < m_maxVertices - 1 && code == 10) ++m_vertexIndex;
            if (m_vertexIndex < 0 || m_vertexIndex >= m_maxVertices) return;
            const std::size_t slot = code == 42 ? 3 : static_cast<std::size_t>(code / 10 - 1);
            m_vertices[static_cast<std::size_t>(m_vertexIndex) * 4 + slot] = Values::ToReal(value);
        }
    }

    void SplineGroup(int code, std::string_view value)
    {
        switch (code) {
        case 72:
            m_maxKnots = Values::ToInt(value);
            Size(m_knots, m_maxKnots, 1, 0.0);
            m_knotIndex = -1;
            break;
        case 73:
            m_maxControl = Values::ToInt(value);
            Size(m_control, m_maxControl, 3, 0.0);
            Size(m_weights, m_maxControl, 1, 1.0);
            m_controlIndex = -1;
            m_weightIndex = -1;
            break;
        case 74:
            m_maxFit = Values::ToInt(value);
            Size(m_fit, m_maxFit, 3, 0.0);
            m_fitIndex = -1;
            break;
        case 40:
            if (m_knotIndex < m_maxKnots - 1) m_knots[static_cast<std::size_t>(++m_knotIndex)] = Values::ToReal(value);
            break;
        case 10:
        case 20:
        case 30:
            if (m_controlIndex < m_maxControl - 1 && code == 10) ++m_controlIndex;
            if (m_controlIndex >= 0 && m_controlIndex < m_maxControl)
                m_control[static_cast<std::size_t>(m_controlIndex) * 3 + static_cast<std::size_t>(code / 10 - 1)] =
                    Values::ToReal(value);
            break;
        case 11:
        case 21:
        case 31:
            if (m_fitIndex < m_maxFit - 1 && code == 11) ++m_fitIndex;
            if (m_fitIndex >= 0 && m_fitIndex < m_maxFit)
                m_fit[static_cast<std::size_t>(m_fitIndex) * 3 + static_cast<std::size_t>((code - 1) / 10 - 1)] =
                    Values::ToReal(value);
            break;
        case 41:
            if (m_weightIndex < m_maxControl - 1) ++m_weightIndex;
            if (m_weightIndex >= 0 && m_weightIndex < m_maxControl)
                m_weights[static_cast<std::size_t>(m_weightIndex)] = Values::ToReal(value);
            break;
        default:
            break;
        }
    }

    const GroupList& m_groups;
    const bool m_nulCut;
    Collector& m_out;
    Values m_values;
    Type m_type = Unknown;
    std::string_view m_settingKey;
    std::size_t m_index = 0;
    // The lists of the entity being read; like the counts, they carry over to an entity that
    // declares none.
    std::vector<double> m_vertices, m_knots, m_control, m_weights, m_fit;
    int m_maxVertices = 0, m_vertexIndex = 0;
    int m_maxKnots = 0, m_knotIndex = 0, m_maxControl = 0, m_controlIndex = 0, m_weightIndex = 0;
    int m_maxFit = 0, m_fitIndex = 0;
};

}  // namespace
}  // namespace dxfRead
