#include "state/WindowState.h"

namespace state {

WindowState::WindowState(QObject* parent) : QObject(parent) {}

void WindowState::setGermanTexts(int germanTexts) {
    if (germanTexts != germanTexts_) {
        germanTexts_ = germanTexts;
        emit languageChanged(germanTexts_);
    }
}

void WindowState::setCurrentFolderPath(const std::string& path) {
    if (path != currentFolderPath_) {
        currentFolderPath_ = path;
        emit currentFolderChanged(currentFolderPath_);
    }
}

void WindowState::setSelectedFiles(std::vector<std::string> files) {
    if (files != selectedFiles_) {
        selectedFiles_ = std::move(files);
        emit selectedFilesChanged();
    }
}

}  // namespace state
