#include "forms/uiFormWindows.h"

#include "forms/CCircleFormDialog.h"
#include "forms/JoinFormDialog.h"
#include "forms/MirrorFormDialog.h"
#include "forms/MoveFormDialog.h"
#include "forms/RotateFormDialog.h"
#include "forms/SizeFormDialog.h"
#include "forms/uiDistortComponentDialog.h"
#include "forms/uiArcFormDialog.h"
#include "forms/uiMeasureFormDialog.h"
#include "forms/uiPolylineFormDialog.h"
#include "forms/uiTextAutoLayoutFormDialog.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "forms/RectangleEllipseFormDialog.h"
#include "forms/SheetFormDialog.h"

namespace {

uiFormWindow SheetWindow(const SheetForm::Options& options)
{
    uiFormWindow result;
    if (IsAppWorking() || SheetForm::IsOpen())
        return result;
    result.window = new SheetFormDialog(&GetJobMaterialBlock(), options);
    result.templateId = SheetForm::TemplateId;
    result.captionId = SheetForm::IdsCaption;
    result.iconId = SheetForm::Icon;
    result.startupToolbox = options.newJob;
    return result;
}

// A drawing form whose ids are constants of its presenter class.
template <typename Dialog, typename Form>
uiFormWindow DrawingWindow()
{
    auto* dialog = new Dialog;
    uiFormWindow result;
    result.window = dialog;
    result.templateId = Form::TemplateId;
    result.captionId = Form::IdsCaption;
    result.iconId = Form::Icon;
    result.fullHeight = dialog->IsFullHeight();
    return result;
}

// The transform and measure forms go into the active toolbox over its collapsed groups.
template <typename Dialog, typename Form>
uiFormWindow ActiveToolboxWindow()
{
    uiFormWindow result = DrawingWindow<Dialog, Form>();
    result.collapseGroups = true;
    return result;
}

}  // namespace

uiFormWindow uiCreateFormWindow(int commandId)
{
    uiFormWindow result;
    switch (commandId) {
    case RectangleEllipseForm::CmdRectangle:
    case RectangleEllipseForm::CmdEllipse: {
        auto* dialog = new RectangleEllipseFormDialog(commandId == RectangleEllipseForm::CmdRectangle);
        result.window = dialog;
        result.templateId = dialog->GetTemplateId();
        result.captionId = dialog->GetCaptionId();
        result.iconId = dialog->GetIconId();
        result.fullHeight = dialog->IsFullHeight();
        return result;
    }
    case CCircleForm::CmdCircle:
        return DrawingWindow<CCircleFormDialog, CCircleForm>();
    case uiArcForm::CmdArc:
        return DrawingWindow<uiArcFormDialog, uiArcForm>();
    case uiPolylineForm::CmdPolyline:
        return DrawingWindow<uiPolylineFormDialog, uiPolylineForm>();
    case MoveForm::CmdMove:
        return ActiveToolboxWindow<MoveFormDialog, MoveForm>();
    case SizeForm::CmdSize:
        return ActiveToolboxWindow<SizeFormDialog, SizeForm>();
    case RotateForm::CmdRotate:
        return ActiveToolboxWindow<RotateFormDialog, RotateForm>();
    case MirrorForm::CmdMirror:
        return ActiveToolboxWindow<MirrorFormDialog, MirrorForm>();
    case uiMeasureForm::CmdMeasure:
        return ActiveToolboxWindow<uiMeasureFormDialog, uiMeasureForm>();
    case uiDistortComponentPresenter::CmdDistort:
        // Not while working; beside the active toolbox's groups.
        if (IsAppWorking())
            return result;
        return ActiveToolboxWindow<uiDistortComponentDialog, uiDistortComponentPresenter>();
    case JoinForm::CmdJoin:
        return DrawingWindow<JoinFormDialog, JoinForm>();
    case uiTextAutoLayoutForm::CmdAutoLayoutText:
    case uiTextAutoLayoutForm::CmdText: {
        auto* dialog = new uiTextAutoLayoutFormDialog(uiTextAutoLayoutForm::OpensAutoLayout(commandId));
        result.window = dialog;
        result.templateId = dialog->GetTemplateId();
        result.captionId = dialog->GetCaptionId();
        result.iconId = dialog->GetTemplateId();
        result.fullHeight = dialog->IsFullHeight();
        return result;
    }
    case SheetForm::CmdJobSetup:
        return SheetWindow(SheetForm::ForJobSetupCommand());
    default:
        return result;
    }
}

uiFormWindow uiCreateNewJobSetupWindow()
{
    return SheetWindow(SheetForm::ForNewJob());
}

uiFormWindow uiCreateOpenedFileSetupWindow(bool imported)
{
    return SheetWindow(SheetForm::ForOpenedFile(imported));
}
