/*
 * Turns a command id into a form object and the data its toolbox needs to show it. Job setup goes
 * through SheetWindow, which has its own conditions; the drawing forms need a job and are mostly
 * built by the two templates. The templates differ only in whether the toolbox's groups are
 * collapsed. An empty result, with a null window, means that nothing is to be shown, so callers
 * must test the window before using the ids.
 */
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

// Shared by the job setup command, a new job and an opened file, which differ only in the options
// they pass.
uiFormWindow SheetWindow(BramlexCadDoc* job, const SheetForm::Options& options)
{
    uiFormWindow result;
    // Tested before anything is created, so a refusal leaves no form behind. IsOpen keeps a second
    // job setup form from being made while one exists.
    if (IsAppWorking() || SheetForm::IsOpen())
        return result;
    result.window = new SheetFormDialog(job, &GetJobMaterialBlock(), options);
    result.templateId = SheetForm::TemplateId;
    result.captionId = SheetForm::IdsCaption;
    result.iconId = SheetForm::Icon;
    // Only the options for a new job send the form to the start-up toolbox.
    result.startupToolbox = options.newJob;
    return result;
}

// A drawing form whose ids are constants of its presenter class.
template <typename Dialog, typename Form>
uiFormWindow DrawingWindow(BramlexCadDoc& job)
{
    // The dialog is kept under its own type until fullHeight has been read, since that comes from
    // the object while the ids are constants of Form.
    auto* dialog = new Dialog(job);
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
uiFormWindow ActiveToolboxWindow(BramlexCadDoc& job)
{
    uiFormWindow result = DrawingWindow<Dialog, Form>(job);
    // The rest of the result stays as DrawingWindow made it, so a new form with constant ids needs
    // only a case that picks one of the two templates.
    result.collapseGroups = true;
    return result;
}

}  // namespace

uiFormWindow uiCreateFormWindow(int commandId, BramlexCadDoc* job)
{
    uiFormWindow result;
    // Handled before the test for a job, because job setup may also be opened without one;
    // SheetWindow takes the pointer as it is.
    if (commandId == SheetForm::CmdJobSetup)
        return SheetWindow(job, SheetForm::ForJobSetupCommand());
    if (!job)
        return result;
    switch (commandId) {
    case RectangleEllipseForm::CmdRectangle:
    case RectangleEllipseForm::CmdEllipse: {
        // One dialog class serves both commands and the flag chooses the shape. The template,
        // caption and icon depend on that choice, so they are asked of the dialog and not taken
        // from constants.
        auto* dialog = new RectangleEllipseFormDialog(*job, commandId == RectangleEllipseForm::CmdRectangle);
        result.window = dialog;
        result.templateId = dialog->GetTemplateId();
        result.captionId = dialog->GetCaptionId();
        result.iconId = dialog->GetIconId();
        result.fullHeight = dialog->IsFullHeight();
        return result;
    }
    case CCircleForm::CmdCircle:
        return DrawingWindow<CCircleFormDialog, CCircleForm>(*job);
    case uiArcForm::CmdArc:
        return DrawingWindow<uiArcFormDialog, uiArcForm>(*job);
    case uiPolylineForm::CmdPolyline:
        return DrawingWindow<uiPolylineFormDialog, uiPolylineForm>(*job);
    case MoveForm::CmdMove:
        return ActiveToolboxWindow<MoveFormDialog, MoveForm>(*job);
    case SizeForm::CmdSize:
        return ActiveToolboxWindow<SizeFormDialog, SizeForm>(*job);
    case RotateForm::CmdRotate:
        return ActiveToolboxWindow<RotateFormDialog, RotateForm>(*job);
    case MirrorForm::CmdMirror:
        return ActiveToolboxWindow<MirrorFormDialog, MirrorForm>(*job);
    case uiMeasureForm::CmdMeasure:
        return ActiveToolboxWindow<uiMeasureFormDialog, uiMeasureForm>(*job);
    case uiDistortComponentPresenter::CmdDistort:
        // Not while working; beside the active toolbox's groups.
        if (IsAppWorking())
            return result;
        return ActiveToolboxWindow<uiDistortComponentDialog, uiDistortComponentPresenter>(*job);
    case JoinForm::CmdJoin:
        return DrawingWindow<JoinFormDialog, JoinForm>(*job);
    case uiTextAutoLayoutForm::CmdAutoLayoutText:
    case uiTextAutoLayoutForm::CmdText: {
        // Both text commands use this class too. OpensAutoLayout is given the job as well as the
        // command, and its answer must be known first, because the dialog's ids are read after
        // construction.
        auto* dialog = new uiTextAutoLayoutFormDialog(*job, uiTextAutoLayoutForm::OpensAutoLayout(*job, commandId));
        result.window = dialog;
        result.templateId = dialog->GetTemplateId();
        result.captionId = dialog->GetCaptionId();
        result.iconId = dialog->GetTemplateId();
        result.fullHeight = dialog->IsFullHeight();
        return result;
    }
    // An unknown command is not an error; it gives the empty result.
    default:
        return result;
    }
}

uiFormWindow uiCreateNewJobSetupWindow(BramlexCadDoc& job)
{
    return SheetWindow(&job, SheetForm::ForNewJob());
}

uiFormWindow uiCreateOpenedFileSetupWindow(BramlexCadDoc& job, bool imported)
{
    return SheetWindow(&job, SheetForm::ForOpenedFile(imported));
}
