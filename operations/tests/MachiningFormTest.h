// The fixture the machining forms' tests share: the job the form works on (MachiningJob, its
// document as doc), the test's own strings in place of the string table's, the message boxes
// answered and kept (responder), Ctrl held while ctrl is set, and the tool database dialog left
// unscripted at the end.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "document/BramlexCadDoc.h"
#include "operations/tests/MachiningJob.h"
#include "operations/uiToolChooser.h"
#include "platform/vcKeyState.h"
#include "tools/mcMaterialBlock.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessagePresenter.h"

class MachiningFormTest : public ::testing::Test {
protected:
    // A millimetre job of width x height x 18, Z zero on the surface.
    explicit MachiningFormTest(std::map<unsigned, std::wstring> table, double width = 300, double height = 200)
        : strings(std::move(table)), job(18, mcMaterialBlock::ZSurface, width, height)
    {
        previousKeys = vcSetKeyStateSource([this](int key) { return key == VK_CONTROL && ctrl; });
    }
    ~MachiningFormTest() override
    {
        vcSetKeyStateSource(previousKeys);
        uiSetToolDialogRunner({});
    }

    utScopedStrings strings;
    utScopedMessageResponder responder;
    bool ctrl = false;
    MachiningJob job;
    std::unique_ptr<BramlexCadDoc>& doc = job.doc;

private:
    vcKeyStateSource previousKeys;
};
