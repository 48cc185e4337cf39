// Pixmarrow: shows the icons of Windows files and saves them.

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/CloseOnSignal.h"
#include "app/MainWindow.h"
#include "app/StartArguments.h"
#include "base/CommandLine.h"
#include "base/Version.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtDialogService.h"
#include "platform/ui/QtText.h"

namespace {

const char* const kUsage =
    "Usage: pixmarrow [OPTION]... [PATH]\n"
    "\n"
    "Finds, shows and saves the icons of Windows programs and libraries, icon\n"
    "files and icon libraries. PATH: a folder is listed; a file's folder is\n"
    "listed with the file selected, and its icons are shown.\n"
    "\n"
    "  --search FOLDER  list FOLDER and search it and every folder below it\n"
    "                   for icons (PATH is then not opened)\n"
    "  -h, --help       show this text\n"
    "  -V, --version    show the version\n"
    "  --               PATH follows, even when it starts with -\n"
    "\n"
    "The options of Qt programs (-platform, -style, ...) are understood as well.\n";

// Options that Qt takes out of the arguments itself, with one or two dashes:
// those that take a value and those that do not.
bool IsQtOptionWithValue(std::string_view name) {
    for (const char* known : {"platform", "platformpluginpath", "platformtheme", "plugin",
                              "qwindowgeometry", "qwindowtitle", "qwindowicon", "display",
                              "geometry", "style", "stylesheet", "session", "name", "title"}) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

bool IsQtFlag(std::string_view name) {
    for (const char* known : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// Answers --help and --version and refuses unknown options before any window
// system is needed: the exit status, or nullopt when the program is to start.
std::optional<int> HandleCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--") {
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "-V" || arg == "--version") {
            std::printf("pixmarrow %s\n", pix::kVersion);
            return 0;
        }
        if (arg.starts_with("--help=") || arg.starts_with("--version=")) {
            std::fprintf(stderr,
                         "pixmarrow: option '%.*s' takes no value\nTry 'pixmarrow --help'.\n",
                         static_cast<int>(arg.find('=')), argv[i]);
            return 2;
        }
        if (auto search = app::ReadSearchOption(argc, argv, i)) {
            if (!search->folder) {
                std::fprintf(stderr,
                             "pixmarrow: option '--search' needs a folder\n"
                             "Try 'pixmarrow --help'.\n");
                return 2;
            }
            i += search->taken - 1;
            continue;
        }
        std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
        std::string_view bare = name.substr(0, name.find('='));
        if (IsQtOptionWithValue(bare)) {
            if (bare == name) {
                ++i;
            }
            continue;
        }
        if (IsQtFlag(name)) {
            continue;
        }
        std::fprintf(stderr, "pixmarrow: unknown option '%s'\nTry 'pixmarrow --help'.\n", argv[i]);
        return 2;
    }
    return std::nullopt;
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Whether a window system can be reached: a display is named, or a Qt
// platform is chosen (offscreen, for instance, needs none). Without one Qt
// would abort, so the program says why it cannot start.
bool WindowSystemNamed(int argc, char** argv) {
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("WAYLAND_SOCKET") ||
        IsSet("QT_QPA_PLATFORM")) {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--") {
            break;
        }
        if (arg == "-platform" || arg == "--platform" || arg.starts_with("-platform=") ||
            arg.starts_with("--platform=")) {
            return true;
        }
    }
    return false;
}

// The application whose event delivery survives memory running out: a handler
// that throws std::bad_alloc fails with a message and the program goes on, so
// that its window stays and its settings are saved at close. (Left to Qt, the
// exception would unwind out of the event loop and end the program.)
class GuardedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    // Whether the message is German; English until the window says.
    std::function<bool()> germanTexts;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc&) {
            const bool german = germanTexts && germanTexts();
            platform::ShowMessageBox(german ? "Nicht genug Arbeitsspeicher: der Vorgang wurde "
                                              "abgebrochen."
                                            : "Not enough memory: the operation was stopped.",
                                     "Pixmarrow", platform::MessageIcon::Error);
            return false;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (auto exitCode = HandleCommandLine(argc, argv)) {
        // --help or --version that did not reach its file fails.
        if (!pix::CloseStandardOutput("pixmarrow") && *exitCode == 0) {
            return 1;
        }
        return *exitCode;
    }
    if (!WindowSystemNamed(argc, argv)) {
        std::fputs(
            "pixmarrow: no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so no window\n"
            "can be shown. pixmarrow-extract lists and saves icons without a display.\n",
            stderr);
        return 1;
    }
    // From here on a close request is noted: the start-up stops at its next
    // step (the application object alone can take a while to make).
    app::CatchCloseSignals();
    GuardedApplication application(argc, argv);
    QApplication::setApplicationVersion(platform::ToQString(pix::kVersion));
    QApplication::setApplicationName(QStringLiteral("Pixmarrow"));
    QApplication::setDesktopFileName(QStringLiteral("pixmarrow"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pixmarrow.png")));

    platform::QtDialogService dialogs;
    platform::SetDialogService(&dialogs);
    platform::RouteMessageBoxesToDialogs();

    // Before the window: a SIGTERM while it is being built stops the building
    // at its next step; one after it closes the window as its close command
    // does.
    app::CloseOnSignal closeOnSignal;
    if (app::CloseRequested()) {
        return 0;
    }
    try {
        // pixmarrow PATH: a folder is listed, a file's icons are shown;
        // --search FOLDER lists the folder and searches it. The arguments'
        // bytes are paths as this system spells them, UTF-8 or not
        // (QApplication has taken its own options out of argv). The window
        // opens them once it shows, in the main loop.
        TForm1 form(app::ReadStartArguments(argc, argv));
        if (form.closed()) {
            return 0;
        }
        application.germanTexts = [&form] { return form.germanTexts() != 0; };
        // The window's language is asked only while the window lives.
        struct ForgetWindow {
            GuardedApplication& application;
            ~ForgetWindow() { application.germanTexts = nullptr; }
        } forgetWindow{application};
        closeOnSignal.setWindow(&form);
        closeOnSignal.closeIfRequested();
        if (form.closed()) {
            return 0;
        }
        form.show();
        // A close during the start-up ran before the main loop: a quit asked
        // for then reaches no loop, so the loop is not started at all.
        closeOnSignal.closeIfRequested();
        if (form.closed()) {
            return 0;
        }
        closeOnSignal.endMainLoopOnClose();
        return QApplication::exec();
    } catch (const std::exception& error) {
        platform::ShowMessageBox(error.what(), "Pixmarrow", platform::MessageIcon::Error);
        return 1;
    }
}
