/*
 * Draws the model manager's bitmap of the active component by following the view to its component
 * host, then to the manager link, and stopping quietly where a link is null. Constructor and
 * destructor keep a shared live count, which includes objects made while a drawing is read.
 */
#include "drawing/vcActiveComponentPreview.h"

#include <atomic>

#include "drawing/vcComponentHost.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadView.h"
#include "components/cmDrawingPreviews.h"
#include "components/vcModelManagerLink.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(vcActiveComponentPreview, vcCadObject, 1)

namespace {
std::atomic<int> g_liveCount{0};
}

vcActiveComponentPreview::vcActiveComponentPreview() { ++g_liveCount; }
vcActiveComponentPreview::~vcActiveComponentPreview() { --g_liveCount; }
int vcActiveComponentPreview::GetLiveCount() { return g_liveCount; }

void vcActiveComponentPreview::Draw(vcCadView* view, const vcCadLayer* /*layer*/, vcCadObjectGroup* /*owner*/)
{
    // Each step tolerates null. The bitmap is drawn without a layer, so vcCadBitmap::Draw leaves
    // out its outline.
    vcComponentHost* components = view ? view->GetComponentHost() : nullptr;
    vcModelManagerLink* manager = components ? components->GetModelManagerLink() : nullptr;
    // The manager's picture is the bitmap object the document made for it.
    if (auto* bitmap = dynamic_cast<vcCadBitmap*>(manager ? manager->GetActiveComponentBitmap() : nullptr))
        bitmap->Draw(view, nullptr, nullptr);
}

void vcActiveComponentPreview::Serialize(CArchive& ar)
{
    vcCadObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(L"vcActiveComponentPreview::Serialize - wrong version");
}
