// The two kinds of text that cross between the program and the system, told apart by
// type. Every text path names one of them.
#pragma once
#include <string>

namespace rt {

// The program's own texts: its stored captions and messages, and what the user types
// into its edit boxes as the program reads it back. GBK bytes (code page 936) whatever
// the system's language; the runtime converts them to and from UTF-16 with code page
// 936 at the window's edge (gbk_text.h) and nowhere else.
using ProgramText = std::string;

// Text the system holds and the program only passes on, such as another window's
// title: UTF-16 exactly as the system gave it, never through any code page, so every
// character of every language survives (surrogate pairs included).
struct SystemText {
  std::wstring utf16;
};

}  // namespace rt
