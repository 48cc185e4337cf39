#pragma once

// The options dialog TForm6 with its list of user-defined file types, and the
// entry dialog TForm7 that adds one extension. The list is the working copy:
// nothing is stored until OK, which hands the items in their order to the
// confirm callback (the main window stores them and lists the folder again).

#include <QDialog>
#include <functional>
#include <vector>

#include "settings/SettingsStore.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace settings {

class TForm6;

// The entry dialog: one extension of at most three characters, a leading dot
// dropped.
class TForm7 final : public QDialog {
    Q_OBJECT

public:
    TForm7(TForm6* options, int germanTexts);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button2 = nullptr;  // "&OK"
    QPushButton* Button1 = nullptr;  // "&Abbrechen"

    void Button2Click();
    void Button1Click();

private:
    TForm6* options_;
};

class TForm6 final : public QDialog {
    Q_OBJECT

public:
    using ConfirmHandler = std::function<void(const std::vector<FileTypeItem>&)>;

    TForm6(QWidget* owner, int germanTexts, ConfirmHandler onConfirm);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;      // "Exploreransicht"
    QLabel* Label4 = nullptr;          // "Benutzerdefiniert"
    QLabel* Label1 = nullptr;          // the hint
    QTreeWidget* ListView1 = nullptr;  // one column, "Dateitypen "
    QPushButton* Button3 = nullptr;    // "Hinzu&fügen"
    QPushButton* Button4 = nullptr;    // "&Entfernen"
    QPushButton* Button1 = nullptr;    // "&OK"
    QPushButton* Button2 = nullptr;    // "&Abbrechen"

    // Appends an item at the end of the list: caption as given, ticked or not.
    void AddItem(const std::string& caption, bool checked);
    // The items in list order: caption and tick.
    std::vector<FileTypeItem> Items() const;

    void Button3Click();
    void Button4Click();
    void Button1Click();
    void Button2Click();

private:
    int germanTexts_;
    ConfirmHandler onConfirm_;
};

}  // namespace settings
