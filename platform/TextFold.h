// Text as a person reads it, for telling whether two names are one: the case of every letter
// ignored (not only A to Z), and the forms Unicode has for one character made one (an "a" followed
// by a combining diaeresis is "ä"). Through GLib's Unicode tables.
#pragma once
#include <string>
#include <string_view>

// The UTF-8 text normalised, case folded and composed again (NFD, full case folding, NFC); a byte
// that is no UTF-8 is folded as U+FFFD. Two texts a person reads as the same give the same bytes.
std::string FoldedUtf8(std::string_view utf8);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF);
// when they are not, bad receives the offset of the first byte that is not.
bool IsValidUtf8(std::string_view bytes, size_t* bad = nullptr);
