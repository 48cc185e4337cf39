/*
 * Builds the context menu for file system objects and carries out the chosen command; an action's
 * id and its command number convert by id = idFirst + command - 1. QueryContextMenu has to come
 * first, because it records the id base and the Open With submenu that HandleMenuMsg later fills.
 * InvokeCommand turns the chosen offset back into a command: paste and delete start a
 * FileOperationRun that outlasts the call, the others finish inside RunAtOnce. Code that reads
 * items_[0] relies on a non-empty item list, which GetContextMenuOf ensures for the menus it
 * makes.
 */
#include "platform/shell/ShellContextMenu.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <cerrno>
#include <cstring>

#include "base/ErrorText.h"
#include "platform/paths/Paths.h"
#include "platform/shell/FileCopy.h"
#include "platform/shell/FileOperations.h"
#include "platform/shell/FileProgress.h"
#include "platform/shell/FileTypes.h"
#include "platform/shell/Namespace.h"
#include "platform/shell/ShellClipboard.h"
#include "platform/shell/ShellOpen.h"
#include "platform/shell/Trash.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TextLocale.h"

namespace platform {

namespace {

std::string Pick(bool german, const std::string& de, const std::string& en) {
    return german ? de : en;
}

std::string MimeTypeOf(const std::string& path) {
    // Kept for the life of the program, so that the database object is built once and not at each
    // lookup.
    static QMimeDatabase database;
    return database.mimeTypeForFile(PathToQString(path)).name().toStdString();
}

// Ten letters as in ls -l, then the octal mode: 0100644 gives "-rw-r--r-- (0644)". Types other
// than folder and symbolic link show "-".
std::string PermissionText(mode_t mode) {
    std::string text = S_ISDIR(mode) ? "d" : S_ISLNK(mode) ? "l" : "-";
    const char* letters = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit) {
        // 0400 >> bit walks from the owner's read bit (bit 0) down to 0001, the others' execute
        // bit (bit 8), in step with letters.
        text += (mode & (0400 >> bit)) != 0 ? letters[bit] : '-';
    }
    // Exactly enough for " (7777)" and its terminator: seven characters and the zero. The mask
    // 07777 keeps the number at four digits, with the set-id and sticky bits included.
    char octal[8];
    std::snprintf(octal, sizeof octal, " (%04o)", static_cast<unsigned>(mode & 07777));
    return text + octal;
}

// A free function that takes the language as a value, so that the handlers of a finished run can
// report without a ContextMenu, which may be gone by then.
void ReportError(bool german, const std::string& error) {
    MessageBoxRequest box;
    box.text = error;
    box.caption = Pick(german, "Fehler", "Error");
    box.icon = MessageIcon::Error;
    Dialogs().MessageBox(box);
}

}  // namespace

ContextMenu::ContextMenu(std::vector<ContextItem> items, bool germanTexts)
    : items_(std::move(items)), german_(germanTexts) {}

// Decides which commands apply: paste and new folder need one folder as their target, and Open
// With is left out for it.
bool ContextMenu::SingleFolder() const {
    return items_.size() == 1 && items_[0].isFolder;
}

std::vector<std::string> ContextMenu::Paths() const {
    std::vector<std::string> paths;
    for (const ContextItem& item : items_) {
        paths.push_back(item.path);
    }
    return paths;
}

