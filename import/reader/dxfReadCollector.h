// The DXF reader's drawing as the group parser hands it over: entities, blocks and their values.
#pragma once

#include "import/reader/dxfReadShared.h"

namespace dxfRead {
// The reader's pieces keep internal linkage, as they had in one source.
namespace {

enum class Kind { Line, Pline, Pline3d, Circle, Arc, Ellipse, Spline, Insert, Face, Text, MText, Dimension };

// What a text entity says and how it is placed (TEXT and block attributes in the entity's plane,
// MTEXT in world coordinates with its own direction).
struct TextData {
    std::vector<std::wstring> lines;
    std::string style;
    double height = 1.0;
    double widthFactor = 0.0;   // 0: the style's
    std::optional<double> oblique;  // degrees; absent: the style's
    double rotation = 0.0;      // degrees
    int horizontal = 0;
    int vertical = 0;
    gePoint3 second;
    bool backwards = false;
    bool upsideDown = false;
    gePoint3 direction;         // MTEXT: the x direction in world coordinates, or zero
    double lineSpacing = 0.0;
    double wrapWidth = 0.0;
};

// What only a few kinds of entity hold, kept apart so that the many others stay small: a large
// drawing holds hundreds of thousands of entities.
struct EntityExtra {
    std::vector<gePoint3> fit;  // fit points of a spline; an ellipse's extrusion
    std::optional<gePoint3> startTangent, endTangent;
    // Insert and dimension.
    std::string block;
    double sx = 1, sy = 1, sz = 1, angle = 0, colSp = 0, rowSp = 0;
    int cols = 1, rows = 1;
};

struct Entity {
    Kind kind = Kind::Line;
    bool closed = false;
    const char* type = "";  // the DXF name, for messages
    const std::wstring* layer = nullptr;  // kept by the collector
    gePoint3 normal{0, 0, 1};
    std::vector<gePoint3> points;   // vertices, control points, face corners
    std::vector<double> values;     // bulges, knots, weights (after the knots)
    double elevation = 0.0;
    double a = 0, b = 0, c = 0, d = 0;  // radius and angles, ratio, degree...
    std::size_t nKnots = 0;
    std::shared_ptr<const TextData> text;
    std::unique_ptr<EntityExtra> extra;

    // The extra part, made when first asked for.
    EntityExtra& More()
    {
        if (!extra) extra = std::make_unique<EntityExtra>();
        return *extra;
    }
    // The extra part as read; the defaults where there is none.
    const EntityExtra& Extra() const
    {
        static const EntityExtra none;
        return extra ? *extra : none;
    }

    // Frees the lists and text of an entity that has been drawn.
    void Release()
    {
        std::vector<gePoint3>().swap(points);
        std::vector<double>().swap(values);
        text.reset();
        extra.reset();
    }
};

using EntityList = std::vector<Entity, utLargeAllocator<Entity>>;

struct BlockDef {
    gePoint3 base;
    EntityList entities;
};

// The groups of the object being read, by code: the last value of each code wins, as a drawing
// program reading the file would take it. Codes of extended data are not kept.
class Values {
public:
    static constexpr int kCodes = 1000;

    bool Has(int code) const { return code >= 0 && code < kCodes && m_stamp[static_cast<std::size_t>(code)] == m_now; }
    std::string_view Str(int code, std::string_view def) const
    {
        return Has(code) ? m_value[static_cast<std::size_t>(code)] : def;
    }
    std::string String(int code, std::string_view def) const { return std::string(Str(code, def)); }
    double Real(int code, double def) const { return Has(code) ? ToReal(m_value[static_cast<std::size_t>(code)]) : def; }
    int Int(int code, int def) const { return Has(code) ? ToInt(m_value[static_cast<std::size_t>(code)]) : def; }
    // The lowest code present, -1 for none.
    int Lowest() const { return m_lowest; }

    void Set(int code, std::string_view value)
    {
        if (code < 0 || code >= kCodes) return;
        m_stamp[static_cast<std::size_t>(code)] = m_now;
        m_value[static_cast<std::size_t>(code)] = value;
        if (m_lowest < 0 || code < m_lowest) m_lowest = code;
    }
    void Clear()
    {
        ++m_now;
        m_lowest = -1;
    }

