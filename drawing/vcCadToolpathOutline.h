// A group of contours outlining the area one or more toolpaths cover, optionally with a picture of
// the cut shown in their place. It remembers its toolpaths' ids, so moving or mirroring it moves
// them too. The picture is true colour with pure green as its transparent background and the
// brightness in the green channel; selection tints its pixels.
#pragma once
#include <memory>
#include <vector>

#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCanvas.h"
#include "util/utImage.h"

class vcCadContour;

class vcCadToolpathOutline : public vcCadObjectGroup {
    DECLARE_SERIAL(vcCadToolpathOutline)
public:
    vcCadToolpathOutline();
    ~vcCadToolpathOutline() override;

    // Takes the image unless it refuses it (no image, unset corner, size of 0 or less).
    bool BuildFromImage(utImage* image, const gePoint2& corner, double width, double height, bool usePicture);
    void AddToolpathId(const UUID& id) { m_toolpathIds.push_back(id); }
    int GetToolpathIdCount() const { return static_cast<int>(m_toolpathIds.size()); }
    // The id at the index; nil outside the list.
    const UUID& GetToolpathId(int index) const;
    // A copy with the members, the picture and frame, the flag and the colour state; the toolpath
    // ids are left to the caller. None when it cannot be made.
    vcCadToolpathOutline* CloneOutline() const;
    bool UpdateDisplayColours(vcCadView* view);
    bool GetPixelRect(vcCadView* view, int& left, int& top, int& width, int& height,
                      const geMatrix3* matrix = nullptr) const;

    utImage* GetImage() const { return m_picture.get(); }
    vcCadContour* GetFrame() const { return m_frame.get(); }
    bool GetUsePicture() const { return m_usePicture != 0; }
    int GetColourState() const { return m_colourState; }

    // Version 2 after the group's part.
    void Serialize(CArchive& ar) override;
    bool SupportsOperation(uint32_t mask) const override;
    // Outlines are copied only through CloneOutline.
    vcCadObject* Clone() const override { return nullptr; }
    void Transform(const geMatrix3& m) override;
    void DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour) override;
    void Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner) override;
    bool HitTest(vCursorHitQuery& query) override;
    void RecomputeBounds() override;

private:
    void Recolour(int state);

    std::vector<UUID> m_toolpathIds;
    std::unique_ptr<utImage> m_picture;
    std::unique_ptr<vcCadContour> m_frame;
    int32_t m_usePicture = 1;
    int32_t m_colourState = 0;
};
