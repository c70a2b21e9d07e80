/*
 * Copies the program options into plain fields and back through their getters and setters, and
 * describes each field for the grid. The constructor calls ReadOptions, so a new model already
 * holds the current options; edits stay in the fields until ApplyOptions runs. A new option needs
 * a line in both ReadOptions and ApplyOptions, and an entry in Items to be shown.
 */
#include "app/BramlexOptionsModel.h"

#include "app/BramlexAppDefaults.h"

// Replaces every field, so edits not yet applied are lost.
void BramlexOptionsModel::ReadOptions()
{
    preserveTabs = GetWindowPreserveTabLayout();
    preserveDialogs = GetWindowPreserveDialogLayout();
    preserveViews = GetWindowPreserveViewLayout();
    showSplash = GetWindowShowSplashScreen();
    shadedBackground = Get3dViewUseShadedBackground();
    topColour = Get3dViewTopShadedBackgroundColour();
    bottomColour = Get3dViewBottomShadedBackgroundColour();
    drawOrigin = Get3dViewDrawOrigin();
    printShaded = GetPrintShadedBackground();
    swapTo3d = GetSwapTo3dWhenCalcToolpath();
    createPreviews = GetCreate2dToolpathPreviews();
    previewColour = Get2dToolpathPreviewSolidColour();
    opsVisibleWithPreview = GetToolpathOpsVisibleWithPreview();
    timeout = GetToolpathGeometryFixingTimeout();
}

void BramlexOptionsModel::ApplyOptions() const
{
    SetWindowPreserveTabLayout(preserveTabs);
    SetWindowPreserveDialogLayout(preserveDialogs);
    SetWindowPreserveViewLayout(preserveViews);
    SetWindowShowSplashScreen(showSplash);
    Set3dViewUseShadedBackground(shadedBackground);
    Set3dViewTopShadedBackgroundColour(topColour);
    Set3dViewBottomShadedBackgroundColour(bottomColour);
    Set3dViewDrawOrigin(drawOrigin);
    SetPrintShadedBackground(printShaded);
    SetSwapTo3dWhenCalcToolpath(swapTo3d);
    SetCreate2dToolpathPreviews(createPreviews);
    Set2dToolpathPreviewSolidColour(previewColour);
    SetToolpathOpsVisibleWithPreview(opsVisibleWithPreview);
    SetToolpathGeometryFixingTimeout(timeout);
}

void BramlexOptionsModel::Reset()
{
    // The stored options change here, before the fields are read; a later ApplyOptions then writes
    // the defaults back along with any newer edits.
    ResetAppDefaults();
    ReadOptions();
}

const std::vector<BramlexOptionsModel::Item>& BramlexOptionsModel::Items()
{
    using M = BramlexOptionsModel;
    // The member pointer's type must suit the kind: bool for Bool, unsigned for Colour, int for
    // Number. The last entry, for example, sits in category 738 with caption 756 and help text
    // 757, and edits the int timeout. An entry's position also gives its property name, the first
    // being item0.
    static const std::vector<Item> items = {
        {728, 729, Kind::Bool, 730, &M::preserveTabs},
        {728, 731, Kind::Bool, 732, &M::preserveDialogs},
        {728, 733, Kind::Bool, 734, &M::preserveViews},
        {728, 735, Kind::Bool, 736, &M::showSplash},
        {737, 740, Kind::Bool, 741, &M::shadedBackground},
        {737, 742, Kind::Colour, 743, &M::topColour},
        {737, 744, Kind::Colour, 745, &M::bottomColour},
        {737, 746, Kind::Bool, 747, &M::drawOrigin},
        {737, 905, Kind::Bool, 906, &M::printShaded},
        {738, 748, Kind::Bool, 749, &M::opsVisibleWithPreview},
        {738, 750, Kind::Bool, 751, &M::swapTo3d},
        {738, 752, Kind::Colour, 753, &M::previewColour},
        {738, 754, Kind::Bool, 755, &M::createPreviews},
        {738, 756, Kind::Number, 757, &M::timeout},
    };
    return items;
}
