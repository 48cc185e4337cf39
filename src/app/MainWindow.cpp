#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QWindow>
#include <stdexcept>

#include "app/CloseOnSignal.h"
#include "app/WindowPlacement.h"
#include "filelist/FileFilter.h"
#include "filelist/FileList.h"
#include "filelist/ListViewControl.h"
#include "fileops/FileOperations.h"
#include "foldertree/FolderTree.h"
#include "iconpane/IconPane.h"
#include "platform/paths/Paths.h"
#include "platform/shell/Drives.h"
#include "platform/shell/ShellLanguage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "settings/Localisation.h"
#include "settings/OptionsCommand.h"
#include "settings/SettingsStore.h"
#include "state/WindowState.h"
#include "update/UpdateCheck.h"

namespace {

constexpr int kDefaultLeft = 10;
constexpr int kDefaultTop = 10;
constexpr int kDefaultWidth = 850;
constexpr int kDefaultHeight = 550;
// How long after the first show the window manager's frame is looked for,
// and how often (milliseconds).
constexpr int kFramingWait = 5000;
constexpr int kFramingPoll = 20;

// The areas of the screens that windows may take.
QList<QRect> AvailableAreas() {
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

}  // namespace

// Construction: the window and its parts, the shell objects and image lists,
// the tree and the first listing, the address bar; then FormCreate.
TForm1::TForm1(const app::StartArguments& arguments, QWidget* parent)
    : QMainWindow(parent),
      State(new state::WindowState(this)),
      Store(std::make_unique<settings::SettingsStore>()) {
    ShellGermanBefore = platform::SetShellGermanTexts(State->germanTexts() != 0);
    CreateLayout();
    // The texts of the designed language (German until the language file is
    // read).
    Language();
    ConnectParts();
    if (StopStartUp()) {
        return;
    }
    // No OLE to initialise on this system. The listing's rows start empty;
    // the desktop is the current folder until the first listing.
    Tree->GetDesktopFolder();
    Files->setCurrentFolder(Tree->desktopFolder());
    Tree->AttachSystemImageLists();
    Tree->FillTreeAtDesktop();
    Tree->SelectFirstTreeNode();
    if (StopStartUp()) {
        return;
    }
    TreeView1Click();
    if (StopStartUp()) {
        return;
    }
    Tree->GetHDPidls();
    Tree->ShowDriveList();
    if (StopStartUp()) {
        return;
    }
    FormCreate();
    // What the command line names opens once the window shows, so that its
    // messages and the wait popup appear over it.
    if (arguments.path || arguments.searchFolder) {
        PendingArguments = arguments;
    }
    // Keys typed first go to the file list, as in a file manager, not into
    // the address bar that would take the first focus.
    Files->view()->currentView()->setFocus();
}

int TForm1::germanTexts() const {
    return State->germanTexts();
}

// pixmarrow PATH: a folder is listed, a file's icons are shown; --search
// FOLDER lists the folder and searches it.
void TForm1::OpenStartArguments(const app::StartArguments& arguments) {
    if (arguments.searchFolder) {
        OpenSearchArgument(*arguments.searchFolder);
    } else if (arguments.path) {
        OpenPathArgument(*arguments.path);
    }
}

// A close request (a signal to end the program) while the window is being
// built ends the building at the next step: the window is never shown, and
// nothing is saved beyond what the steps before saved whole.
bool TForm1::StopStartUp() {
    if (!StartUpStopped && app::CloseRequested()) {
        StartUpStopped = true;
        WindowClosed = true;
    }
    return StartUpStopped;
}

TForm1::~TForm1() {
    if (ToolkitTranslator) {
        QCoreApplication::removeTranslator(ToolkitTranslator.get());
    }
    platform::SetShellGermanTexts(ShellGermanBefore);
    // The pane's reading ends before the window it reports to goes; the
    // file list's model goes while the window is still whole, not with the
    // children after its own parts.
    delete Pane;
    Pane = nullptr;
    delete Files;
    Files = nullptr;
}

// FormCreate: the system version, the settings, the language, the screen
// settings, then the file list's column widths, header hook and sort arrow.
void TForm1::FormCreate() {
    RunningSystem.DetectWindowsVersion();
    // No menu styling component to reduce on XP: Qt draws the menus and the
    // controls in the desktop's own style on every system.
    // Minimising and restoring the application window served the Windows task
    // bar; the window is not shown yet, which does the same here.
    resize(kDefaultWidth, kDefaultHeight);
    PlaceWindow(QPoint(kDefaultLeft, kDefaultTop));

    // The first-run defaults, the scan and file-type settings, the install
    // folder and the save folder.
    Store->load(platform::CurrentDirectory());
    if (StopStartUp()) {
        return;
    }

    settings::LanguageFile languageFile = settings::ReadLanguageFile(Store->installDir());
    State->setGermanTexts(settings::GermanTextsFor(languageFile));
    Language();
    if (StopStartUp()) {
        return;
    }
    UseShellLanguage();
    LoadToolkitTranslations();
    if (StopStartUp()) {
        return;
    }

    if (std::optional<settings::StoredScreenSettings> stored = Store->readScreenSettings()) {
        ApplyScreenSettings(*stored);
    }
    if (StopStartUp()) {
        return;
    }
    // At a first start the filter comes from the file-type settings alone.
    Files->ShowAppliedFilter();
    Files->restoreColumns();
}

// The window's texts in the language GermanTexts picks, all from the one
// table: the layout shows the German ones this way before the language is
// known. The file list's column captions and filter items are its own.
void TForm1::Language() {
    for (const settings::ControlText& entry : settings::kMainWindowTexts) {
        const QString text = platform::ToQString(
            settings::PickText(State->germanTexts(), entry.german, entry.english));
        if (entry.column >= 0) {
            continue;
        }
        QObject* control = findChild<QObject*>(platform::ToQString(entry.control));
        if (auto* action = qobject_cast<QAction*>(control)) {
            action->setText(text);
        } else if (auto* menu = qobject_cast<QMenu*>(control)) {
            menu->setTitle(text);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            label->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setText(text);
        }
    }
}

// Qt's own dialogs (file and colour dialogs, their questions and buttons)
// speak the chosen language too; English is their own.
void TForm1::LoadToolkitTranslations() {
    if (State->germanTexts() == 0 || QCoreApplication::instance() == nullptr) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("qtbase_de"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get())) {
        ToolkitTranslator = std::move(translator);
    }
}

