// The toolpath save form without its window: which toolpaths go into the machine file (every
// visible one in list order, or only the current one), whether they may go out together (one tool
// for all), the list of them or the reason why nothing can be saved, and the answer to the
// saver's question for wrapped output. The output itself is the saver's.
#pragma once
#include <functional>
#include <string>

#include "document/bcdDocumentRef.h"
#include "post/mcToolpathSaver.h"
#include "toolpath/mcToolpathMonitor.h"
#include "util/controls/utCommandIds.h"

class mcToolpathManager;
class utParameterList;

class ToolpathSaveForm : public mcToolpathSaver, public mcToolpathMonitor {
public:
    static constexpr int TemplateId = 207;
    static constexpr unsigned CaptionId = 142;
    static constexpr int IconId = 207;
    static constexpr int CommandId = cmd::SaveToolpaths;
    // Controls of the form besides the saver's.
    enum FormControl { IdOutputChoice = 1065, IdList = 1448, IdReason = 1902, IdHeading = 1067, IdGroupBox = 1986 };
    static constexpr unsigned IdsNoToolpaths = 143, IdsNoVisibleToolpath = 144, IdsDifferentTools = 715;

    // The output choice "OutputVisibleToolpaths": every visible toolpath (true) or the current
    // one; one for every save form, read from the settings each time a form opens.
    static bool& OutputVisibleToolpaths();

    // Attaches to manager (the global one when null); doc is the job whose toolpaths it writes (none:
    // no wrapped output). The saver shows the device choice and no tiling switch; output still
    // follows the job's tiling.
    ToolpathSaveForm(BramlexCadDoc* doc, mcToolpathManager* manager, utParameterList* documentParameters,
                     bool styleGroupBox, mcSaverServices services = {});
    ~ToolpathSaveForm() override;

    bool OnInitDialog() override;
    bool UpdateControls() override;
    bool IsOutputAllVisible() override { return OutputVisibleToolpaths(); }
    bool CanSave() override { return CanSave(nullptr); }
    // Whether Save is allowed; reason (when given) says why not.
    bool CanSave(std::wstring* reason);
    bool PrepareWrappedOutput(bool wrapX, mcToolpathInfo& header) override;

    // Command 1065.
    void OnOutputChoiceClicked();
    // Command 2: the form asks its window to close it.
    void OnClose();
    void SetCloser(std::function<void()> closer) { m_closer = std::move(closer); }
    bool StylesGroupBox() const { return m_styleGroupBox; }

    void OnToolpathChanged(mcToolpath*) override { UpdateControls(); }
    void OnCurrentToolpathChanged(mcToolpath*) override { UpdateControls(); }
    void OnToolpathsChanged() override { UpdateControls(); }
    // A removed toolpath leaves the list before the monitors hear of it.
    void OnToolpathRemoved(mcToolpath*) override { UpdateControls(); }

private:
    bcdDocumentRef m_doc;
    bool m_styleGroupBox;
    std::function<void()> m_closer;
};
