#pragma once

// TForm9, the rename dialog: the old name, and a field for the new name
// without its extension. OK hands the typed name to the rename; the dialog
// closes unless the rename refuses the name.

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fileops {

class TForm9 final : public QDialog {
    Q_OBJECT

public:
    // onOk gets the typed name and returns false to keep the dialog open.
    TForm9(QWidget* owner, int germanTexts, std::function<bool(const std::string&)> onOk);

    QLabel* Label1 = nullptr;  // "Alter Dateiname"
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;  // the prompt
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button1 = nullptr;  // "&OK"
    QPushButton* Button2 = nullptr;  // "&Abbrechen"

    void Button1Click();
    void Button2Click();

private:
    std::function<bool(const std::string&)> onOk_;
};

}  // namespace fileops