bool ContextMenu::QueryContextMenu(QMenu* menu, int idFirst, int idLast, unsigned /*flags*/) {
    // The highest command number sets the room needed: with idFirst 100, New Folder gets id 241,
    // so idLast must be at least 241. The test comes before any insertion, so a refused menu stays
    // unchanged.
    if (menu == nullptr || items_.empty() || idFirst + kShellNewFolder - 1 > idLast) {
        return false;
    }
    // Inserting each entry before this same action keeps the entries in the order of the calls
    // below. Null, for an empty menu, makes insertAction append.
    QAction* before = menu->actions().isEmpty() ? nullptr : menu->actions().front();
    auto add = [&](int command, const std::string& text) {
        auto* action = new QAction(ToQString(text), menu);
        // With idFirst 100, delete (18) gets id 117. The owner passes offset 17 to InvokeCommand,
        // which adds 1 and has 18 again.
        action->setData(idFirst + command - 1);
        menu->insertAction(before, action);
        return action;
    };
    auto separator = [&] {
        auto* action = new QAction(menu);
        action->setSeparator(true);
        menu->insertAction(before, action);
    };
    add(kShellOpen, Pick(german_, "Öffnen", "Open"));
    // Remembered for HandleMenuMsg, which numbers the Open With entries later and is not given the
    // base again.
    idFirst_ = idFirst;
    if (!SingleFolder()) {
        // Filled when it opens (HandleMenuMsg).
        openWith_ = new QMenu(ToQString(Pick(german_, "Öffnen mit", "Open With")), menu);
        // The submenu is a child of menu and is destroyed with it; openWith_ only points to it,
        // for the comparison in HandleMenuMsg.
        openWith_->menuAction()->setObjectName(QStringLiteral("OpenWith"));
        menu->insertMenu(before, openWith_);
    }
    separator();
    add(kShellCut, Pick(german_, "Ausschneiden", "Cut"));
    add(kShellCopy, Pick(german_, "Kopieren", "Copy"));
    if (SingleFolder()) {
        // Reflects the clipboard at the time the menu is built. Paste reads it again, since the
        // content can change while the menu is open.
        add(kShellPaste, Pick(german_, "Einfügen", "Paste"))
            ->setEnabled(FilesOnClipboard().has_value());
    }
    separator();
    add(kShellDelete, Pick(german_, "In den Papierkorb verschieben", "Move to Trash"));
    add(kShellLink, Pick(german_, "Verknüpfung erstellen", "Create Link"));
    if (SingleFolder()) {
        add(kShellNewFolder, Pick(german_, "Neuer Ordner", "New Folder"));
    }
    separator();
    add(kShellCopyPath, Pick(german_, "Pfad kopieren", "Copy Path"));
    add(kShellProperties, Pick(german_, "Eigenschaften", "Properties"));
    // Sets the shell's commands apart from the entries that were there before; an empty menu needs
    // no closing separator.
    if (before != nullptr) {
        separator();
    }
    return true;
}

// Fills apps_ once, for both the submenu and RunAtOnce, so that an entry's position means the same
// application in both. The type of the first item decides for the whole selection, so items_ must
// not be empty.
void ContextMenu::LookUpApplications() {
    if (appsLookedUp_) {
        return;
    }
    // A flag of its own, because an empty apps_ is also a valid result and should not cause
    // another lookup.
    appsLookedUp_ = true;
    apps_ = ApplicationsForType(MimeTypeOf(items_[0].path));
    // The ids 2 to 17 leave room for 16 applications. A longer list is cut, since the 17th would
    // get number 18, which is delete.
    if (apps_.size() > static_cast<size_t>(kShellOpenWithLast - kShellOpenWithFirst + 1)) {
        apps_.resize(kShellOpenWithLast - kShellOpenWithFirst + 1);
    }
}

bool ContextMenu::HandleMenuMsg(MenuMessage message, QMenu* popup) {
    // The null test is needed besides the comparison: for a single folder openWith_ is null
    // itself, and a null popup would match it.
    if (message != MenuMessage::InitMenuPopup || popup == nullptr || popup != openWith_) {
        return false;
    }
    // Filled by an earlier opening, so it is not filled twice. The disabled "No application found"
    // entry counts as content too.
    if (!popup->isEmpty()) {
        return true;
    }
    LookUpApplications();
    for (size_t i = 0; i < apps_.size(); ++i) {
        auto* action = popup->addAction(ToQString(apps_[i].name));
        // The same numbering as in QueryContextMenu: with base 100, the first application (i = 0)
        // has command 2 and id 101.
        action->setData(idFirst_ + kShellOpenWithFirst + static_cast<int>(i) - 1);
    }
    if (apps_.empty()) {
        // Disabled and without data, so it cannot be chosen and stands for no command.
        popup
            ->addAction(
                ToQString(Pick(german_, "Keine Anwendung gefunden", "No application found")))
            ->setEnabled(false);
    }
    return true;
}

bool ContextMenu::InvokeCommand(int verb, QWidget* window, QObject* context,
                                std::function<void()> ended) {
    // Has to be set before Paste or Delete is called, as both take the window for their run from
    // here.
    window_ = window;
    const int command = verb + 1;
    if (command == kShellPaste || command == kShellDelete) {
        FileOperationRun* run = command == kShellPaste ? Paste() : Delete();
        // Nothing was started (no files to paste, an empty selection, or the user said No), so no
        // finished signal will come and ended is called here.
        if (run == nullptr) {
            if (ended) {
                ended();
            }
            return false;
        }
        if (ended) {
            // Connected after the error reports that Paste and DeleteToTrash attach. Qt calls
            // slots in the order of connection, so ended follows the report when both live on the
            // same thread. The receiver also bounds the callback: once context is destroyed, ended
            // is no longer called.
            QObject::connect(run, &FileOperationRun::finished, context != nullptr ? context : run,
                             [ended = std::move(ended)] { ended(); });
        }
        return true;
    }
    const bool done = RunAtOnce(command);
    if (ended) {
        ended();
    }
    return done;
}

