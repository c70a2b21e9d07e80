#include "forms/uiFormWindows.h"

#include "app/BramlexApp.h"
#include "forms/RectangleEllipseFormDialog.h"
#include "forms/SheetFormDialog.h"

namespace {

uiFormWindow SheetWindow(wxWindow* parent, const SheetForm::Options& options)
{
    uiFormWindow result;
    if (IsAppWorking() || SheetForm::IsOpen())
        return result;
    auto* dialog = new SheetFormDialog(&GetJobMaterialBlock(), options);
    if (!dialog->Create(parent)) {
        delete dialog;
        return result;
    }
    result.window = dialog;
    result.templateId = SheetForm::TemplateId;
    result.captionId = SheetForm::IdsCaption;
    result.iconId = SheetForm::Icon;
    result.startupToolbox = options.newJob;
    return result;
}

}  // namespace

uiFormWindow uiCreateFormWindow(int commandId, wxWindow* parent)
{
    uiFormWindow result;
    switch (commandId) {
    case RectangleEllipseForm::CmdRectangle:
    case RectangleEllipseForm::CmdEllipse: {
        auto* dialog = new RectangleEllipseFormDialog(commandId == RectangleEllipseForm::CmdRectangle);
        if (!dialog->Create(parent)) {
            delete dialog;
            return result;
        }
        result.window = dialog;
        result.templateId = dialog->GetTemplateId();
        result.captionId = dialog->GetCaptionId();
        result.iconId = dialog->GetIconId();
        result.fullHeight = dialog->GetForm().IsFullHeight();
        return result;
    }
    case SheetForm::CmdJobSetup:
        return SheetWindow(parent, SheetForm::ForJobSetupCommand());
    default:
        return result;
    }
}

uiFormWindow uiCreateNewJobSetupWindow(wxWindow* parent)
{
    return SheetWindow(parent, SheetForm::ForNewJob());
}

uiFormWindow uiCreateOpenedFileSetupWindow(wxWindow* parent, bool imported)
{
    return SheetWindow(parent, SheetForm::ForOpenedFile(imported));
}
