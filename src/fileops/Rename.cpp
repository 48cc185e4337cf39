/*
 * Builds the rename dialog's widgets, connects its two buttons and reports the outcome through the
 * dialog's result code. Edit1 is left empty here, so the old name has to be put into it from
 * outside. The typed name goes to the callback while the dialog is still open, so after a refusal
 * the text is still there to correct.
 */
#include "fileops/Rename.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/DialogFrame.h"
#include "platform/ui/QtText.h"
#include "settings/Localisation.h"

namespace fileops {

namespace {

QString Text(int germanTexts, std::string_view german, std::string_view english) {
    return platform::ToQString(settings::PickText(germanTexts, german, english));
}

}  // namespace

TForm9::TForm9(QWidget* owner, int germanTexts, std::function<bool(const std::string&)> onOk)
    : QDialog(owner, platform::kFixedDialogFlags), onOk_(std::move(onOk)) {
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(Text(germanTexts, "Datei umbenennen", "Rename"));
    Label1 = new QLabel(Text(germanTexts, "Alter Dateiname", "Old filename"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2 = new QLabel(Text(germanTexts, "Geben Sie den neuen Dateinamen ohne \nDateiendung ein",
                             "Enter new filename without extension"),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter in a text field presses this button.
    Button1->setDefault(true);
    Button2 = new QPushButton(Text(germanTexts, "&Abbrechen", "Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addWidget(Label2);
    layout->addWidget(Edit2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Edit2->setFocus();
    platform::FixDialogSize(this);
    // Taking half the dialog's size off the owner's centre puts a 300 by 160 dialog's corner 150
    // left of and 80 above that centre. Without an owner no position is set.
    if (owner != nullptr) {
        const QRect frame = owner->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
}

void TForm9::Button1Click() {
    // A missing callback counts as consent and has to be tested first, since calling an empty
    // std::function throws.
    if (!onOk_ || onOk_(platform::ToUtf8(Edit2->text()))) {
        accept();
    }
}

void TForm9::Button2Click() {
    reject();
}

}  // namespace fileops