bool ContextMenu::RunAtOnce(int command) {
    if (command >= kShellOpenWithFirst && command <= kShellOpenWithLast) {
        // The command may arrive without the submenu ever having been opened, so the list is
        // looked up here if need be.
        LookUpApplications();
        size_t index = static_cast<size_t>(command - kShellOpenWithFirst);
        // The index is checked before it is used: with three applications found, command 5 (index
        // 3) is reported as a failure instead of reading past the end. The chosen application gets
        // all paths in one launch.
        if (index >= apps_.size() || !LaunchApplication(apps_[index], Paths())) {
            ReportError(german_, Pick(german_, "Die Anwendung konnte nicht gestartet werden.",
                                      "The application could not be started."));
            return false;
        }
        return true;
    }
    switch (command) {
        case kShellOpen: {
            bool all = true;
            for (const ContextItem& item : items_) {
                // The call stands before "&& all" so that a failure does not keep the remaining
                // items from being opened.
                all = ShellExecuteOpen(item.path) && all;
            }
            return all;
        }
        case kShellCut:
        case kShellCopy:
            PutFilesOnClipboard(Paths(), command == kShellCut);
            return true;
        case kShellLink:
            return Link();
        case kShellNewFolder:
            return NewFolder();
        case kShellCopyPath: {
            std::string text;
            for (const ContextItem& item : items_) {
                // The line break goes in front of each path but the first, so the text does not
                // end in one.
                text += (text.empty() ? "" : "\n") + item.path;
            }
            PutTextOnClipboard(text);
            return true;
        }
        case kShellProperties:
            Properties();
            return true;
        default:
            return false;
    }
}

FileOperationRun* ContextMenu::Delete() {
    return DeleteToTrash(Paths(), german_, window_);
}

FileOperationRun* ContextMenu::Paste() {
    std::optional<ClipboardFiles> files = FilesOnClipboard();
    // Both conditions are tested again here, because InvokeCommand can be given this command
    // whatever the menu offered.
    if (!SingleFolder() || !files) {
        return nullptr;
    }
    // Copied out because the work function, the title and the finished handler all need it, while
    // the paths are moved away into the work function.
    const bool cut = files->cut;
    FileOperationRun* run = FileOperationRun::Start(
        window_,
        cut ? Pick(german_, "Verschieben", "Moving") : Pick(german_, "Kopieren", "Copying"),
        german_,
        [paths = std::move(files->paths), folder = items_[0].path, cut](WorkerProgress& progress) {
            return CopyInto(paths, folder, cut, &progress);
        });
    QObject::connect(run, &FileOperationRun::finished, run,
                     [run, cut, german = german_](const FileResult& copied) {
                         // Only after complete success; a move that failed leaves the clipboard as
                         // it was, so it can be tried again.
                         if (cut && copied.ok()) {
                             // Moved files are not there to paste a second time.
                             PutTextOnClipboard(std::string());
                         }
                         // A run the user cancelled ends without an error box.
                         if (!copied.ok() && !run->cancelled()) {
                             ReportError(german, copied.error);
                         }
                     });
    return run;
}

// Goes on after a failure, so one bad item does not stop the others. One box comes at the end,
// with the reason of the last failure.
bool ContextMenu::Link() {
    std::string error;
    bool all = true;
    for (const ContextItem& item : items_) {
        std::string name =
            Pick(german_, "Verknüpfung mit ", "Link to ") + std::string(FileNameOf(item.path));
        if (FileResult made = MakeLink(item.path, name); !made) {
            error = made.error;
            all = false;
        }
    }
    if (!all) {
        ReportError(german_, error);
    }
    return all;
}

bool ContextMenu::NewFolder() {
    if (!SingleFolder()) {
        ReportError(german_, std::string());
        return false;
    }
    const FileResult made =
        MakeNewFolder(items_[0].path, Pick(german_, "Neuer Ordner", "New Folder"));
    if (!made) {
        ReportError(german_, made.error);
        return false;
    }
    return true;
}

