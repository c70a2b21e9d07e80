// The thirteen standard PostScript base fonts that the PostScript import needs to turn text into
// outlines. Ghostscript supplies them (Debian's fonts-urw-base35); a font counts as present when
// Ghostscript resolves its PostScript name to a font of that name, asked in one run of a small
// program of ours (a name it lacks is silently replaced by its default font, which answers its own
// name). Start-up asks for the missing percentage; above 50 percent it shows one message naming
// the missing fonts and goes on.
#pragma once
#include <string>
#include <vector>

struct PScriptBaseFont {
    const char* fileName;
    const char* postScriptName;
    const char* familyName;
};
inline constexpr int PScriptBaseFontCount = 13;
extern const PScriptBaseFont PScriptBaseFonts[PScriptBaseFontCount];

// Settings: "PostScriptFontDelay" (seconds, default 15) bounds the wait for Ghostscript's answer;
// 0 asks nothing and counts nothing missing.
inline constexpr const wchar_t* PScriptFontDelayEntry = L"PostScriptFontDelay";
inline constexpr int PScriptFontDelayDefault = 15;

// The PostScript names of the base fonts Ghostscript lacks, in the table's order. All of them when
// Ghostscript cannot be run (reason says why); none when the delay is 0 or Ghostscript does not
// answer within it. The answer is kept for the rest of the run (PreparePostScriptFonts uses it).
std::vector<std::string> FindMissingPostScriptFonts(std::string* reason = nullptr);
// The missing fonts as a percentage of the table (6 of 13 is 46.2).
double GetMissingPostScriptFontPercent();
// Shows one message naming the missing fonts, when any; true when none is missing.
bool PreparePostScriptFonts();
// Forgets the kept answer, so the next question asks Ghostscript again.
void ResetPostScriptFontCheck();
// The message PreparePostScriptFonts shows for these names and reason.
std::wstring MissingPostScriptFontsText(const std::vector<std::string>& missing, const std::string& reason);