// The tree's top level has no names of the shell's own language (Computer, the
// home folder, the desktop's objects); the drive entries, the first listing
// and the date column's width have.
void TForm1::UseShellLanguage() {
    const bool german = State->germanTexts() != 0;
    if (platform::SetShellGermanTexts(german) == german) {
        return;
    }
    TreeView1Click();
    Tree->GetHDPidls();
    Tree->ShowDriveList();
    Files->fitDateColumn();
}

void TForm1::ApplyScreenSettings(const settings::StoredScreenSettings& stored) {
    if (stored.FilterIndex) {
        Store->setFileFilterMode(*stored.FilterIndex);
        Files->ShowAppliedFilter();
    }
    if (stored.Width || stored.Height || stored.Left || stored.Top) {
        // Stored values may be out of all reason: the window opens fitted
        // onto the screens, and that is what a close saves again.
        const QSize size(stored.Width.value_or(width()), stored.Height.value_or(height()));
        const QPoint place(stored.Left.value_or(kDefaultLeft), stored.Top.value_or(kDefaultTop));
        const QRect fitted = app::FitOnScreens(
            QRect(place, size), minimumSizeHint().expandedTo(minimumSize()), AvailableAreas());
        resize(fitted.size());
        PlaceWindow(fitted.topLeft());
    }
    if (stored.TreeWidth) {
        Tree->SetTreeWidth(*stored.TreeWidth);
    }
    if (stored.IconPaneHeight) {
        SetIconPaneHeight(*stored.IconPaneHeight);
    }
    if (stored.StartPath) {
        Tree->OpenSearchNode(*stored.StartPath);
    }
    if (stored.ViewStyle) {
        Files->applyStoredViewStyle(static_cast<filelist::ViewStyle>(*stored.ViewStyle));
    }
}

// The stored position is the frame's, as closing reads it; the window manager
// puts the inside below the title bar. A position on no screen is pulled onto
// the nearest one. The frame position is handed to the window system again
// just before the window is first shown (showEvent): the window may have been
// made before (the first listing's popup makes it), and a move of a made
// window places its inside.
void TForm1::PlaceWindow(const QPoint& framePosition) {
    QPoint place =
        app::PlaceOnScreens(QRect(framePosition, frameGeometry().size()), AvailableAreas());
    move(place);
    WantedFramePosition = place;
}

void TForm1::showEvent(QShowEvent* event) {
    if (!event->spontaneous() && PendingArguments) {
        QTimer::singleShot(0, this, [this, arguments = *PendingArguments] {
            if (!WindowClosed) {
                OpenStartArguments(arguments);
            }
        });
        PendingArguments.reset();
    }
    if (!event->spontaneous() && WantedFramePosition) {
        move(*WantedFramePosition);
        if (QWindow* handle = windowHandle()) {
            handle->setFramePosition(*WantedFramePosition);
        }
        KeepFramePosition(*WantedFramePosition);
        WantedFramePosition.reset();
    }
    QMainWindow::showEvent(event);
}

