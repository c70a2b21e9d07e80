// One template line of a post-processor section: its elements in order. A line that holds a
// multi-line variable prints once for each of the variable's lines.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "post/mcPP_Variable.h"

class mcPP_Line {
public:
    // Takes ownership.
    void AddElement(mcPP_Variable* element);
    void AddElement(std::unique_ptr<mcPP_Variable> element);
    size_t GetElementCount() const { return m_elements.size(); }
    mcPP_Variable* GetElement(size_t index) const { return m_elements[index].get(); }

    // The largest line count of the elements, at least 1.
    int GetLineCount();
    // The text after "<!>" when the line starts with a literal that begins with it; else false.
    bool GetAbortText(std::string& text) const;

    // Appends what the line prints for one line index; answers the number of bytes appended.
    size_t Append(std::string& out, bool force, int line);
    // The same, with the line held to most bytes as the file gets them (widths: the bytes each
    // 8-bit character becomes in the file's encoding, none: one each), its closing line feed not
    // counted, by cutting its free texts (names, notes), the longest first, at whole characters:
    // a controller refuses a longer line. A line whose other parts alone are longer keeps them.
    size_t AppendWithin(std::string& out, bool force, int line, size_t most, const uint8_t* widths = nullptr);
    // Writes it to a file as it stands; answers the number of bytes written.
    size_t Write(FILE* file, bool force, int line);
    // Renders it into buffer (terminated, stopping when full); answers the characters placed.
    size_t Render(char* buffer, size_t size, bool force, int line);

private:
    std::vector<std::unique_ptr<mcPP_Variable>> m_elements;
    int m_lineCount = -1;
};

class mcPP_Paragraph {
public:
    explicit mcPP_Paragraph(std::string_view name) : m_name(name) {}
    void AddLine(std::unique_ptr<mcPP_Line> line) { m_lines.push_back(std::move(line)); }
    const std::string& GetName() const { return m_name; }
    size_t GetLineCount() const { return m_lines.size(); }
    mcPP_Line* GetLine(size_t index) const { return m_lines[index].get(); }

private:
    std::string m_name;
    std::vector<std::unique_ptr<mcPP_Line>> m_lines;
};
