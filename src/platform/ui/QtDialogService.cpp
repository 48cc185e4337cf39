#include "platform/ui/QtDialogService.h"

#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/ui/DialogFrame.h"
#include "platform/ui/QtText.h"

namespace platform {

namespace {

QMessageBox::Icon QtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return QMessageBox::Ok;
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
        case MessageButtons::AbortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        case MessageButtons::YesAllNoCancel:
            return QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// The standard buttons of a set in the order MessageButtons names them.
QList<QMessageBox::StandardButton> ButtonsInOrder(MessageButtons buttons) {
    QList<QMessageBox::StandardButton> order;
    const QMessageBox::StandardButtons set = QtButtons(buttons);
    for (QMessageBox::StandardButton button :
         {QMessageBox::Ok, QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore,
          QMessageBox::Yes, QMessageBox::YesToAll, QMessageBox::No, QMessageBox::Cancel}) {
        if (set.testFlag(button)) {
            order << button;
        }
    }
    return order;
}

MessageAnswer AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return MessageAnswer::Ok;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        case QMessageBox::Retry:
            return MessageAnswer::Retry;
        case QMessageBox::Abort:
            return MessageAnswer::Abort;
        case QMessageBox::Ignore:
            return MessageAnswer::Ignore;
        case QMessageBox::YesToAll:
            return MessageAnswer::YesToAll;
        default:
            return MessageAnswer::Cancel;
    }
}

// "*.ICO" -> "*.[iI][cC][oO]": the dialog's own matching follows the file
// system's case rules, which on this system tell "ICO" from "ico".
// A pattern in lower and in upper case, so that "*.ICO" also finds a.ico on a
// case-sensitive file system. (Bracket classes such as "*.[iI][cC][oO]" would
// match as well, but the dialog writes a filter's first pattern into the name
// field when the user switches filters.)
QStringList BothCases(const QString& pattern) {
    QStringList both{pattern.toLower()};
    if (pattern.toUpper() != both.front()) {
        both << pattern.toUpper();
    }
    return both;
}

// The extension of a filter's first pattern ("*.BMP" gives "bmp"), or empty.
QString ExtensionOfFilter(const QString& nameFilter) {
    QStringList patterns = nameFilter.section(QLatin1Char('('), -1)
                               .section(QLatin1Char(')'), 0, 0)
                               .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (patterns.isEmpty() || !patterns.front().startsWith(QStringLiteral("*."))) {
        return {};
    }
    QString extension = patterns.front().mid(2);
    return extension.contains(QLatin1Char('*')) ? QString() : extension;
}

// The window a dialog belongs to: the one the request names, else the
// active window.
QWidget* DialogOwner(QWidget* owner = nullptr) {
    return owner != nullptr ? owner : QApplication::activeWindow();
}

}  // namespace

QString QtNameFilter(const FileFilter& filter) {
    QStringList patterns;
    for (const QString& pattern :
         ToQString(filter.patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        patterns << BothCases(pattern.trimmed());
    }
    return ToQString(filter.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

MessageAnswer QtDialogService::MessageBox(const MessageBoxRequest& request) {
    QMessageBox box(QtIcon(request.icon), ToQString(request.caption), ToQString(request.text),
                    QtButtons(request.buttons), DialogOwner(request.owner));
    const QList<QMessageBox::StandardButton> buttons = ButtonsInOrder(request.buttons);
    for (qsizetype i = 0; i < buttons.size() && static_cast<size_t>(i) < request.buttonTexts.size();
         ++i) {
        box.button(buttons[i])->setText(ToQString(request.buttonTexts[static_cast<size_t>(i)]));
    }
    KeepTitleWhole(&box);
    return AnswerOf(box.exec());
}

namespace {

// A Save dialog that does not take a name that is no regular file: nothing
// would replace it, so the user is told and chooses again, with no question
// about replacing it.
class SaveFileDialog : public QFileDialog {
public:
    SaveFileDialog(QWidget* owner, const QString& title, QString notRegularFileText)
        : QFileDialog(owner, title), notRegularFileText_(std::move(notRegularFileText)) {}

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty() && IsNoRegularFile(chosen.constFirst())) {
            QMessageBox box(QMessageBox::Warning, windowTitle(),
                            notRegularFileText_.arg(chosen.constFirst()), QMessageBox::Ok, this);
            KeepTitleWhole(&box);
            box.exec();
            return;
        }
        QFileDialog::accept();
    }

private:
    static bool IsNoRegularFile(const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode) &&
               !S_ISDIR(info.st_mode);
    }

    QString notRegularFileText_;
};

}  // namespace

SaveDialogResult QtDialogService::SaveFile(const SaveDialogRequest& request) {
    SaveFileDialog dialog(DialogOwner(), ToQString(request.title),
                          ToQString(request.notRegularFileText));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The filters show their descriptions only; the patterns behind them take
    // both cases.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const FileFilter& filter : request.filters) {
        filters << QtNameFilter(filter);
    }
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    }
    dialog.setDefaultSuffix(ToQString(request.defaultExtension));
    // A name typed without an extension takes the extension of the filter the
    // user chose, as the system's Save dialog does.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, &request, filters](const QString& filter) {
            // With the details hidden the dialog names the
            // filter without its patterns.
            qsizetype chosen = -1;
            for (qsizetype i = 0; i < filters.size() && chosen < 0; ++i) {
                if (filters[i] == filter || filters[i].startsWith(filter + QStringLiteral(" ("))) {
                    chosen = i;
                }
            }
            QString extension = chosen >= 0 && !request.filters[chosen].extension.empty()
                                    ? ToQString(request.filters[chosen].extension)
                                    : ExtensionOfFilter(filter);
            if (!extension.isEmpty()) {
                dialog.setDefaultSuffix(extension);
            }
        });
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    if (!request.initialFolder.empty()) {
        dialog.setDirectory(ToQString(request.initialFolder));
    }
    dialog.selectFile(ToQString(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return {ToUtf8(dialog.selectedFiles().constFirst()),
            static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

std::string QtDialogService::BrowseForFolder(const FolderDialogRequest& request) {
    QString folder = QFileDialog::getExistingDirectory(
        DialogOwner(request.owner), ToQString(request.title), ToQString(request.initialFolder),
        QFileDialog::ShowDirsOnly);
    return ToUtf8(folder);
}

std::optional<ColorRef> QtDialogService::ChooseColor(ColorRef initial) {
    QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                 static_cast<int>((initial >> 16) & 0xFF));
    QColor chosen = QColorDialog::getColor(start, DialogOwner());
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return static_cast<ColorRef>(chosen.red()) | static_cast<ColorRef>(chosen.green()) << 8 |
           static_cast<ColorRef>(chosen.blue()) << 16;
}

}  // namespace platform