// Until the window manager has framed the window, its frame is unknown, and a
// frame position handed over before may have been taken for the inside's (the
// window would sit a title bar higher at each start). The window system sends
// no event when the frame becomes known; it is looked for a short while, and
// then the window is put where its frame belongs, once. A window manager that
// takes longer keeps the place it chose.
void TForm1::KeepFramePosition(const QPoint& framePosition) {
    auto* watch = new QTimer(this);
    watch->setInterval(kFramingPoll);
    auto polls = std::make_shared<int>(0);
    connect(watch, &QTimer::timeout, this, [this, watch, polls, framePosition] {
        QWindow* handle = windowHandle();
        const bool framed = handle != nullptr && !handle->frameMargins().isNull();
        // Only a window whose inside sits where its frame belongs is moved:
        // one moved meanwhile keeps its new place.
        if (framed && handle->geometry().topLeft() == framePosition) {
            const QMargins frame = handle->frameMargins();
            handle->setPosition(framePosition + QPoint(frame.left(), frame.top()));
        }
        const bool placed = framed && handle->framePosition() == framePosition;
        if (placed || ++*polls * kFramingPoll >= kFramingWait) {
            watch->deleteLater();
            watch->stop();
        }
    });
    watch->start();
}

// The height is the icon pane's own; its strip above it comes on top.
void TForm1::SetIconPaneHeight(int height) {
    QList<int> sizes = Splitter1->sizes();
    int total = sizes.value(0) + sizes.value(1);
    const int panel = Pane->panelHeightFor(height);
    Splitter1->setSizes({std::max(total - panel, 1), panel});
}

settings::ScreenSettings TForm1::CurrentScreenSettings() {
    settings::ScreenSettings screen;
    // The window system's own frame position: the widget's may still lack
    // the frame the window manager added. A window never shown has only the
    // position it was moved to.
    QWindow* handle = windowHandle();
    const QPoint frame = isVisible() && handle ? handle->framePosition() : pos();
    screen.Left = frame.x();
    screen.Top = frame.y();
    screen.Height = height();
    screen.Width = width();
    screen.TreeWidth = Tree->treePaneWidth();
    screen.IconPaneHeight = Pane->viewHeight();
    screen.FilterIndex = Files->filterIndexToStore();
    // The folder the user saw listed, not a node a key only moved to.
    screen.StartPath = Tree->listedFolderPath();
    screen.ViewStyle = static_cast<int>(Files->viewStyle());
    return screen;
}

// --- Settings --------------------------------------------------------------

// The store has loaded the file types again.
void TForm1::FileTypesChanged() {
    // Loading them takes the filter of the file-type settings, which is then the
    // one to store.
    Files->fileTypesChanged();
    TreeView1Click();
}

void TForm1::FormClose() {
    Store->writeScreenSettings(CurrentScreenSettings());
}

// How the parts talk: the tree's choice lists a folder, the file list's
// chosen files fill the icon pane, a folder row opens its tree node, the
// menus' search fills the pane, and the status panels show what the parts
// count and why a file gave no icon.
void TForm1::ConnectParts() {
    connect(Options, &settings::OptionsCommand::fileTypesChanged, this,
            [this] { FileTypesChanged(); });
    connect(Tree, &foldertree::FolderTree::folderChosen, this, [this] { ListChosenFolder(); });
    connect(Tree, &foldertree::FolderTree::pathEntered, this,
            [this](const std::string& path) { OpenPathArgument(path); });
    const auto listAgain = [this] { ListChosenFolder(); };
    connect(Files, &filelist::FileList::listAgainRequested, this, listAgain);
    connect(Operations, &fileops::FileOperations::listAgainRequested, this, listAgain);
    connect(Pane, &iconpane::IconPane::listAgainRequested, this, listAgain);
    connect(Files, &filelist::FileList::filesChosen, this,
            [this](const std::vector<std::string>& files) {
                // A closed window reads nothing more (a key released after the
                // close, say, would show the wait popup over nothing).
                if (!WindowClosed) {
                    Pane->showIconsOf(files);
                }
            });
    connect(Files, &filelist::FileList::folderRowOpened, Tree,
            &foldertree::FolderTree::openChildFolder);
    connect(Files, &filelist::FileList::parentFolderRequested, Tree,
            &foldertree::FolderTree::openParentFolder);
    connect(Operations, &fileops::FileOperations::searchRequested, Pane,
            &iconpane::IconPane::searchFolder);
    // The file list keeps the selection a search began from.
    connect(Pane, &iconpane::IconPane::searchStarted, Files,
            &filelist::FileList::noteSearchStarted);
    connect(Files, &filelist::FileList::selectionCountChanged, StatusPanels[0], &QLabel::setText);
    connect(Pane, &iconpane::IconPane::selectionCountChanged, StatusPanels[2], &QLabel::setText);
    connect(Pane, &iconpane::IconPane::noIconsReason, StatusPanels[3], &QLabel::setText);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closed first: the end of a reading stopped here reports nothing.
    WindowClosed = true;
    Pane->stopReading();
    // A window whose building was stopped shows nothing worth keeping.
    if (!StartUpStopped) {
        FormClose();
    }
    event->accept();
}
