#pragma once

// TForm11, the "Scanning . . ." popup shown while a folder is listed and while
// icons are extracted: a borderless window on top of the main window with a
// raised panel, a label and a picture. A click on it sets the flag its opener
// gave and closes it; the work itself always runs to its end.

#include <QWidget>

class QFrame;
class QLabel;

class TForm11 final : public QWidget {
    Q_OBJECT

public:
    // cancelRequest: the flag a click sets, its opener's own.
    TForm11(QWidget* owner, int* cancelRequest);

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;  // "Scanning . . ."
    QLabel* Label2 = nullptr;  // progress of a long read: "120 / 1840", else empty
    QLabel* Image1 = nullptr;  // 44 x 34

    // Sets the cancel request and closes (hides).
    void Panel1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int* cancelRequest_;
};

// The one popup of the program; null until first shown.
extern TForm11* Form11;

namespace filelist {

// The popup protocol: destroys the previous popup, makes a new one centred on
// owner, shows it and, with paintNow, lets pending events run once, so that it
// is painted before work that keeps the thread busy. Work done off the thread
// leaves the painting to the event loop.
void ShowWaitPopup(QWidget* owner, int* cancelRequest, bool paintNow = true);

// Shows how far a long read has come (done of total) in the open popup and
// lets it paint; nothing when no popup is open.
void ShowWaitProgress(int done, int total);

// Closes (hides) the popup; it lives until the next use or until its owner
// goes.
void CloseWaitPopup();

}  // namespace filelist
