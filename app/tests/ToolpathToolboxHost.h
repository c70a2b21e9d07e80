// What the machining forms' window tests share: a main frame on the test display with a new
// 300 x 200 x 18 mm job, and a form opened as the program opens it, in the frame's toolpath
// toolbox by its command.
#pragma once
#include <gtest/gtest.h>
#include <wx/choice.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "app/tests/ScopedOpenJob.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadView.h"
#include "operations/ToolpathPosFormWindow.h"
#include "operations/uiToolChooser.h"
#include "post/mcToolpathSaver.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcMaterialBlock.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/utAppServices.h"

// The job's material is the 300 x 200 x 18 mm block, Z zero on its surface.
inline void ExpectMillimetreJob()
{
    const mcMaterialBlock& job = GetJobMaterialBlock();
    ASSERT_TRUE(job.IsMetric());
    ASSERT_EQ(job.GetZOriginMode(), mcMaterialBlock::ZSurface);
    for (const auto& [got, wanted] : {std::pair{job.GetWidth(), 300.0}, std::pair{job.GetHeight(), 200.0},
                                      std::pair{job.GetThickness(), 18.0}})
        ASSERT_DOUBLE_EQ(got, wanted);
}

// Starts doc as a new 300 x 200 x 18 mm job the way the program starts one: from the new-job
// settings. The job set-up form that opens with a new job writes the block it shows back into the
// job while it is open (a second after it opens, and after each edit), so a block set on the job
// behind its back would not last; here the form shows this block, whatever the settings held
// before, and what it writes back is the same block.
inline void StartNewMillimetreJob(BramlexCadDoc& doc)
{
    mcMaterialBlock block;
    ASSERT_TRUE(block.Define(true, 300, 200, 18, 0, {0, 0}, mcMaterialBlock::ZSurface));
    block.SaveToRegistry(utAppServices::NewFileMaterialSection);
    ASSERT_TRUE(doc.OnNewDocument());
    ExpectMillimetreJob();
}

// The tool chooser answers with runner until the end of the scope (a failed ASSERT included),
// then as it did before.
class ScopedToolDialogRunner {
public:
    explicit ScopedToolDialogRunner(uiToolDialogRunner runner) : m_previous(uiSetToolDialogRunner(std::move(runner))) {}
    ~ScopedToolDialogRunner() { uiSetToolDialogRunner(std::move(m_previous)); }
    ScopedToolDialogRunner(const ScopedToolDialogRunner&) = delete;
    ScopedToolDialogRunner& operator=(const ScopedToolDialogRunner&) = delete;

private:
    uiToolDialogRunner m_previous;
};

// A main frame shown on the test display, and (after StartJob) a new job in it. However the test
// ends, even at a failed ASSERT, the job and the frame close and the job's material block is put
// back, so the next test starts from the same state.
class ToolboxFrame {
public:
    explicit ToolboxFrame(wxSize size = wxSize(1100, 800)) : m_saved(GetJobMaterialBlock()), m_frame(new MainFrame)
    {
        m_frame->SetSize(size);
        m_frame->Show();
        WaitFor([this] { return m_frame->IsShownOnScreen(); }, "the main frame to show");
        RunPendingEvents("the main frame's first layout");
    }
    ~ToolboxFrame()
    {
        if (m_doc)
            theToolpathManager.DeleteAll();
        m_openJob.reset();
        m_doc.reset();
        m_frame->Destroy();
        RunPendingEvents("the main frame to go");
        GetJobMaterialBlock() = m_saved;
    }
    ToolboxFrame(const ToolboxFrame&) = delete;
    ToolboxFrame& operator=(const ToolboxFrame&) = delete;

    // A new 300 x 200 x 18 mm job (StartNewMillimetreJob) whose set-up form was answered with
    // its OK, so nothing it holds writes into the job later; listed as the application's open job
    // under title, the frame in its working panes. Toolpaths the test made before stay.
    void StartJob(std::wstring title = L"job")
    {
        m_doc = std::make_unique<BramlexCadDoc>();
        m_doc->SetView(&m_view);
        ASSERT_NO_FATAL_FAILURE(StartNewMillimetreJob(*m_doc));
        ASSERT_TRUE(m_frame->GetStartupToolbox()->HasForm()) << "no set-up form for the new job";
        ClickControl(m_frame->GetStartupToolbox()->GetForm(), 1);  // its OK
        RunPendingEvents("the new job's set-up form to close");
        ASSERT_FALSE(m_frame->GetStartupToolbox()->HasForm()) << "the new job's set-up form is still open";
        ASSERT_NO_FATAL_FAILURE(ExpectMillimetreJob());
        m_openJob = std::make_unique<ScopedOpenJob>(std::move(title));
        m_frame->SwitchPanes(false);
        RunPendingEvents("the new job's panes");
    }

