// The 3D view's side of the relief's ray casting: the view as a plain description, and the
// rendered rectangles shown from the saved image.
#include <algorithm>
#include <utility>

#include "geometry/b3dGraphicsView.h"
#include "geometry/b3dSimulationLook.h"
#include "geometry/rlfViewDescription.h"

namespace {
b3dSimulationLookSource g_lookSource = nullptr;
}  // namespace

b3dSimulationLookSource b3dSetSimulationLookSource(b3dSimulationLookSource source)
{
    return std::exchange(g_lookSource, source);
}

b3dSimulationLook b3dGetSimulationLook()
{
    return g_lookSource ? g_lookSource() : b3dSimulationLook{};
}

bool b3dGraphicsView::UsesInlayColour() const
{
    return b3dGetSimulationLook().usesInlayColour;
}

uint32_t b3dGraphicsView::GetInlayColour() const
{
    return b3dGetSimulationLook().inlayColour;
}

void b3dGraphicsView::ClipBoundsToView(int& left, int& top, int& right, int& bottom) const
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, m_width);
    bottom = std::min(bottom, m_height - 1);
}

bool b3dGraphicsView::DescribeForRelief(rlfViewDescription& d)
{
    b3dImageBuffer* image = GetImageBuffer();
    d.pixels = image ? image->pixels.data() : nullptr;
    d.width = image ? image->width : 0;
    d.height = image ? image->height : 0;
    d.pixelOrigin = m_projection.GetPixelPlaneOrigin();
    d.pixelStepX = m_projection.GetPixelStepX();
    d.pixelStepY = m_projection.GetPixelStepY();
    d.viewDirection = m_projection.GetViewDirection();
    d.eye = m_projection.GetTransformedOrigin();
    d.orthographic = m_projection.IsOrthographic();
    d.backgroundTop = GetBackgroundTopColour();
    d.backgroundBottom = GetBackgroundBottomColour();
    d.inlayColour = GetInlayColour();
    d.usesInlayColour = UsesInlayColour();
    d.textureFile = b3dGetSimulationLook().textureFile;
    d.fixedLight = IsFixedLight();
    d.lightAttachedToModel = IsLightAttachedToModel();
    d.modelMatrix = m_projection.GetModelRotation();
    // A drag that turns, pans or zooms the view draws fast; its release brings the full picture.
    d.fastDrawing = m_fastDrawing || (m_moved && (m_leftDragging || m_rightDragging || m_middleDragging));
    d.surfacesShown = m_surfacesShown;
    d.projectBox = [this](const geBox3& box, rlfPixelRect& rect) {
        b3dRect r;
        if (!ProjectBoxToScreenRect(box, r, true))
            return false;
        rect = {r.left, r.top, r.right, r.bottom};
        return true;
    };
    d.present = [this](const rlfPixelRect& r) { RestoreSavedRect({r.left, r.top, r.right, r.bottom}); };
    // Without an image the relief still picks; it draws nothing.
    return !d.viewDirection.IsUnset() && !d.pixelOrigin.IsUnset();
}