    static double ToReal(std::string_view v)
    {
        double d = 0.0;
        return ParseReal(v, d) == Num::Number ? d : 0.0;
    }
    static int ToInt(std::string_view v) { return static_cast<int>(ParseLong(v)); }

private:
    std::array<uint32_t, kCodes> m_stamp{};
    std::array<std::string_view, kCodes> m_value{};
    uint32_t m_now = 1;
    int m_lowest = -1;
};

// The entity attributes every object starts with.
struct Attributes {
    std::string_view layer = "0";
    int colour = 256;
    int colour24 = -1;
    gePoint3 extrusion{0, 0, 1};
};

class Collector {
public:
    std::vector<std::pair<std::wstring, uint32_t>> layers;
    std::map<std::string, BlockDef> blocks;
    EntityList model;
    // Called as each entity starts.
    std::function<void()> onEntity;
    // Told how far the model's entities have been written.
    PagesAhead* modelPages = nullptr;
    // The drawing units of the header ($INSUNITS); 0 when it names none.
    int units = 0;
    // The attributes and groups of the object being handed over.
    Attributes attributes;
    const Values* values = nullptr;

    void addLayer()
    {
        const std::string_view name = values->Str(2, "");
        if (name.empty()) return;
        Finish();
        uint32_t colour;
        const int rgb = attributes.colour24;
        if (rgb >= 0)
            colour = static_cast<uint32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
        else
            colour = dxfReader::AciToRgb(std::abs(attributes.colour));
        if (colour == 0xFFFFFF) colour = 0;
        layers.emplace_back(Wide(std::string(name)), colour);
    }
    void addBlock()
    {
        const std::string_view name = values->Str(2, "");
        if (name.empty()) return;
        Finish();
        BlockDef& b = blocks[Upper(std::string(name))];
        b.base = gePoint3(values->Real(10, 0.0), values->Real(20, 0.0), values->Real(30, 0.0));
        b.entities.clear();
        m_target = &b.entities;
    }
    void endBlock()
    {
        Finish();
        m_target = &model;
    }
    // Called after every object, not only at the end of a section, so also between an old-style
    // polyline's header and its vertices: such a polyline stays open until its sequence ends or
    // the next entity starts.
    void endSection()
    {
        if (!m_open || m_target->empty() || !IsPolyline(m_target->back().kind)) Finish();
    }
    void endSequence() { Finish(); }

