// Pixmarrow: shows the icons of Windows files and saves them.

#include <QApplication>
#include <QIcon>
#include <exception>
#include <string>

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

    // Before the window: a SIGTERM while it is being built closes it as soon
    // as it exists.
    app::CloseOnSignal closeOnSignal;
    try {
        TForm1 form;
        closeOnSignal.setWindow(&form);
        if (form.WindowClosed) {
            return 0;
        }
        form.show();
        // pixmarrow PATH: a folder is listed, a file's icons are shown. The
        // argument's bytes are the path as this system spells it, UTF-8 or not
        // (QApplication has taken its own options out of argv).
        if (argc > 1 && argv[1] != nullptr) {
            form.OpenPathArgument(std::string(argv[1]));
        }
        // A close during the start-up ran before the main loop: a quit asked
        // for then reaches no loop, so the loop is not started at all.
        if (form.WindowClosed) {
            return 0;
        }
        return QApplication::exec();
    } catch (const std::exception& error) {
        platform::ShowMessageBox(error.what(), "Pixmarrow", platform::MessageIcon::Error);
        return 1;
    }
}
