#pragma once

// What several parts of the main window need to know at once: the language of
// the texts, the folder the file list shows and the files selected in it. The
// part that changes a value sets it here; the others read it here and hear of
// the change through the signals, instead of reaching into each other.

#include <QObject>
#include <string>
#include <vector>

namespace state {

class WindowState final : public QObject {
    Q_OBJECT

public:
    explicit WindowState(QObject* parent = nullptr);

    // 1 for German texts, 0 for English (the language file's choice).
    int germanTexts() const { return germanTexts_; }
    void setGermanTexts(int germanTexts);

    // The path of the folder the file list shows; empty before the first
    // listing and for folders without a path.
    const std::string& currentFolderPath() const { return currentFolderPath_; }
    void setCurrentFolderPath(const std::string& path);

    // The paths of the files (not folders) selected in the file list, in row
    // order.
    const std::vector<std::string>& selectedFiles() const { return selectedFiles_; }
    void setSelectedFiles(std::vector<std::string> files);

signals:
    void languageChanged(int germanTexts);
    void currentFolderChanged(const std::string& path);
    void selectedFilesChanged();

private:
    int germanTexts_ = 1;
    std::string currentFolderPath_;
    std::vector<std::string> selectedFiles_;
};

}  // namespace state
