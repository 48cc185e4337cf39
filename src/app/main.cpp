// Pixmarrow: shows the icons of Windows files and saves them.

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <exception>

#include "app/CloseOnSignal.h"
#include "app/MainWindow.h"
#include "platform/ui/QtDialogService.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pixmarrow"));
    QApplication::setDesktopFileName(QStringLiteral("pixmarrow"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pixmarrow.png")));

    platform::QtDialogService dialogs;
    platform::SetDialogService(&dialogs);
    platform::RouteMessageBoxesToDialogs();

    try {
        TForm1 form;
        app::CloseOnSignal closeOnSignal(&form);
        form.show();
        // pixmarrow PATH: a folder is listed, a file's icons are shown.
        const QStringList arguments = QApplication::arguments();
        if (arguments.size() > 1) {
            form.OpenPathArgument(QFile::encodeName(arguments.at(1)).toStdString());
        }
        return QApplication::exec();
    } catch (const std::exception& error) {
        platform::ShowMessageBox(error.what(), "Pixmarrow", platform::MessageIcon::Error);
        return 1;
    }
}
