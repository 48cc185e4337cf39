#pragma once

// TForm8, the information dialog: the program's name and version, the maker's
// mail and home-page links, the system in words and the physical memory. A
// borderless window on top, dragged by its title strip; closing hides it.

#include <QDialog>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <string>

class QFrame;
class QLabel;

namespace app {

inline constexpr std::string_view kMakerMail = "pixmarrow@example.org";
inline constexpr std::string_view kHomePage = "https://pixmarrow.example.org/";

// The total physical memory in bytes (0 when the system does not say).
uint64_t TotalPhysicalMemory();

// The memory line: the bytes in units of 1024, with the locale's thousands
// separator, in the chosen language. Computed in 64 bits, so memory beyond
// 4 GB is shown as it is.
QString MemoryLine(int germanTexts, uint64_t totalBytes, const QLocale& locale);

// Opens the dialog over owner, centred on it: the system in words, the
// memory line in the chosen language. The hidden dialogs of earlier calls go.
void OpenInfoDialog(QWidget* owner, int germanTexts, const std::string& systemText);

class TForm8 final : public QDialog {
    Q_OBJECT

public:
    explicit TForm8(QWidget* owner);

    QLabel* Image4 = nullptr;   // title strip
    QLabel* Label10 = nullptr;  // "Information"
    QLabel* Image6 = nullptr;   // close picture
    QLabel* Label1 = nullptr;   // "Pixmarrow"
    QLabel* Label2 = nullptr;   // the version
    QLabel* Label6 = nullptr;   // the systems
    QLabel* Image2 = nullptr;   // the program icon
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;  // mail link
    QLabel* Label5 = nullptr;  // home-page link
    QLabel* Label7 = nullptr;  // the system in words
    QLabel* Label8 = nullptr;  // the memory line
    QFrame* Panel5 = nullptr;  // the OK button
    QLabel* Label9 = nullptr;  // "&OK"

    void Image6Click();
    void Image102Click();
    void Label4Click();
    void Label5Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace app
