#include "document/bcdWxClipboard.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "document/tests/EditFixture.h"
#include "util/controls/tests/GuiTestSupport.h"

namespace {
class DesktopClipboard : public EditFixture {
protected:
    DesktopClipboard() { bcdSetClipboard(&desktop); }
    ~DesktopClipboard() override { bcdSetClipboard(&clipboard); }
    bcdWxClipboard desktop;
};

TEST_F(DesktopClipboard, DrawingObjectsGoThroughTheDesktopsClipboardInOurFormat)
{
    // Text another program copied is not ours to paste.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("some text"));
    wxTheClipboard->Close();
    EXPECT_FALSE(desktop.IsFormatAvailable());
    EXPECT_FALSE(doc->DoEditPaste(false, true));

    auto* square = Add(EditSquare(1, 1, 2), true);
    ASSERT_TRUE(doc->CopySelectionToClipboard());
    EXPECT_FALSE(wxTheClipboard->IsOpened());
    EXPECT_TRUE(desktop.IsFormatAvailable());

    ASSERT_TRUE(desktop.Open());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(desktop.GetData(bytes));
    desktop.Close();
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[5], 1);

    ASSERT_TRUE(doc->DoEditPaste(false, true));
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    auto* pasted = doc->GetSelectionList().GetHead();
    EXPECT_NE(pasted, square);
    EXPECT_EQ(pasted->GetBounds(), square->GetBounds());
    EXPECT_FALSE(wxTheClipboard->IsOpened());
}

TEST_F(DesktopClipboard, TheUpdateRulesReadTheKeptAnswerWhichIsLearntAgainWithoutWaiting)
{
    Add(EditSquare(1, 1, 2), true);
    ASSERT_TRUE(doc->CopySelectionToClipboard());
    EXPECT_TRUE(doc->CanPaste());
    // Another program copies text: the kept answer stands until the desktop is asked again,
    // and the answer to that comes through the event loop, not while the asker waits.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("some text"));
    wxTheClipboard->Close();
    EXPECT_TRUE(desktop.IsFormatAvailable());
    desktop.Refresh();
    EXPECT_TRUE(RunEventsUntil([&] { return !desktop.IsFormatAvailable(); }, std::chrono::seconds(3)));
    EXPECT_FALSE(doc->CanPaste());
    // A paste asks the clipboard itself.
    EXPECT_FALSE(doc->DoEditPaste(false, true));
}
}  // namespace