    void addLine()
    {
        const Values& v = *values;
        Entity& e = Start(Kind::Line, "LINE");
        e.points = {gePoint3(v.Real(10, 0.0), v.Real(20, 0.0), v.Real(30, 0.0)),
                    gePoint3(v.Real(11, 0.0), v.Real(21, 0.0), v.Real(31, 0.0))};
        e.normal = gePoint3(0, 0, 1);  // world coordinates
    }
    void addCircle()
    {
        const Values& v = *values;
        Entity& e = Start(Kind::Circle, "CIRCLE");
        e.points = {gePoint3(v.Real(10, 0.0), v.Real(20, 0.0), v.Real(30, 0.0))};
        e.a = v.Real(40, 0.0);
    }
    void addArc()
    {
        const Values& v = *values;
        Entity& e = Start(Kind::Arc, "ARC");
        e.points = {gePoint3(v.Real(10, 0.0), v.Real(20, 0.0), v.Real(30, 0.0))};
        e.a = v.Real(40, 0.0);
        e.b = v.Real(50, 0.0) * std::numbers::pi / 180;
        e.c = v.Real(51, 0.0) * std::numbers::pi / 180;
    }
    void addEllipse()
    {
        const Values& v = *values;
        Entity& e = Start(Kind::Ellipse, "ELLIPSE");
        e.points = {gePoint3(v.Real(10, 0.0), v.Real(20, 0.0), v.Real(30, 0.0)),
                    gePoint3(v.Real(11, 0.0), v.Real(21, 0.0), v.Real(31, 0.0))};
        e.normal = gePoint3(0, 0, 1);  // world coordinates; the extrusion gives the minor axis side
        e.More().fit = {attributes.extrusion};
        e.a = v.Real(40, 1.0);
        e.b = v.Real(41, 0.0);
        e.c = v.Real(42, 2 * std::numbers::pi);
    }
    void addPolyline()
    {
        const int flags = values->Int(70, 0);
        if (flags & (16 | 64)) {  // meshes: not taken
            Finish();
            m_skipVertices = true;
            return;
        }
        Entity& e = Start((flags & 8) ? Kind::Pline3d : Kind::Pline, "POLYLINE");
        if (e.kind == Kind::Pline3d) e.normal = gePoint3(0, 0, 1);
        e.closed = (flags & 1) != 0;
        e.elevation = values->Real(38, 0.0);
        m_open = true;
    }
    void addVertex(double x, double y, double z, double bulge)
    {
        if (m_skipVertices || !m_open || m_target->empty()) return;
        Entity& e = m_target->back();
        if (!IsPolyline(e.kind)) return;
        e.points.emplace_back(x, y, z);
        e.values.push_back(bulge);
    }
    void addSpline()
    {
        const Values& v = *values;
        Entity& e = Start(Kind::Spline, "SPLINE");
        e.normal = gePoint3(0, 0, 1);
        e.d = v.Int(71, 3);
        e.closed = (v.Int(70, 4) & 1) != 0;
        // Absent tangents read as zero.
        const gePoint3 start(v.Real(12, 0.0), v.Real(22, 0.0), v.Real(32, 0.0));
        const gePoint3 end(v.Real(13, 0.0), v.Real(23, 0.0), v.Real(33, 0.0));
        if (start.Length() > 0) e.More().startTangent = start;
        if (end.Length() > 0) e.More().endTangent = end;
        m_open = true;
    }
    void addControlPoint(double x, double y, double z, double w)
    {
        if (!m_open || m_target->empty()) return;
        Entity& e = m_target->back();
        e.points.emplace_back(x, y, z);
        m_weights.push_back(w);
    }
    void addKnot(double k)
    {
        if (!m_open || m_target->empty()) return;
        m_target->back().values.push_back(k);
    }
    void addFitPoint(double x, double y, double z)
    {
        if (!m_open || m_target->empty()) return;
        m_target->back().More().fit.emplace_back(x, y, z);
    }
    void addInsert()
    {
        const Values& v = *values;
        const std::string_view name = v.Str(2, "");
        if (name.empty()) return;
        Entity& e = Start(Kind::Insert, "INSERT");
        e.points = {gePoint3(v.Real(10, 0.0), v.Real(20, 0.0), v.Real(30, 0.0))};
        EntityExtra& x = e.More();
        x.block = Upper(std::string(name));
        x.sx = v.Real(41, 1.0);
        x.sy = v.Real(42, 1.0);
        x.sz = v.Real(43, 1.0);
        x.angle = v.Real(50, 0.0) * std::numbers::pi / 180;
        x.cols = std::max(1, v.Int(70, 1));
        x.rows = std::max(1, v.Int(71, 1));
        x.colSp = v.Real(44, 0.0);
        x.rowSp = v.Real(45, 0.0);
    }
    void add3dFace() { Face(true, "3DFACE"); }
    void addSolid() { Face(false, "SOLID"); }
    void addTrace() { Face(false, "TRACE"); }
    void addText() { Text(73, "TEXT"); }
    void addAttribute()
    {
        // Invisible attributes are not shown.
        if (values->Int(70, 0) & 1) {
            Finish();
            return;
        }
        Text(74, "ATTRIB");
    }
    void addMTextChunk(std::string_view chunk) { m_chunks += chunk; }
    void addMText()
    {
        const Values& v = *values;
        std::string all = m_chunks + v.String(1, "");
        m_chunks.clear();
        Entity& e = Start(Kind::MText, "MTEXT");
        auto data = std::make_shared<TextData>();
        const double height = v.Real(40, 2.5);
        data->lines = dxfTextOutlines::MTextLines(dxfTextOutlines::Decode(all));
        data->style = Upper(v.String(7, ""));
        data->height = height;
        data->rotation = v.Real(50, 0.0);
        data->direction = v.Has(11) || v.Has(21) ? gePoint3(v.Real(11, 0.0), v.Real(21, 0.0), v.Real(31, 0.0))
                                                 : gePoint3(0, 0, 0);
        const int attach = std::clamp(v.Int(71, 1), 1, 9);
        data->horizontal = (attach - 1) % 3;
        data->vertical = 3 - (attach - 1) / 3;
        const double spacing = v.Real(44, 1.0), width = v.Real(41, 0.0);
        data->lineSpacing = height * 5.0 / 3.0 * (spacing > 0 ? spacing : 1.0);
        data->wrapWidth = width > 0 ? width : 0.0;
        data->widthFactor = 1.0;
        e.points = {gePoint3(v.Real(10, 0.0), v.Real(20, 0.0), v.Real(30, 0.0))};
        e.text = std::move(data);
    }
    // Every kind of dimension but the seventh, which no drawing program writes.
    void addDimension()
    {
        if ((values->Int(70, 0) & 0x07) == 7) return;
        Entity& e = Start(Kind::Dimension, "DIMENSION");
        // Its picture is the anonymous block it names, in world coordinates.
        e.More().block = Upper(values->String(2, ""));
        e.normal = gePoint3(0, 0, 1);
        e.points = {gePoint3(0, 0, 0)};
    }
    void setVariableInt(std::string_view key, int value)
    {
        if (key == "$INSUNITS") units = value;
    }

