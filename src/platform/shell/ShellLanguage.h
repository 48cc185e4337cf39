#pragma once

// The language of the shell's own texts: the names it gives its objects (the
// root "/"), type names, and the reasons of failed operations. A window sets
// it to its own language, so that what the shell shows in it reads in the same
// language; without a window it is English. Plain C++.

#include <string_view>

namespace platform {

// True when the shell speaks German.
bool ShellGermanTexts();

// Makes the shell speak German (or English); returns the choice it replaces,
// so that the one who set it can give it back.
bool SetShellGermanTexts(bool german);

// The German or the English text, by the shell's language.
inline std::string_view ShellText(std::string_view german, std::string_view english) {
    return ShellGermanTexts() ? german : english;
}

}  // namespace platform