    MainFrame& Frame() const { return *m_frame; }
    BramlexCadDoc& Doc() const { return *m_doc; }

    // The command as the menu sends it, its events handled.
    void Command(int id) const
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->GetEventHandler()->ProcessEvent(event);
        RunPendingEvents("the command's events");
    }
    // The form in the toolpath toolbox as a W, or null.
    template <class W>
    W* Form() const
    {
        return m_frame->GetToolpathToolbox()->HasForm() ? dynamic_cast<W*>(m_frame->GetToolpathToolbox()->GetForm())
                                                        : nullptr;
    }
    bool HasForm() const { return m_frame->GetToolpathToolbox()->HasForm(); }
    // The machining command in a job without material: the job position form opens in the form's
    // place, set to give the command again, and its Cancel closes it; then with the 300 x 200 x
    // 18 mm block the command opens its own form, returned as a W (null when it did not open).
    template <class W>
    W* OpenPastThePositionForm(int command) const
    {
        GetJobMaterialBlock() = mcMaterialBlock();
        Command(command);
        auto* position = Form<ToolpathPosFormWindow>();
        if (!position) {
            ADD_FAILURE() << "command " << command << " without material opened no job position form";
            return nullptr;
        }
        EXPECT_EQ(position->GetForm().GetPendingCommand(), command);
        ClickControl(position, 2);
        RunPendingEvents("the job position form to close");
        if (!GetJobMaterialBlock().Define(true, 300, 200, 18, 0, {0, 0}, mcMaterialBlock::ZSurface)) {
            ADD_FAILURE() << "the 300 x 200 x 18 mm block was refused";
            return nullptr;
        }
        Command(command);
        return Form<W>();
    }
    // The toolpath pane shown, for a look at the form in it.
    void ShowToolpathPane() const
    {
        m_frame->GetPane(MainFrame::ToolpathPane).Show();
        m_frame->GetManager().Update();
        RunPendingEvents("the toolpath pane's layout");
    }

private:
    mcMaterialBlock m_saved;
    MainFrame* m_frame;
    vcCadView m_view;  // outlives the job drawn in it
    std::unique_ptr<BramlexCadDoc> m_doc;
    std::unique_ptr<ScopedOpenJob> m_openJob;
};

// The shipped posts' whole names show in the form's post box, inside the form: "(mm)" is told
// from "(inch)" without opening the list.
inline void ExpectPostNamesReadWhole(wxWindow* form)
{
    auto* posts = dynamic_cast<wxChoice*>(form->FindWindow(mcToolpathSaver::IdPostList));
    ASSERT_TRUE(posts);
    wxArrayString names;
    names.Add("G-code RS274-NGC arcs (inch) (*.ngc)");
    names.Add("G-code RS274-NGC split (mm) (*.ngc)");
    posts->Set(names);
    EXPECT_LE(posts->GetBestSize().x, posts->GetSize().x);
    EXPECT_LE(posts->GetRect().GetRight(), form->GetClientSize().x);
}

// Sends command to a main frame without a job (it must open nothing there), then again with a
// new 300 x 200 x 18 mm job and hands the form it opened in the toolpath toolbox to withForm.
inline void OpenInToolpathToolbox(int command, const std::function<void(MainFrame&, utTaskPanelDlg*)>& withForm)
{
    ToolboxFrame box;
    box.Command(command);
    EXPECT_FALSE(box.HasForm());
    ASSERT_NO_FATAL_FAILURE(box.StartJob());
    box.Command(command);
    ASSERT_TRUE(box.HasForm());
    withForm(box.Frame(), box.Frame().GetToolpathToolbox()->GetForm());
    RunPendingEvents("the form's last events");
}
