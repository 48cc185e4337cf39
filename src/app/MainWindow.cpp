#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QWindow>
#include <stdexcept>

#include "app/CloseOnSignal.h"
#include "app/Info.h"
#include "app/WindowPlacement.h"
#include "filelist/FileFilter.h"
#include "filelist/FileList.h"
#include "filelist/FileListModel.h"
#include "foldertree/FolderTree.h"
#include "iconpane/IconPane.h"
#include "iconpane/IconPaneModel.h"
#include "platform/paths/Paths.h"
#include "platform/shell/Drives.h"
#include "platform/shell/ShellLanguage.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UpdateLock.h"
#include "settings/Localisation.h"
#include "settings/OptionsCommand.h"
#include "update/UpdateCheck.h"

namespace {

constexpr int kDefaultLeft = 10;
constexpr int kDefaultTop = 10;
constexpr int kDefaultWidth = 850;
constexpr int kDefaultHeight = 550;
constexpr int kAddressBarRightGap = 80;
constexpr int kCloseButtonOffset = 24;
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

// Construction: the window, the shell objects and image lists, the tree and
// the first listing, the registry object and the address bar; then FormCreate.
TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      State(new state::WindowState(this)),
      ShellGermanBefore(platform::SetShellGermanTexts(State->germanTexts() != 0)) {
    CreateLayout();
    // The texts of the designed language (German until the language file is
    // read).
    Language();
    Tree = new foldertree::FolderTree(TreeView1, ComboBoxEx1, this);
    Files = new filelist::FileList(ListView1, *this, this);
    Files->setSortArrows(Image2, Image1);
    ListView1->setColumnWidth(3, Files->dateColumnWidth());
    ConnectHandlers();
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
    ScanList.clear();
    Registry = std::make_unique<platform::Registry>();
    CreateUpdateCheck();
    SaveDir.clear();
    if (StopStartUp()) {
        return;
    }
    Tree->GetHDPidls();
    Tree->ShowDriveList();
    if (StopStartUp()) {
        return;
    }
    FormCreate();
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

void TForm1::ConnectHandlers() {
    connect(ToolButton6, &QToolButton::clicked, this, [this] { Optionen1Click(); });
    connect(ToolButton8, &QToolButton::clicked, this, [this] { Info1Click(); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] { Splitter2Moved(); });
    ConnectTreeHandlers();
    ConnectFileListHandlers();
    ConnectIconPaneHandlers();
    ConnectFileOperationHandlers();

    const std::pair<QAction*, void (TForm1::*)()> commands[] = {
        {SpeichernalsIcon2, &TForm1::Speichern1Click},
        {SpeichernalsBitmap3, &TForm1::SpeichernalsBitmap1Click},
        {NeueVersionverfgbar1, &TForm1::NeueVersionverfgbar1Click},
        {Schlieen3, &TForm1::Schlieen3Click},
        {Allesmarkieren3, &TForm1::Allesmarkieren1Click},
        {Markierungumdrehen3, &TForm1::Markierungumdrehen1Click},
        {GroeSymbole3, &TForm1::GroeSymbole1Click},
        {KleineSymbole3, &TForm1::KleineSymbole1Click},
        {Liste3, &TForm1::Liste1Click},
        {Details3, &TForm1::Details1Click},
        {Ordner1, &TForm1::Ordner1Click},
        {GroeSymbole1, &TForm1::GroeSymbole1Click},
        {KleineSymbole1, &TForm1::KleineSymbole1Click},
        {Liste1, &TForm1::Liste1Click},
        {Details1, &TForm1::Details1Click},
        {Aktualisieren1, &TForm1::Aktualisieren1Click},
        {Speichern1, &TForm1::Speichern1Click},
        {SpeichernalsBitmap1, &TForm1::SpeichernalsBitmap1Click},
        {SpeichernalsJPG1, &TForm1::SpeichernalsJPG1Click},
        {SpeichernalsPNG1, &TForm1::SpeichernalsPNG1Click},
        {Speichernunter1, &TForm1::Speichernunter1Click},
        {Kopieren1, &TForm1::Kopieren1Click},
        {SpeichernalsIconGruppe1, &TForm1::SpeichernalsIconGruppe1Click},
        {AuswahlalsIcon1, &TForm1::AuswahlalsIcon1Click},
        {Allesmarkieren1, &TForm1::Allesmarkieren1Click},
        {Markierungumdrehen1, &TForm1::Markierungumdrehen1Click},
        {Eigenschaften3, &TForm1::Eigenschaften3Click},
        {HintergrundfarbeBitmap1, &TForm1::HintergrundfarbeBitmap1Click},
    };
    for (const auto& [action, handler] : commands) {
        connect(action, &QAction::triggered, this,
                [this, handler = handler] { (this->*handler)(); });
    }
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
    DialogIndex = 0;
    SaveColor = settings::kWhiteColor;
    ComboBox1->setCurrentIndex(0);
    SaveAsKind = 1;

    Registry->SetRootKey(platform::HKEY_CURRENT_USER);
    if (!settings::FileOptionsExist(*Registry)) {
        SetDefaults();
    }
    if (StopStartUp()) {
        return;
    }
    GetScanList();
    GetFileList();
    settings::LoadInstallDir(*Registry, *this, platform::CurrentDirectory());

    settings::LanguageFile languageFile = settings::ReadLanguageFile(InstallDir);
    Memo1->setPlainText(platform::ToQString(languageFile.firstLine));
    State->setGermanTexts(settings::GermanTextsFor(languageFile));
    Language();
    if (StopStartUp()) {
        return;
    }
    UseShellLanguage();
    LoadToolkitTranslations();
    // The first listing ran before the language was known: its selection
    // counts are written again in the chosen language.
    RedoStatusTexts();
    if (StopStartUp()) {
        return;
    }

    if (std::optional<settings::StoredScreenSettings> stored =
            settings::ReadScreenSettings(*Registry)) {
        ApplyScreenSettings(*stored);
    }
    if (StopStartUp()) {
        return;
    }
    // At a first start FileFilterMode comes from the file-type settings alone.
    ShowAppliedFilter();
    Files->GetColumnWidth(*Registry);
    GetTempDir();
    Files->FileListHook(ListView1->header(), *Registry);
    Files->showSortArrow();
}

// The window's texts in the language GermanTexts picks, all from the one
// table: the layout shows the German ones this way before the language is
// known. The filter keeps its selected item.
void TForm1::Language() {
    for (const settings::ControlText& entry : settings::kMainWindowTexts) {
        const QString text = platform::ToQString(
            settings::PickText(State->germanTexts(), entry.german, entry.english));
        if (entry.column >= 0) {
            ListView1->setColumnCaption(entry.column, text);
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
    for (size_t i = 0; i < settings::kFilterItems.size(); ++i) {
        const QString text = platform::ToQString(
            settings::PickText(State->germanTexts(), settings::kFilterItems[i]));
        const int item = static_cast<int>(i);
        if (item < ComboBox1->count()) {
            ComboBox1->setItemText(item, text);
        } else {
            ComboBox1->addItem(text);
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
    ListView1->setColumnWidth(3, Files->dateColumnWidth());
}

void TForm1::RedoStatusTexts() {
    if (!StatusPanels[0]->text().isEmpty()) {
        ListView1Change();
    }
    if (!StatusPanels[2]->text().isEmpty()) {
        ListView2SelectItem();
    }
}

void TForm1::ApplyScreenSettings(const settings::StoredScreenSettings& stored) {
    if (stored.FilterIndex) {
        FileFilterMode = *stored.FilterIndex;
        ComboBox1->setCurrentIndex(*stored.FilterIndex);
    }
    if (stored.DialogIndex) {
        DialogIndex = *stored.DialogIndex;
    }
    if (stored.SaveColor) {
        SaveColor = *stored.SaveColor;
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
        SetTreeWidth(*stored.TreeWidth);
    }
    if (stored.IconPaneHeight) {
        SetIconPaneHeight(*stored.IconPaneHeight);
    }
    if (stored.StartPath) {
        Tree->OpenSearchNode(*stored.StartPath);
    }
    if (stored.ViewStyle) {
        auto style = static_cast<filelist::ViewStyle>(*stored.ViewStyle);
        ListView1->setViewStyle(style);
        Files->setSmallIconFlag(
            filelist::SmallIconFlagForStoredStyle(style, Files->smallIconFlag()));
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

void TForm1::SetTreeWidth(int width) {
    QList<int> sizes = Splitter2->sizes();
    int total = sizes.value(0) + sizes.value(1);
    Splitter2->setSizes({width, std::max(total - width, 1)});
}

// The height is the icon pane's own; its strip above it comes on top.
void TForm1::SetIconPaneHeight(int height) {
    QList<int> sizes = Splitter1->sizes();
    int total = sizes.value(0) + sizes.value(1);
    const int panel = height + PaneStripHeight();
    Splitter1->setSizes({std::max(total - panel, 1), panel});
}

settings::ScreenSettings TForm1::CurrentScreenSettings() {
    settings::ScreenSettings screen;
    screen.DialogIndex = DialogIndex;
    screen.SaveColor = SaveColor;
    // The window system's own frame position: the widget's may still lack
    // the frame the window manager added. A window never shown has only the
    // position it was moved to.
    QWindow* handle = windowHandle();
    const QPoint frame = isVisible() && handle ? handle->framePosition() : pos();
    screen.Left = frame.x();
    screen.Top = frame.y();
    screen.Height = height();
    screen.Width = width();
    // A hidden pane keeps the width it had when it was last shown.
    screen.TreeWidth = Panel3->isHidden() ? ShownTreeWidth : Panel3->width();
    screen.IconPaneHeight = ListView2->height();
    screen.FilterIndex = FilterIndexToStore >= 0 ? FilterIndexToStore : ComboBox1->currentIndex();
    screen.StartPath = Tree->selectedFolderPath();
    screen.ViewStyle = static_cast<int>(ListView1->viewStyle());
    return screen;
}

// --- Settings --------------------------------------------------------------

void TForm1::SetDefaults() {
    settings::SetDefaults(*Registry);
}

void TForm1::GetScanList() {
    settings::GetScanList(*Registry, *this);
}

void TForm1::GetFileList() {
    settings::GetFileList(*Registry, *this);
}

void TForm1::SaveFileList(const std::vector<settings::FileTypeItem>& items) {
    settings::SaveFileListEntries(*Registry, items);
    FileTypesChanged();
}

void TForm1::FileTypesChanged() {
    GetFileList();
    GetScanList();
    // GetFileList takes the filter of the file-type settings, which is then the
    // one to store.
    FilterIndexToStore = -1;
    ShowAppliedFilter();
    TreeView1Click();
}

void TForm1::Optionen1Click() {
    settings::RunOptionsDialog(this, State->germanTexts(), *Registry,
                               [this] { FileTypesChanged(); });
}

void TForm1::GetTempDir() {
    settings::GetTempDir(*Registry, *this);
}

void TForm1::SaveTempDir(const std::string& folder) {
    settings::SaveTempDir(*Registry, folder);
}

void TForm1::FormClose() {
    settings::WriteScreenSettings(*Registry, CurrentScreenSettings());
}

// --- Online update -----------------------------------------------------------

void TForm1::CreateUpdateCheck() {
    Updates = new update::UpdateCheck(
        this, *Registry, [this] { return State->germanTexts(); }, [this] { return WindowClosed; });
    connect(Updates, &update::UpdateCheck::transferRunningChanged, NeueVersionverfgbar1,
            [this](bool running) { NeueVersionverfgbar1->setEnabled(!running); });
}

void TForm1::NeueVersionverfgbar1Click() {
    Updates->Run();
}

// --- Information -------------------------------------------------------------

void TForm1::Info1Click() {
    RunningSystem.DetectWindowsVersion();
    app::OpenInfoDialog(this, State->germanTexts(), RunningSystem.OSVersionText());
}

// --- Window ----------------------------------------------------------------

void TForm1::FormResize() {
    ComboBoxEx1->resize(Panel5->width() - kAddressBarRightGap, ComboBoxEx1->height());
    SpeedButton1->move(Panel8->width() - kCloseButtonOffset, SpeedButton1->y());
    update();
}

void TForm1::Splitter2Moved() {
    SpeedButton1->move(Panel8->width() - kCloseButtonOffset, SpeedButton1->y());
}

void TForm1::SetViewStyle(filelist::ViewStyle style, int smallIconFlag) {
    {
        platform::UpdateLock lock(ListView1);
        ListView1->setViewStyle(style);
        Files->setSmallIconFlag(smallIconFlag);
    }
    update();
}

void TForm1::GroeSymbole1Click() {
    SetViewStyle(filelist::ViewStyle::Icon, 0);
}

void TForm1::KleineSymbole1Click() {
    SetViewStyle(filelist::ViewStyle::SmallIcon, 1);
}

void TForm1::Liste1Click() {
    SetViewStyle(filelist::ViewStyle::List, 1);
}

void TForm1::Details1Click() {
    SetViewStyle(filelist::ViewStyle::Report, 1);
    Files->showSortArrow();
}

void TForm1::SpeedButton1Click() {
    if (!Panel3->isHidden()) {
        ShownTreeWidth = Panel3->width();
    }
    Panel3->hide();
    Ordner1->setChecked(false);
}

// Shows the tree pane when it is hidden; never hides it. The menu item keeps
// its tick either way (a checkable action would otherwise untick itself).
void TForm1::Ordner1Click() {
    if (Panel3->isHidden()) {
        Panel3->show();
    }
    Ordner1->setChecked(true);
}

void TForm1::Schlieen3Click() {
    close();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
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

// The address panel and the tree pane's title strip change size after the
// window's own resize event (and the strip also when Splitter2 moves); their
// resize events keep the address bar's width and the "X" in place.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && (watched == Panel5 || watched == Panel8)) {
        FormResize();
    }
    return QMainWindow::eventFilter(watched, event);
}
