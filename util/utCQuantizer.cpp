/*
 * Reduces the colours of a bitmap to a small table with an octree. ProcessImage checks the bitmap
 * and sends each pixel to AddColor, which walks down by the colour's bits and adds it to the sums
 * of a leaf. Whenever there are too many leaves, Reduce folds the children of a deep node into
 * that node. GetColorTable then averages each leaf into one entry. ProcessImage does not clear the
 * tree, so further pictures add to the same colours.
 */
#include "util/utCQuantizer.h"

#include <algorithm>
#include <new>

// Parents own their children; next is a plain link that owns nothing. The counts and sums of an
// inner node stay 0 until Reduce turns it into a leaf.
struct utCQuantizer::Node {
    bool leaf = false;
    uint64_t pixels = 0;
    // Sums of the channels; 64 bits, so that a picture of any size cannot overflow them.
    uint64_t red = 0, green = 0, blue = 0, alpha = 0;
    std::unique_ptr<Node> children[8];
    Node* next = nullptr;  // the next node of its level's reducible list
};

namespace {
// Assembled from single bytes, so p needs no alignment.
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

struct Leaf {
    uint64_t pixels;
    uint64_t red, green, blue, alpha;
};
}  // namespace

// The tree keeps room for at least 16 leaves even when fewer colours are wanted; GetColorTable
// merges the surplus. A depth outside 0..7 becomes 8, the number of bits in a channel.
utCQuantizer::utCQuantizer(int colorCount, int bitsPerChannel)
    : m_leafLimit(colorCount < 16 ? 16 : colorCount),
      m_colorCount(colorCount),
      m_depth(bitsPerChannel >= 0 && bitsPerChannel <= 7 ? bitsPerChannel : 8)
{
}

// Defined here because destroying the tree needs the complete Node type.
utCQuantizer::~utCQuantizer() = default;

// The path ends at m_depth or earlier, at a node that Reduce has folded. Alpha does not steer the
// path, it is only averaged.
void utCQuantizer::AddColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::unique_ptr<Node>* slot = &m_root;
    for (int level = 0;; ++level) {
        if (!*slot) {
            *slot = std::make_unique<Node>();
            if (level == m_depth) {
                (*slot)->leaf = true;
                ++m_leafCount;
            } else {
                (*slot)->next = m_reducible[level];
                m_reducible[level] = slot->get();
            }
        }
        Node* node = slot->get();
        if (node->leaf) {
            ++node->pixels;
            node->red += r;
            node->green += g;
            node->blue += b;
            node->alpha += a;
            return;
        }
        const int shift = 7 - level;
        // One bit of each channel, highest first, picks the child. For r = 0xFF, g = 0, b = 0x80,
        // level 0 gives 5 and level 1 gives 4.
        const int index = ((r >> shift) & 1) << 2 | ((g >> shift) & 1) << 1 | ((b >> shift) & 1);
        slot = &node->children[index];
    }
}

bool utCQuantizer::Reduce()
{
    // Takes the deepest level that has an inner node. The children found there are all leaves,
    // because an inner child would be listed one level deeper.
    int level = m_depth - 1;
    while (level > 0 && !m_reducible[level]) --level;
    // With depth 0 the root itself is a leaf and level starts at -1, so there is nothing to fold.
    if (level < 0 || !m_reducible[level]) return false;
    Node* node = m_reducible[level];
    m_reducible[level] = node->next;
    node->next = nullptr;
    int children = 0;
    for (auto& c : node->children) {
        if (!c) continue;
        node->pixels += c->pixels;
        node->red += c->red;
        node->green += c->green;
        node->blue += c->blue;
        node->alpha += c->alpha;
        c.reset();
        ++children;
    }
    node->leaf = true;
    // The children go and the node becomes a leaf: three children lower the count by 2, a single
    // one by 0.
    m_leafCount -= children - 1;
    return true;
}

