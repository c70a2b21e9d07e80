// The drawing forms and the layer panel work on the job they were opened for. A form can outlive
// that job (File > New or a recent job opened while a form is shown: the window goes only once the
// event is over, and the next job is open by then); it then does nothing, neither to its own job
// nor to the next one, even when the next job comes to the same address.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing/RectangleEllipseShapes.h"
#include "drawing/vcCadLayerManager.h"
#include "forms/CCircleForm.h"
#include "forms/MoveForm.h"
#include "forms/RectangleEllipseForm.h"
#include "forms/tests/FormFixtures.h"
#include "forms/uiLayerManagementPresenter.h"

namespace FormsOnTheirJob_test {

namespace {

class FormsOnTheirJob : public FormDocTest {
protected:
    // The job closes and the next one opens, as the shell does it: the next job's layers take in
    // every layer monitor left without a manager.
    void OpenNextJob()
    {
        doc.reset();
        doc = std::make_unique<BramlexCadDoc>();
        doc->SetView(&view);
        doc->OnNewDocument();
        doc->SetModifiedFlag(false);
    }
    // What a form could have done to the next job.
    struct JobState {
        int objects = 0;
        int undos = 0;
        geBox2 selection;
        std::vector<bool> visible;
        bool modified = false;
        bool operator==(const JobState&) const = default;
    };
    JobState State()
    {
        JobState state{Layer().GetObjectCount(), Undos(), doc->GetSelectionList().GetBounds(), {}, doc->IsModified()};
        for (vcCadLayer* layer : doc->GetLayers().GetLayers())
            state.visible.push_back(layer->IsVisible());
        return state;
    }
};

}  // namespace

TEST_F(FormsOnTheirJob, AFormWhoseJobWentChangesNothingInTheNextJob)
{
    // Each form as it would act: its job was open when it was made and the values are typed.
    struct Case {
        const char* form;
        std::function<std::shared_ptr<void>(BramlexCadDoc&)> open;
        std::function<bool(void*)> act;
    };
    const Case cases[] = {
        {"rectangle",
         [](BramlexCadDoc& job) {
             auto form = std::make_shared<RectangleEllipseForm>(job, true);
             form->width = 30;
             form->height = 20;
             return std::shared_ptr<void>(form);
         },
         [](void* p) {
             auto& form = *static_cast<RectangleEllipseForm*>(p);
             form.Start();
             form.OnAnchorClicked();
             form.OnCornerClicked();
             const bool acted = form.Apply() || form.ReplaceSelected(geBox2({0, 0}, {1, 1}), 0) ||
                 form.GetEditableSelection(nullptr) != nullptr;
             form.OnClose();
             return acted;
         }},
        {"circle",
         [](BramlexCadDoc& job) {
             auto form = std::make_shared<CCircleForm>(job);
             form->centre = {50, 50};
             form->radius = 5;
             return std::shared_ptr<void>(form);
         },
         [](void* p) { return static_cast<CCircleForm*>(p)->Apply(true); }},
        {"move",
         [](BramlexCadDoc& job) {
             auto form = std::make_shared<MoveForm>(job);
             form->absolute = false;
             return std::shared_ptr<void>(form);
         },
         [](void* p) {
             auto& form = *static_cast<MoveForm*>(p);
             form.x = 100;
             form.y = 50;
             return form.Apply();
         }},
        {"layer panel",
         [](BramlexCadDoc& job) { return std::shared_ptr<void>(std::make_shared<uiLayerManagementPresenter>(&job)); },
         [](void* p) {
             auto& panel = *static_cast<uiLayerManagementPresenter*>(p);
             panel.RefreshList();
             panel.OnToggleAll();
             panel.OnItemSelected(0);
             panel.OnListDoubleClick(0);
             return !panel.GetRows().empty();
         }},
    };
    for (const Case& c : cases) {
        std::shared_ptr<void> form = c.open(*doc);
        OpenNextJob();
        // The next job has a selected square the move form would carry off.
        Add(CreateRectangleObject(10, 10, {5, 5}, 0), true);
        doc->SetModifiedFlag(false);
        const JobState before = State();
        EXPECT_FALSE(c.act(form.get())) << c.form;
        EXPECT_TRUE(State() == before) << c.form;
        form.reset();
        EXPECT_TRUE(State() == before) << c.form << " (its end)";
    }
}

}  // namespace FormsOnTheirJob_test
