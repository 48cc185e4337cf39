/*
 * Stores the text language, then signals it; setting the same value again emits nothing.
 */
#include "state/WindowState.h"

namespace state {

WindowState::WindowState(QObject* parent) : QObject(parent) {}

void WindowState::setGermanTexts(int germanTexts) {
    if (germanTexts != germanTexts_) {
        germanTexts_ = germanTexts;
        emit languageChanged(germanTexts_);
    }
}

}  // namespace state