void ContextMenu::Properties() {
    const std::string& path = items_[0].path;
    struct stat info {};
    // lstat does not follow a symbolic link, so size, dates and permissions are those of the link
    // itself.
    if (::lstat(path.c_str(), &info) != 0) {
        ReportError(german_, path + ": " + pix::ErrnoText(errno, german_));
        return;
    }
    const QLocale locale = TextLocale(german_);
    auto date = [&](const struct timespec& time) {
        return locale.toString(QDateTime::fromSecsSinceEpoch(time.tv_sec), QLocale::ShortFormat)
            .toStdString();
    };
    QMimeDatabase database;
    const std::string type = MimeComment(database.mimeTypeForFile(PathToQString(path)));
    std::string size;
    if (S_ISDIR(info.st_mode)) {
        size = std::to_string(CountObjects(path, 100000) - 1) + Pick(german_, " Objekte", " items");
    } else {
        size = locale.toString(static_cast<qulonglong>(info.st_size)).toStdString() +
               Pick(german_, " Bytes", " bytes");
    }
    std::string text =
        Pick(german_, "Name: ", "Name: ") + std::string(FileNameOf(path)) + "\n" +
        Pick(german_, "Ort: ", "Location: ") + path + "\n" + Pick(german_, "Typ: ", "Type: ") +
        type + "\n" + Pick(german_, "Größe: ", "Size: ") + size + "\n" +
        Pick(german_, "Geändert: ", "Modified: ") + date(info.st_mtim) + "\n" +
        Pick(german_, "Letzter Zugriff: ", "Accessed: ") + date(info.st_atim) + "\n" +
        Pick(german_, "Rechte: ", "Permissions: ") + PermissionText(info.st_mode);
    MessageBoxRequest box;
    box.text = text;
    box.caption = Pick(german_, "Eigenschaften", "Properties");
    box.icon = MessageIcon::Information;
    Dialogs().MessageBox(box);
}

std::shared_ptr<ContextMenu> GetContextMenuOf(const ShellFolder& folder,
                                              const std::vector<LPCITEMIDLIST>& pidls,
                                              bool germanTexts) {
    std::vector<ContextItem> items;
    // All or nothing: one object that cannot be described or lies outside the file system means no
    // menu, not a menu for the rest.
    for (LPCITEMIDLIST pidl : pidls) {
        ShellObject object;
        if (!DescribeObject(folder, pidl, object) ||
            object.location.kind != ShellLocation::Kind::FileSystem) {
            return nullptr;
        }
        items.push_back({object.location.path, object.isFolder});
    }
    // Keeps the rule that a menu has at least one item, on which the uses of items_[0] depend.
    if (items.empty()) {
        return nullptr;
    }
    return std::make_shared<ContextMenu>(std::move(items), germanTexts);
}

FileOperationRun* DeleteToTrash(const std::vector<std::string>& paths, bool germanTexts,
                                QWidget* window) {
    if (paths.empty()) {
        return nullptr;
    }
    MessageBoxRequest question;
    question.caption = Pick(germanTexts, "Löschen bestätigen", "Confirm Delete");
    question.icon = MessageIcon::Question;
    question.buttons = MessageButtons::YesNo;
    if (paths.size() == 1) {
        question.text = Pick(germanTexts,
                             "Wollen Sie \"" + std::string(FileNameOf(paths[0])) +
                                 "\" wirklich in den Papierkorb verschieben?",
                             "Are you sure you want to move \"" +
                                 std::string(FileNameOf(paths[0])) + "\" to the trash?");
    } else {
        const std::string count = std::to_string(paths.size());
        question.text =
            Pick(germanTexts,
                 "Wollen Sie diese " + count + " Elemente wirklich in den Papierkorb verschieben?",
                 "Are you sure you want to move these " + count + " items to the trash?");
    }
    if (Dialogs().MessageBox(question) != MessageAnswer::Yes) {
        return nullptr;
    }
    // The work function holds its own copy of paths, because the caller's vector may be gone while
    // the worker still runs.
    FileOperationRun* run = FileOperationRun::Start(
        window, Pick(germanTexts, "In den Papierkorb verschieben", "Moving to the Trash"),
        germanTexts, [paths](WorkerProgress& progress) {
            std::string errors;
            for (size_t i = 0; i < paths.size(); ++i) {
                // Step is asked before each object, so a stop takes effect between two objects;
                // those already moved stay in the trash.
                if (!progress.Step({paths[i], i, paths.size(), 0, 0})) {
                    break;
                }
                // A failure is noted and the loop goes on: if the second of three objects fails,
                // the third is still tried and the report has one entry. Failures after a stop are
                // not noted, as they may come from the stop itself.
                if (FileResult moved = MoveToTrash(paths[i], &progress);
                    !moved && !progress.Stopped()) {
                    errors += moved.error + "\n";
                }
            }
            // A stopped run with no earlier failure counts as done, so the handler below shows
            // nothing.
            return errors.empty() ? FileResult::done() : FileResult::failed(errors);
        });
    // Attached before the run is returned, so that slots the caller connects on this thread come
    // after the report.
    QObject::connect(run, &FileOperationRun::finished, run, [germanTexts](const FileResult& moved) {
        if (!moved.ok()) {
            ReportError(germanTexts,
                        Pick(germanTexts, "In den Papierkorb verschieben nicht möglich:\n",
                             "Could not move to the trash:\n") +
                            moved.error);
        }
    });
    return run;
}

}  // namespace platform
