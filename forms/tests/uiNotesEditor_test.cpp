/*
 * Checks what editing a job's notes writes back to the document after OK and after Cancel.
 * ScriptedNotes registers itself as the runner that uiEditJobNotes calls, lets a script change the
 * editor and returns the script's answer. The tests then compare the stored text, the modified
 * flag and the dialog rectangle with what the script did.
 */
#include "forms/uiNotesEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "forms/tests/FormFixtures.h"
#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"

namespace {

// Stands for the dialog: does to the editor what the person does, and answers OK or Cancel.
class ScriptedNotes : public uiNotesRunner {
public:
    explicit ScriptedNotes(std::function<bool(uiNotesEditor&)> script) : m_script(std::move(script))
    {
        uiSetNotesRunner(this);
    }
    // The registration is a plain pointer to this object, so it has to be withdrawn before the
    // object goes.
    ~ScriptedNotes() override { uiSetNotesRunner(nullptr); }
    bool Run(uiNotesEditor& editor) override
    {
        // Copied before the script runs, so it keeps what the document supplied and not what was
        // typed.
        shown = editor;
        return m_script(editor);
    }
    uiNotesEditor shown;

private:
    std::function<bool(uiNotesEditor&)> m_script;
};

using Notes = FormDocTest;

uiNotesEditor::Rect Moved{100, 80, 620, 480};

}  // namespace

TEST_F(Notes, OkWithoutTypingKeepsTheJobUnmodifiedButRemembersThePlace)
{
    doc->SetString(uiNotesEditor::NotesKey, L"Oak, 18 mm");
    doc->SetModifiedFlag(false);
    ScriptedNotes dialog([](uiNotesEditor& e) {
        e.rect = Moved;
        return true;
    });
    EXPECT_TRUE(uiEditJobNotes(*doc));
    EXPECT_EQ(dialog.shown.text, L"Oak, 18 mm");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetNoteDialogRect(), Moved);
}

TEST_F(Notes, CancelAfterTypingKeepsTheOldNotesAndPlace)
{
    doc->GetNoteDialogRect() = {1, 2, 300, 200};
    doc->SetModifiedFlag(false);
    ScriptedNotes dialog([](uiNotesEditor& e) {
        e.text = L"typed";
        e.changed = true;
        e.rect = Moved;
        return false;
    });
    EXPECT_FALSE(uiEditJobNotes(*doc));
    EXPECT_EQ(dialog.shown.rect, (uiNotesEditor::Rect{1, 2, 300, 200}));
    // The fallback coming back shows that no notes were stored.
    EXPECT_EQ(doc->GetString(uiNotesEditor::NotesKey, L"none"), L"none");
    EXPECT_EQ(doc->GetNoteDialogRect(), (uiNotesEditor::Rect{1, 2, 300, 200}));
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(Notes, TypedNotesAreSavedWithTheJobAndComeBack)
{
    ScriptedNotes dialog([](uiNotesEditor& e) {
        // The leading full stop and the line break have to survive saving and loading unchanged.
        e.text = L".Clamp the board at the corners\nbefore cutting.";
        e.changed = true;
        return true;
    });
    ASSERT_TRUE(uiEditJobNotes(*doc));
    EXPECT_TRUE(doc->IsModified());
    utTempFolder folder;
    const std::wstring path = utWidePath(folder.Path() / "notes.tsk");
    ASSERT_TRUE(doc->SaveProjectFile(path));
    // The old document goes before the new one is made, so the notes can come only from the file.
    doc.reset();
    doc = std::make_unique<BramlexCadDoc>();
    ASSERT_TRUE(doc->LoadProjectFile(path));
    EXPECT_EQ(doc->GetString(uiNotesEditor::NotesKey, L""), L".Clamp the board at the corners\nbefore cutting.");
}
