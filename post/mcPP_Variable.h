// The elements a post-processor's template line is made of: literal text, single characters and
// uses of the post-processor's named variables.
#pragma once
#include <string>
#include <string_view>

class mcPP_MasterVariable;

class mcPP_Variable {
public:
    virtual ~mcPP_Variable() = default;
    // The text to print for one line of the element, and whether its value changed since it was
    // last printed.
    virtual std::string_view GetText(bool& changed, int line) = 0;
    virtual bool IsAlwaysOutput() const { return true; }
    virtual bool ContainsText(std::string_view) const { return false; }
    virtual int GetLineCount() const { return 1; }
    virtual bool IsMultiLine() const { return false; }
    virtual bool IsLiteral() const { return false; }
    // A free text (a name, notes) rather than a number or a fixed part of the line: what a line
    // too long for a controller may be cut in.
    virtual bool IsFreeText() const { return false; }

    bool m_error = false;
};

// One character by its code, 1 to 255.
class mcPP_CharVariable : public mcPP_Variable {
public:
    explicit mcPP_CharVariable(int code) : m_char(static_cast<char>(code)) {}
    std::string_view GetText(bool& changed, int) override
    {
        changed = true;
        return {&m_char, 1};
    }

private:
    char m_char;
};

// Literal text.
class mcPP_ConstantVariable : public mcPP_Variable {
public:
    explicit mcPP_ConstantVariable(std::string_view text) : m_text(text) {}
    std::string_view GetText(bool& changed, int) override
    {
        changed = true;
        return m_text;
    }
    // Case-sensitive: the literal holds the text as it stands.
    bool ContainsText(std::string_view text) const override
    {
        return m_text.find(text) != std::string::npos;
    }
    bool IsLiteral() const override { return true; }
    const std::string& GetLiteral() const { return m_text; }

private:
    std::string m_text;
};

// A use of one of the post-processor's variables inside a template line.
class mcPP_InstanceVariable : public mcPP_Variable {
public:
    explicit mcPP_InstanceVariable(mcPP_MasterVariable* master);
    std::string_view GetText(bool& changed, int line) override;
    bool IsAlwaysOutput() const override;
    int GetLineCount() const override;
    bool IsMultiLine() const override;
    bool IsFreeText() const override;
    mcPP_MasterVariable* GetMaster() const { return m_master; }

private:
    mcPP_MasterVariable* m_master;
};
