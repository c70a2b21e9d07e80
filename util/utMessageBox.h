// Every question, warning and error the program shows goes through these functions: one caption
// (the application title), one owner (the main window unless another is named), the splash
// window closed first so that no box hides behind it.
#pragma once
#include <string>
#include <vector>

#include "util/utWindowHandle.h"

// Message-box style word: buttons in the low four bits, icon in 0x10..0x80, default button.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_USERICON = 0x80;  // a caller-supplied icon; none is supplied, so no icon
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;

// Button ids a box answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// caption null: the application title.
int utMessageBox(const std::wstring& text, unsigned style, const wchar_t* caption = nullptr);
// owner null (or gone): the main window.
int utMessageBoxOwned(utWindowHandle* owner, const std::wstring& text, unsigned style,
                      const wchar_t* caption = nullptr);
// The text of a string id from the language bundle, "UNKNOWN STRING REQUESTED" when missing.
int utMessageBoxId(unsigned id, unsigned style);
int utMessageBoxIdOwned(utWindowHandle* owner, unsigned id, unsigned style);

// Windows belong to the user-interface thread, so a box asked for while a worker computes (a
// piece of a utThreadPool run) is held instead: while a utHoldMessages lives on a thread, its
// boxes are appended to the list and answer their default button. The owner of the work shows
// the held boxes afterwards, in the order the work would have shown them on one thread.
struct utHeldMessage {
    std::wstring text;
    unsigned style = 0;
    std::wstring caption;
};

class utHoldMessages {
public:
    explicit utHoldMessages(std::vector<utHeldMessage>& into);
    ~utHoldMessages();
    utHoldMessages(const utHoldMessages&) = delete;
    utHoldMessages& operator=(const utHoldMessages&) = delete;

private:
    std::vector<utHeldMessage>* m_previous;
};

// The answer of a box whose user pressed its default button.
int utDefaultAnswer(unsigned style);
void utShowHeldMessages(const std::vector<utHeldMessage>& messages);
