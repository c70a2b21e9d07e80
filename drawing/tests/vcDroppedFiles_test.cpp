/*
 * Checks two pieces of window logic without a window: what happens to files dropped on the view,
 * and how a printed page is laid out. The drop tests hand paths and a pixel to the dispatcher and
 * read the outcome from three places: its return value, the calls noted by a scripted importer,
 * and the message boxes caught by a scoped responder. The print test feeds page sizes to the
 * planner and passes the planned picture on to the centring function.
 */
#include "drawing/vcDroppedFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/vcPrintLayout.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessagePresenter.h"

namespace {

// The document's side of a drop, scripted: it records what it was asked and answers as told.
class ScriptedImporter : public vcDropImporter {
public:
    // Noted in the same list as the imports, so a test can check that deselecting comes before
    // them.
    void DeselectAll() override { calls.push_back(L"deselect"); }
    bool ImportModelFile(const std::wstring& path, const vcPixel& at) override
    {
        calls.push_back(L"model " + path);
        point = at;
        // The scripted answer becomes the dispatcher's view of success or failure, with no file
        // read.
        return answer;
    }
    bool ImportDesignFile(const std::wstring& path, const std::wstring& name, const vcPixel& at) override
    {
        calls.push_back(L"design " + path + L" as " + name);
        point = at;
        return answer;
    }
    bool ImportClipartFile(const std::wstring& path, const std::wstring& name, const vcPixel& at) override
    {
        calls.push_back(L"clipart " + path + L" as " + name);
        point = at;
        return answer;
    }
    void SetModified() override { ++modified; }