bool utCQuantizer::ProcessImage(const void* dib, size_t size)
{
    // The fixed header fields read below lie within the first 40 bytes.
    if (!dib || size < 40) return false;
    const auto* p = static_cast<const uint8_t*>(dib);
    const uint32_t headerSize = U32(p);
    const int64_t width = static_cast<int32_t>(U32(p + 4));
    const int64_t height = static_cast<int32_t>(U32(p + 8));
    const int bits = U16(p + 14);
    const uint32_t compression = U32(p + 16);
    uint64_t colors = U32(p + 32);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
    if (headerSize < 40 || headerSize > size || compression != 0 || width <= 0 || height == 0) return false;
    // An indexed bitmap that does not say how many colours it uses has them all.
    if (colors == 0 && bits <= 8) colors = uint64_t(1) << bits;
    if (bits <= 8 && colors > (uint64_t(1) << bits)) colors = uint64_t(1) << bits;

    // A negative height marks rows stored from the top down; the rows are read in stored order
    // either way. The 64-bit height lets even the lowest 32-bit value be negated.
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits need 15 bytes and take 16.
    const uint64_t rowBytes = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
    const uint64_t pixelStart = uint64_t(headerSize) + 4 * colors;
    // Divides instead of multiplying, so a huge height cannot overflow the check. Every row read
    // below lies within size once this passes.
    if (pixelStart > size || rowBytes == 0 || rows > (size - pixelStart) / rowBytes) return false;

    const uint8_t* table = p + headerSize;
    const uint8_t* pixels = p + pixelStart;
    try {
        for (uint64_t y = 0; y < rows; ++y) {
            const uint8_t* row = pixels + y * rowBytes;
            for (int64_t x = 0; x < width; ++x) {
                uint8_t r, g, b, a;
                if (bits == 24) {
                    b = row[x * 3];
                    g = row[x * 3 + 1];
                    r = row[x * 3 + 2];
                    a = 0;
                } else {
                    // Packed pixels start at the high bits: with 4 bits, even x is the upper half
                    // of its byte; with 1 bit, x = 9 is bit 6 of byte 1.
                    unsigned index;
                    if (bits == 8) index = row[x];
                    else if (bits == 4) index = (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
                    else index = (row[x / 8] >> (7 - x % 8)) & 1;
                    if (index < colors) {
                        const uint8_t* e = table + 4 * index;
                        b = e[0];
                        g = e[1];
                        r = e[2];
                        a = e[3];
                    } else {
                        r = g = b = a = 0;  // an index past the table reads as black
                    }
                }
                // Adds at most one leaf, so folding after each pixel keeps the tree small however
                // large the picture is.
                AddColor(r, g, b, a);
                // A node with one child folds without lowering the count: go on to the next one
                // rather than stop, or the tree keeps only the colours it met first.
                while (m_leafCount > m_leafLimit && Reduce()) {
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return false;  // what was added so far stays in the tree
    }
    return true;
}

std::vector<uint8_t> utCQuantizer::GetColorTable() const
{
    std::vector<Leaf> leaves;
    // Depth first, children in index order.
    std::vector<const Node*> stack;
    if (m_root) stack.push_back(m_root.get());
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (n->leaf) {
            leaves.push_back({n->pixels, n->red, n->green, n->blue, n->alpha});
            continue;
        }
        // Pushed in reverse, so that child 0 is popped first. The resulting order puts leaves of
        // the same branch side by side, which the merging below relies on.
        for (int i = 7; i >= 0; --i)
            if (n->children[i]) stack.push_back(n->children[i].get());
    }

    auto entry = [](std::vector<uint8_t>& out, uint64_t pixels, uint64_t r, uint64_t g, uint64_t b, uint64_t a) {
        // Avoids a division by zero for a leaf without pixels.
        const uint64_t n = pixels ? pixels : 1;
        // Blue, green, red, alpha: the same byte order as the table entries ProcessImage reads.
        out.push_back(static_cast<uint8_t>(b / n));
        out.push_back(static_cast<uint8_t>(g / n));
        out.push_back(static_cast<uint8_t>(r / n));
        out.push_back(static_cast<uint8_t>(a / n));
    };
    std::vector<uint8_t> out;
    const size_t wanted = m_colorCount > 0 ? static_cast<size_t>(m_colorCount) : 0;
    // From 16 colours on, the leaf limit equals the wanted count. The table can be shorter than
    // wanted when the picture has fewer colours.
    if (m_colorCount >= 16 || leaves.size() <= wanted) {
        for (size_t i = 0; i < leaves.size() && i < wanted; ++i)
            entry(out, leaves[i].pixels, leaves[i].red, leaves[i].green, leaves[i].blue, leaves[i].alpha);
        return out;
    }
    // Fewer colours than the tree keeps: neighbouring leaves merge, weighted by their pixels.
    const size_t L = leaves.size(), R = wanted;
    // Splits the leaves into R consecutive groups, none empty because L > R here. Ten leaves for 4
    // colours give the groups 0-1, 2-4, 5-6 and 7-9. When R is 0 the loop does not run, so nothing
    // is divided by it and the table is empty.
    for (size_t d = 0; d < R; ++d) {
        Leaf sum{0, 0, 0, 0, 0};
        for (size_t k = d * L / R; k < (d + 1) * L / R; ++k) {
            sum.pixels += leaves[k].pixels;
            sum.red += leaves[k].red;
            sum.green += leaves[k].green;
            sum.blue += leaves[k].blue;
            sum.alpha += leaves[k].alpha;
        }
        entry(out, sum.pixels, sum.red, sum.green, sum.blue, sum.alpha);
    }
    return out;
}