    void Finish()
    {
        if (m_open && !m_target->empty()) {
            Entity& e = m_target->back();
            if (e.kind == Kind::Spline) {
                e.nKnots = e.values.size();
                bool rational = false;
                for (double w : m_weights) rational = rational || w != 1.0;
                if (rational && m_weights.size() == e.points.size())
                    e.values.insert(e.values.end(), m_weights.begin(), m_weights.end());
            }
        }
        m_weights.clear();
        m_open = false;
        m_skipVertices = false;
    }

private:
    static bool IsPolyline(Kind kind) { return kind == Kind::Pline || kind == Kind::Pline3d; }

    void Text(int verticalCode, const char* type)
    {
        const Values& v = *values;
        Entity& e = Start(Kind::Text, type);
        auto data = std::make_shared<TextData>();
        const int generation = v.Int(71, 0), h = v.Int(72, 0), vj = v.Int(verticalCode, 0);
        data->lines = {dxfTextOutlines::PlainText(dxfTextOutlines::Decode(v.String(1, "")))};
        data->style = Upper(v.String(7, ""));
        data->height = v.Real(40, 2.5);
        data->widthFactor = v.Real(41, 1.0);
        if (v.Has(51)) data->oblique = v.Real(51, 0.0);
        data->rotation = v.Real(50, 0.0);
        data->horizontal = h;
        data->vertical = vj;
        data->backwards = (generation & 2) != 0;
        data->upsideDown = (generation & 4) != 0;
        // Justified text is placed by its second point; the first is only where the drawing
        // program last put it.
        const bool justified = h != 0 || vj != 0;
        const bool between = h == 3 || h == 5;
        gePoint3 first(v.Real(10, 0.0), v.Real(20, 0.0), v.Real(30, 0.0)),
            second(v.Real(11, 0.0), v.Real(21, 0.0), v.Real(31, 0.0));
        e.points = {justified && !between ? second : first};
        data->second = second;
        e.text = std::move(data);
    }

    Entity& Start(Kind kind, const char* type)
    {
        if (onEntity) onEntity();
        Finish();
        if (!m_target->empty()) {
            // The lists of the entity before were the last blocks made on the heap.
            const Entity& last = m_target->back();
            HeapReserve::NoteUse(last.points.data());
            HeapReserve::NoteUse(last.values.data());
        }
        m_target->emplace_back();
        if (modelPages && m_target == &model) modelPages->Note(model.data() + model.size());
        Entity& e = m_target->back();
        e.kind = kind;
        e.type = type;
        const std::string_view layer = attributes.layer;
        if (!m_lastLayerWide || layer != m_lastLayer) {
            m_lastLayer.assign(layer);
            auto [it, added] = m_layerNames.try_emplace(m_lastLayer);
            if (added) it->second = Wide(m_lastLayer);
            m_lastLayerWide = &it->second;
        }
        e.layer = m_lastLayerWide;
        e.normal = attributes.extrusion;
        return e;
    }
    void Face(bool face, const char* type)
    {
        const Values& v = *values;
        Entity& e = Start(Kind::Face, type);
        if (face) e.normal = gePoint3(0, 0, 1);
        // A solid's corners run 1, 2, 4, 3 around its outline.
        const int order[4] = {0, 1, 3, 2};
        for (int i = 0; i < 4; ++i) {
            int k = face ? i : order[i];
            gePoint3 p(v.Real(10 + k, 0.0), v.Real(20 + k, 0.0), v.Real(30 + k, 0.0));
            if (!e.points.empty() && p.x == e.points.back().x && p.y == e.points.back().y &&
                p.z == e.points.back().z)
                continue;
            e.points.push_back(p);
        }
    }

    EntityList* m_target = &model;
    std::vector<double> m_weights;
    std::string m_chunks;  // the MTEXT value's leading pieces
    std::string m_lastLayer;
    // The layer names of the entities, wide, by their name in the drawing.
    std::map<std::string, std::wstring, std::less<>> m_layerNames;
    const std::wstring* m_lastLayerWide = nullptr;
    bool m_open = false;
    bool m_skipVertices = false;
};

}  // namespace
}  // namespace dxfRead
