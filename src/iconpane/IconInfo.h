#pragma once

// TForm10, the icon properties dialog: where an icon of the pane comes from
// and what it is, with its 32 x 32 picture.

#include <QDialog>

#include "icons/FoundIcon.h"
#include "platform/gfx/Gfx.h"

class QLabel;
class QPushButton;
class QTabWidget;

class TForm10 final : public QDialog {
    Q_OBJECT

public:
    explicit TForm10(QWidget* owner);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;  // "Allgemein"
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;  // folder
    QLabel* Label2 = nullptr;  // file name
    QLabel* Label3 = nullptr;  // width
    QLabel* Label4 = nullptr;  // height
    QLabel* Label5 = nullptr;  // number inside the source
    QLabel* Label6 = nullptr;  // colours
    QLabel* Label7 = nullptr;  // the groups the image belongs to
    QLabel* Label8 = nullptr;  // a cursor's hot spot
    QLabel* Label9 = nullptr;  // the file the image was read from, when another
    QPushButton* Button1 = nullptr;

    // Fills the captions and labels for the row's record and shows picture
    // (the row's 32 x 32 image; none when null) at the top left. A cursor's
    // hot spot is the record's; the groups are read from the row's file.
    void ShowIcon(const icons::TFoundFile& file, const gfx::Icon* picture, int germanTexts);

    void Button1Click();
};
