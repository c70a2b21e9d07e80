/*
 * Checks the helpers that move numbers between text controls and values, with and without units,
 * and how they treat a CCalcEdit that refuses its text. Each test gets a fresh frame with one
 * plain text control in it, sets the text with ChangeValue, calls a helper and compares the value
 * or text that results. The last test adds a CCalcEdit to the same frame, because writing to such
 * a field also has to respect the mark left by a refusal.
 */
#include "util/controls/utEditFields.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <string>

#include "util/controls/CCalcEdit.h"
#include "util/utAppServices.h"

namespace {
class EditFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "fields");
        m_edit = new wxTextCtrl(m_frame, wxID_ANY);
    }
    // Destroying the frame also destroys its child controls, so no test deletes m_edit or a field
    // it adds itself.
    void TearDown() override { m_frame->Destroy(); }
    wxFrame* m_frame = nullptr;
    wxTextCtrl* m_edit = nullptr;
};
}  // namespace

TEST_F(EditFieldTest, ReadsNumbersLeniently)
{
    m_edit->ChangeValue("  12.5   ");
    bool trimmed = false;
    EXPECT_DOUBLE_EQ(utGetEditDouble(m_edit, &trimmed), 12.5);
    EXPECT_TRUE(trimmed);
    m_edit->ChangeValue("-.5");
    EXPECT_DOUBLE_EQ(utGetEditDouble(m_edit), -0.5);
    m_edit->ChangeValue("abc");
    EXPECT_DOUBLE_EQ(utGetEditDouble(m_edit), 0.0);
    m_edit->ChangeValue(" 17 ");
    EXPECT_EQ(utGetEditInt(m_edit), 17);
    // A null control reads as 0, like text that holds no number.
    EXPECT_DOUBLE_EQ(utGetEditDouble(nullptr), 0.0);
}

TEST_F(EditFieldTest, WritesNumbersWithTheUnitsDecimals)
{
    // With -1 the flag picks the decimals: 1.23456 becomes 1.235 (three) with true and 1.2346
    // (four) with false.
    utSetEditDouble(m_edit, 1.23456, true, -1);
    EXPECT_EQ(m_edit->GetValue(), "1.235");
    utSetEditDouble(m_edit, 1.23456, false, -1);
    EXPECT_EQ(m_edit->GetValue(), "1.2346");
    // Three decimals would give 2.000; trailing zeros go, but one stays after the point.
    utSetEditDouble(m_edit, 2.0, true, 3);
    EXPECT_EQ(m_edit->GetValue(), "2.0");
    utSetEditInt(m_edit, -4);
    EXPECT_EQ(m_edit->GetValue(), "-4");

    utSetEditDoubleWithUnits(m_edit, 2.5, true, -1, true);
    // The label comes from the application services, so the expectation holds for whichever units
    // are active.
    EXPECT_EQ(m_edit->GetValue().ToStdWstring(), L"2.5 " + GetAppServices().GetUnitLabel());
    utSetEditDoubleWithUnits(m_edit, 2.5, true, -1, false);
    EXPECT_EQ(m_edit->GetValue(), "2.5");
}

TEST_F(EditFieldTest, TrimsAndMovesTheCaretToTheEnd)
{
    m_edit->ChangeValue("  7.5  ");
    m_edit->SetInsertionPoint(0);
    utTrimEditText(m_edit, true);
    EXPECT_EQ(m_edit->GetValue(), "7.5");
    EXPECT_EQ(m_edit->GetInsertionPoint(), 3);
}

TEST_F(EditFieldTest, ANumberFieldKeepsARefusedTextAFormWritesBackAndLosesAStaleMark)
{
    auto* field = new CCalcEdit(m_frame, wxID_ANY);
    field->SetNumberRange(utNumberRange::Size(L"Width", true));
    // What a form read from the refused text comes back: the text stays as typed, marked.
    const struct {
        const char* typed;
        double written;
        const char* shown;
    } cases[] = {
        {"abc", 0.0, "abc"}, {"12abc", 12.0, "12abc"}, {"abc", 5.0, "5.0"}, {"", 0.0, "0.0"}, {"-", 0.0, "0.0"}};
    // "abc" stays when 0 is written, as 0 is what it reads as, but gives way to 5. Empty text and
    // "-" are replaced even by 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field->ChangeValue(c.typed);
        field->ShowRefusal(field->ReadNumber().reason);
        utSetEditDouble(field, c.written, true, -1);
        EXPECT_EQ(field->GetValue(), c.shown);
        // Compared with a fresh reading of the text now shown, so a kept text must be marked and
        // an accepted number must not.
        EXPECT_EQ(field->IsShowingRefusal(), !field->ReadNumber().IsTaken());
    }
    // A number written over an empty field that was marked takes the mark away ("0.0" is taken
    // where 0 is).
    field->SetNumberRange(utNumberRange::Angle(L"Angle"));
    field->ChangeValue("");
    field->ShowRefusal(field->ReadNumber().reason);
    ASSERT_TRUE(field->IsShowingRefusal());
    utSetEditDouble(field, 0.0, true, -1);
    EXPECT_EQ(field->GetValue(), "0.0");
    EXPECT_FALSE(field->IsShowingRefusal());
}
