#pragma once

// The locale that dates and numbers are written in beside the program's texts:
// the user's own when it is of the program's language (German, or English),
// else that language's main locale, so that a German window never shows an
// English date nor an English one a German date. The C locale counts as
// English.

#include <QLocale>

namespace platform {

inline QLocale TextLocale(bool german, const QLocale& system) {
    if (german) {
        return system.language() == QLocale::German ? system
                                                    : QLocale(QLocale::German, QLocale::Germany);
    }
    if (system.language() == QLocale::English || system.language() == QLocale::C) {
        return system;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

inline QLocale TextLocale(bool german) {
    return TextLocale(german, QLocale::system());
}

}  // namespace platform
