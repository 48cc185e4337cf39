#pragma once

// The shell's context menu for objects of the file system on this desktop
// (the IContextMenu of the shell): the layer puts its commands into a menu
// the program builds, and carries out the one chosen.
//
// Commands are numbered so that a program's refresh rules mean what they are
// for: 18 moves to the trash (after a question), 25 pastes, 27 makes a link,
// 142 makes a new folder. The others: 1 open, 2 to 17 open with an
// application, 24 cut, 26 copy, 30 copy path, 35 properties.

#include <QPoint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/DesktopApps.h"
#include "platform/shell/ItemIdList.h"

class QMenu;
class QObject;
class QWidget;

namespace platform {

class FileOperationRun;
class ShellFolder;

enum ShellCommand : int {
    kShellOpen = 1,
    kShellOpenWithFirst = 2,
    kShellOpenWithLast = 17,
    kShellDelete = 18,
    kShellCut = 24,
    kShellPaste = 25,
    kShellCopy = 26,
    kShellLink = 27,
    kShellCopyPath = 30,
    kShellProperties = 35,
    kShellNewFolder = 142,
};

// The menu messages an owner passes on to the menu: a popup menu is about to
// show (WM_INITMENUPOPUP).
enum class MenuMessage { InitMenuPopup };

// CMF_EXPLORE: the menu of an explorer window (the tree and list).
inline constexpr unsigned kCmfExplore = 4;

struct ContextItem {
    std::string path;
    bool isFolder = false;
};

class ContextMenu {
public:
    ContextMenu(std::vector<ContextItem> items, bool germanTexts);

    // Inserts the commands at the top of menu (before its first action), each
    // action's data its id: idFirst + command - 1. False when none fits.
    bool QueryContextMenu(QMenu* menu, int idFirst, int idLast, unsigned flags);

    // Runs the command at offset verb (id - idFirst). A paste and a move to
    // the trash go on after this returns, on a worker thread behind a progress
    // window over window; the other commands end before it returns. Failures
    // are reported in a message box; then ended is called (when the command
    // is over, on this thread, unless context is gone by then). False when
    // the command is unknown or did not run to its end (a paste or move to
    // the trash: did not begin).
    bool InvokeCommand(int verb, QWidget* window, QObject* context = nullptr,
                       std::function<void()> ended = {});

    // The messages of the menu's owner while the menu is open: a submenu of
    // the layer that is about to show is filled then (Open With looks up the
    // applications of the type only when it opens). The menus here draw
    // themselves, so that is all there is to do. True when popup was the
    // layer's.
    bool HandleMenuMsg(MenuMessage message, QMenu* popup);

    const std::vector<ContextItem>& items() const { return items_; }

private:
    bool SingleFolder() const;
    std::vector<std::string> Paths() const;
    bool RunAtOnce(int command);
    FileOperationRun* Delete();
    FileOperationRun* Paste();
    bool Link();
    bool NewFolder();
    void Properties();
    void LookUpApplications();

    std::vector<ContextItem> items_;
    bool german_;
    std::vector<DesktopApp> apps_;
    bool appsLookedUp_ = false;
    QMenu* openWith_ = nullptr;
    int idFirst_ = 1;
    QWidget* window_ = nullptr;
};

// The context menu object of objects of folder (GetUIObjectOf): null when
// any of them is not an object of the file system.
std::shared_ptr<ContextMenu> GetContextMenuOf(const ShellFolder& folder,
                                              const std::vector<LPCITEMIDLIST>& pidls,
                                              bool germanTexts);

// The shell's delete (FO_DELETE with undo): asks, then moves the objects to
// the trash on a worker thread, showing progress over window when that takes
// a while; what could not be moved is reported when it has ended. The run,
// whose finished signal comes after that report; null when there was nothing
// to move or the user said No.
FileOperationRun* DeleteToTrash(const std::vector<std::string>& paths, bool germanTexts,
                                QWidget* window = nullptr);

}  // namespace platform
