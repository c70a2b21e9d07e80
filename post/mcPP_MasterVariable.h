// The named variables a post-processor owns: numbers that print by their format
// "[KEY|FLAG|PREFIX|NUMBER|SCALE]" and texts that may print over several lines.
#pragma once
#include <locale.h>
#include <string>
#include <string_view>
#include <vector>

#include "post/mcPP_Variable.h"

class mcPP_VariableTable;

class mcPP_MasterVariable : public mcPP_Variable {
public:
    // Registers itself in table unless a variable of that name is there already.
    mcPP_MasterVariable(mcPP_VariableTable& table, std::string_view name, std::string_view key);
    bool IsAlwaysOutput() const override { return m_alwaysOutput; }
    virtual void MarkChanged() { m_changed = true; }
    // Null on success, else the error text; a failure changes nothing.
    virtual const char* ParseFormat(std::string_view format);

    const std::string& GetName() const { return m_name; }
    const std::string& GetKey() const { return m_key; }
    bool IsFormatAllowed() const { return m_formatAllowed; }
    bool IsChanged() const { return m_changed; }

protected:
    std::string m_name;
    std::string m_key;
    bool m_formatAllowed = false;
    bool m_changed = false;
    bool m_alwaysOutput = true;
};

class mcPP_MasterNumericVariable : public mcPP_MasterVariable {
public:
    static constexpr double kUnsetValue = 987654321.0;
    static constexpr size_t kTextSize = 120;

    // The key comes from the default format, which must parse.
    mcPP_MasterNumericVariable(mcPP_VariableTable& table, std::string_view name,
                               std::string_view format);

    const char* ParseFormat(std::string_view format) override;
    void MarkChanged() override;
    std::string_view GetText(bool& changed, int line) override;

    // A value that differs from the old one sets the changed flag; an unprinted change stays.
    void SetValue(double value);
    double GetValue() const { return m_value; }
    double GetValue(bool& changed) const
    {
        changed = m_changed;
        return m_value;
    }
    // Formats when changed, without clearing the flag.
    const std::string& GetFormattedText(bool& changed);
    // The value a reader of the printed number gets back for value (the number as printed,
    // divided by the scale), and the step between two printed numbers in the value's units.
    double Printed(double value) const;
    double Resolution() const;
    void SetPrefix(std::string_view prefix)
    {
        m_prefix = prefix;
        m_textStale = !m_text.empty();
        m_textShowsValue = false;
    }
    const std::string& GetPrefix() const { return m_prefix; }
    double GetScale() const { return m_scale; }
    void SetScale(double scale)
    {
        m_scale = scale;
        m_textStale = !m_text.empty();
        m_textShowsValue = false;
    }

private:
    void Format();
    // The number of x as the format prints it (no prefix; a decimal point, never a comma).
    std::string_view PrintNumber(double x, char (&number)[kTextSize]) const;

    double m_value = kUnsetValue;
    std::string m_text;
    // The text no longer shows the value after a new prefix, scale or format.
    bool m_textStale = false;
    // The text was made from the value as it is now (a changed value is printed after the
    // writer compared it with the last position: it is formatted once, not twice).
    bool m_textShowsValue = false;
    std::string m_prefix;
    std::string m_numberFormat;  // a printf conversion ending in "f"
    // The precision when the conversion has no flags and a width of at most 1 (it never pads),
    // so the number is printed without printf; -1 otherwise.
    int m_plainPrecision = -1;
    int m_precision = 6;  // the digits after the point
    bool m_decimalComma = false;
    double m_scale = 1.0;
};

class mcPP_MasterStringVariable : public mcPP_MasterVariable {
public:
    mcPP_MasterStringVariable(mcPP_VariableTable& table, std::string_view name, std::string_view key,
                              bool multiLine);

    std::string_view GetText(bool& changed, int line) override;
    int GetLineCount() const override { return static_cast<int>(m_lines.size()); }
    bool IsMultiLine() const override { return m_multiLine; }

    void SetText(std::string_view text);
    void SetTextWide(std::wstring_view text);
    // Pairs of characters: the first of each is replaced by the second. An odd length is refused;
    // an empty text removes the translation.
    bool SetSubstitution(std::string_view pairs);
    const std::string& GetWholeText() const { return m_text; }
    const std::vector<std::string>& GetLines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
    std::string m_text;
    bool m_hasText = false;
    bool m_multiLine;
    std::string m_translation;
};

// The C locale, for printing numbers into machine output whatever the user's locale.
locale_t mcCLocale();
