#pragma once

// What several parts of the main window need to know at once and that none of
// them owns: the language of the texts. The window sets it once the language
// file is read; the parts read it here and hear of a change through the
// signal, instead of reaching into each other. What one part owns (the listed
// folder is the file list's and the tree's, the selected files the file
// list's) is asked of that part or handed on as an argument.

#include <QObject>

namespace state {

class WindowState final : public QObject {
    Q_OBJECT

public:
    explicit WindowState(QObject* parent = nullptr);

    // 1 for German texts, 0 for English (the language file's choice).
    int germanTexts() const { return germanTexts_; }
    void setGermanTexts(int germanTexts);

signals:
    void languageChanged(int germanTexts);

private:
    int germanTexts_ = 1;
};

}  // namespace state