    bool answer = true;
    std::vector<std::wstring> calls;
    // Starts outside any window, so a point that was really passed on can be told from the initial
    // one.
    vcPixel point{-1, -1};
    int modified = 0;
};

// What counts is the text after the last dot of the file name: a dot in a folder name, a further
// extension such as .txt, or a bare b3m without a dot gives none.
TEST(DroppedFiles, KindsGoByTheExtensionInAnyCase)
{
    const struct {
        const wchar_t* path;
        vcDropKind kind;
    } cases[] = {
        {L"/home/a/Rose.3DCLIP", vcDropKind::clipart},
        {L"/home/a/rose.3dclip", vcDropKind::clipart},
        {L"/home/a/model.B3M", vcDropKind::model},
        {L"/home/a/model.b3m", vcDropKind::model},
        {L"/home/a/design.Tsk3d", vcDropKind::design},
        {L"/home/a/job.tsk", vcDropKind::none},
        {L"/home/a/model.b3m.txt", vcDropKind::none},
        {L"/home/a.b3m/readme", vcDropKind::none},
        {L"/home/a/b3m", vcDropKind::none},
        {L"", vcDropKind::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vcDropFileKind(c.path), c.kind) << std::wstring(c.path);
}

TEST(DroppedFiles, OneAcceptedFileIsImportedAtTheDropPointUnderItsOwnName)
{
    utScopedMessageResponder boxes;
    ScriptedImporter importer;
    ASSERT_TRUE(vcDispatchDroppedFiles(importer, {L"/art/Leaf.3dclip"}, {640, 480}));
    // The whole list is compared, so the order counts too: the selection is cleared first, then
    // the file is imported once. The name is the last part of the path with its case kept.
    EXPECT_EQ(importer.calls, (std::vector<std::wstring>{L"deselect", L"clipart /art/Leaf.3dclip as Leaf.3dclip"}));
    EXPECT_EQ(importer.point, (vcPixel{640, 480}));
    EXPECT_EQ(importer.modified, 1);

    importer.calls.clear();
    ASSERT_TRUE(vcDispatchDroppedFiles(importer, {L"/art/Vase.TSK3D"}, {1, 2}));
    EXPECT_EQ(importer.calls.back(), L"design /art/Vase.TSK3D as Vase.TSK3D");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(DroppedFiles, TwoFilesOrAnotherKindAreRefusedUntouched)
{
    utScopedMessageResponder boxes;
    ScriptedImporter importer;
    EXPECT_FALSE(vcDispatchDroppedFiles(importer, {L"/a/one.3dclip", L"/a/two.3dclip"}, {0, 0}));
    EXPECT_FALSE(vcDispatchDroppedFiles(importer, {}, {0, 0}));
    EXPECT_FALSE(vcDispatchDroppedFiles(importer, {L""}, {0, 0}));
    EXPECT_FALSE(vcDispatchDroppedFiles(importer, {L"/a/job.tsk"}, {0, 0}));
    // A refused drop does not even clear the selection, and it shows no message.
    EXPECT_TRUE(importer.calls.empty());
    EXPECT_EQ(importer.modified, 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

// A model file answers what its import did, as the other two kinds do.
TEST(DroppedFiles, AFailedImportShows564WithThePathAndLeavesTheJobUnmodified)
{
    // The text is a format string: %ls takes the path and %% comes out as a single percent sign.
    utScopedStrings strings({{564, L"Could not import %ls (100%% sure)."}});
    // One path for each kind, in mixed case, so that all three import calls take the same failure
    // route.
    for (const wchar_t* path : {L"/models/broken.B3M", L"/art/broken.3DCLIP", L"/designs/broken.tsk3d"}) {
        SCOPED_TRACE(std::wstring(path));
        // A new responder for each path keeps the count of boxes below at one.
        utScopedMessageResponder boxes;
        ScriptedImporter importer;
        importer.answer = false;
        EXPECT_FALSE(vcDispatchDroppedFiles(importer, {path}, {5, 5}));
        EXPECT_EQ(importer.modified, 0);
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, L"Could not import " + std::wstring(path) + L" (100% sure).");
    }
    // A path longer than any fixed buffer is shown whole.
    utScopedMessageResponder boxes;
    ScriptedImporter importer;
    importer.answer = false;
    // 1 + 2000 + 6 = 2007 characters.
    const std::wstring deep = L"/" + std::wstring(2000, L'd') + L"/m.b3m";
    vcDispatchDroppedFiles(importer, {deep}, {0, 0});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find(deep), std::wstring::npos);
}

TEST(PrintLayout, PaperTakesAHalfResolutionPictureDrawnDoubledAPreviewOneAtItsOwnSize)
{
    const vcPrintPlan paper = vcPlanPrintPage(2000, 1000, false);
    EXPECT_EQ(paper.pictureWidth, 1000);
    EXPECT_EQ(paper.pictureHeight, 500);
    EXPECT_EQ(paper.divisor, 2);
    // Set to -1 so that the expected zeros show that both results were written.
    int x = -1, y = -1;
    vcCentrePicture(2000, 1000, paper.divisor, paper.pictureWidth, paper.pictureHeight, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // An odd page loses its last pixel to the halving and the picture sits centred on it.
    const vcPrintPlan odd = vcPlanPrintPage(2001, 999, false);
    EXPECT_EQ(odd.pictureWidth, 1000);
    EXPECT_EQ(odd.pictureHeight, 499);
    vcCentrePicture(2001, 999, 2, odd.pictureWidth, odd.pictureHeight, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The offset is in page pixels, not picture pixels: a picture 900 wide drawn doubled covers
    // 1800 of 2000, and half of the remaining 200 is 100. In the odd page above, the one pixel
    // left over halves to 0.
    vcCentrePicture(2000, 1000, 2, 900, 500, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0);

    const vcPrintPlan preview = vcPlanPrintPage(850, 1100, true);
    EXPECT_EQ(preview.pictureWidth, 850);
    EXPECT_EQ(preview.pictureHeight, 1100);
    EXPECT_EQ(preview.divisor, 1);
    // A page without width gives an empty picture, even though its height is usable.
    const vcPrintPlan none = vcPlanPrintPage(0, 1100, false);
    EXPECT_EQ(none.pictureWidth, 0);
}

}  // namespace
