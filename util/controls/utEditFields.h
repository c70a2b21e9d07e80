// Numbers in the edit fields of the forms: read leniently (an unreadable field reads as 0), written
// with the job's decimals, always in the C locale.
#pragma once

class wxTextCtrl;

// The number in the field; trimmed (when given) tells whether trailing white space was cut.
double utGetEditDouble(wxTextCtrl* control, bool* trimmed = nullptr);
int utGetEditInt(wxTextCtrl* control);
void utSetEditInt(wxTextCtrl* control, int value);
// Trims the text at both ends; with moveCaret the caret goes to the end and is scrolled into view.
void utTrimEditText(wxTextCtrl* control, bool moveCaret);
// A negative decimals count means the default of the units: 3 in millimetres, 4 in inches. The
// caret goes to the end when the field has the keyboard focus.
void utSetEditDouble(wxTextCtrl* control, double value, bool metric, int decimals);
// As utSetEditDouble, with a blank and the job's unit label after the number when units is true;
// the caret stays.
void utSetEditDoubleWithUnits(wxTextCtrl* control, double value, bool metric, int decimals, bool units);
