// One contour in a nesting tree: its place among parent, siblings and children, a cached
// containment tester and the scratch values the orderings keep on it. The node borrows its contour.
#pragma once
#include <cstdint>
#include <memory>

#include "geometry/gePoint2.h"

class vdContour;
class vdPointInContourTester;

class vdContourTreeNode {
public:
    explicit vdContourTreeNode(vdContour* contour = nullptr);
    virtual ~vdContourTreeNode();
    vdContourTreeNode(const vdContourTreeNode&) = delete;
    vdContourTreeNode& operator=(const vdContourTreeNode&) = delete;

    // Flag bit 0: an inner ring of this node was already considered for linking.
    static constexpr uint8_t FlagLinked = 0x01;

    vdContour* GetContour() const { return m_contour; }
    void SetContour(vdContour* contour) { m_contour = contour; }
    vdContourTreeNode* GetParent() const { return m_parent; }
    vdContourTreeNode* GetNext() const { return m_next; }
    vdContourTreeNode* GetFirstChild() const { return m_firstChild; }
    vdContourTreeNode* GetLastChild() const { return m_lastChild; }
    int GetChildCount() const;
    int GetHeight() const { return m_height; }
    uint8_t GetFlags() const { return m_flags; }
    void SetFlags(uint8_t flags) { m_flags = flags; }

    // The point tested against bigger contours: the start of a closed contour, unset otherwise.
    gePoint2 GetTestPoint() const;
    // The absolute area of a closed contour, 0 for an open one or none.
    double GetArea() const;
    // The cached tester while its tolerance is within 0.001 of tol, else a new one; none when the
    // contour flattens to nothing. The subdivision length is not used by the flattening tester.
    vdPointInContourTester* GetTester(double tol, double subdivision);
    // The tester built last, without building one.
    const vdPointInContourTester* GetBuiltTester() const { return m_tester.get(); }
    void FreeTester();

    // Appends this node to the end of parent's children (leaving any former parent first).
    void SetParent(vdContourTreeNode* parent);
    // Takes this node out of its parent's children.
    void Unlink();
    // Relinks the children in the given order; false, with nothing changed, unless the array holds
    // exactly the present children.
    bool SetChildren(vdContourTreeNode* const* children, int count);
    // Heights of this subtree: 0 for a leaf, else one more than the highest child.
    int ComputeHeight();

private:
    vdContour* m_contour;
    std::unique_ptr<vdPointInContourTester> m_tester;
    vdContourTreeNode* m_parent = nullptr;
    vdContourTreeNode* m_next = nullptr;
    vdContourTreeNode* m_firstChild = nullptr;
    vdContourTreeNode* m_lastChild = nullptr; // kept so that appending stays cheap
    int m_height = -1;
    uint8_t m_flags = 0;
    bool m_seen = false;  // scratch of SetChildren
};
