// A run of characters inside a text line: either blank (only spaces) or holding no space at all.
#pragma once
#include <memory>
#include <vector>

#include "platform/CObject.h"
#include "text/txtChar.h"

class txtWord : public CObject {
    DECLARE_SERIAL(txtWord)
public:
    txtWord();
    ~txtWord() override;
    txtWord(const txtWord&) = delete;
    txtWord& operator=(const txtWord&) = delete;

    // Version 1: the character count and the characters.
    void Serialize(CArchive& ar) override;

    // Takes the character; refuses (and deletes) one without a glyph group, a space offered to a word
    // of letters and a letter offered to a blank word.
    bool AddChar(txtChar* ch);
    bool IsBlank() const;
    bool IsEmpty() const { return m_chars.empty(); }
    double GetTotalAdvance() const;
    int GetCharCount() const { return static_cast<int>(m_chars.size()); }
    txtChar* GetChar(int index) const { return m_chars[static_cast<size_t>(index)].get(); }
    txtChar* GetFirstChar() const { return m_chars.empty() ? nullptr : m_chars.front().get(); }
    txtChar* GetLastChar() const { return m_chars.empty() ? nullptr : m_chars.back().get(); }
    const std::vector<std::unique_ptr<txtChar>>& GetChars() const { return m_chars; }

private:
    std::vector<std::unique_ptr<txtChar>> m_chars;
};
