// The main window's frame as designed: the tool bar with its menus, the
// splitters, the status bar, and the parts placed in them and connected. The
// texts come from the window's text table (settings/Localisation.h), shown
// once the layout stands.

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/Info.h"
#include "app/MainWindow.h"
#include "filelist/FileList.h"
#include "fileops/FileOperations.h"
#include "foldertree/FolderTree.h"
#include "iconpane/IconPane.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "settings/OptionsCommand.h"
#include "settings/SettingsStore.h"
#include "state/WindowState.h"
#include "update/UpdateCheck.h"

namespace {

constexpr int kToolPanelHeight = 65;
constexpr QSize kToolButtonSize(64, 52);
constexpr QSize kToolImageSize(32, 32);
constexpr int kTreePaneWidth = 185;
constexpr int kIconPaneHeight = 122;
constexpr std::array<int, 4> kStatusPanelWidths = {100, 140, 120, 100};
constexpr int kDesignWidth = 850;
constexpr int kDesignHeight = 550;

// A tool bar picture: the desktop theme's icon where there is one, else the
// style's own.
QIcon ToolImage(const char* themeName, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QLatin1String(themeName),
                            QApplication::style()->standardIcon(fallback));
}

QToolButton* MakeToolButton(QWidget* parent, const char* name, const QIcon& icon, QMenu* menu) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    button->setIconSize(kToolImageSize);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // 64 x 52 as designed; a caption wider than that in this font widens its
    // button instead of being cut.
    button->setMinimumSize(kToolButtonSize);
    button->setFixedHeight(kToolButtonSize.height());
    button->setAutoRaise(true);
    if (menu != nullptr) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        // The whole button opens the menu; an arrow would only take room from
        // the caption.
        button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    }
    return button;
}

// A status bar panel: as wide as designed, wider where its text needs more in
// this font, and narrower in a narrow window, where a text that does not fit
// ends in "…" and shows whole as the tooltip. Panels never overlap: the bar
// shrinks them.
class StatusPanel final : public QLabel {
public:
    StatusPanel(int designedWidth, QWidget* parent)
        : QLabel(parent), designedWidth_(designedWidth) {}

    QSize sizeHint() const override {
        const QSize hint = QLabel::sizeHint();
        return {std::max(hint.width(), designedWidth_), hint.height()};
    }

    // A narrow window takes the room of empty panels first; a text is cut
    // only where the window is narrower than the bar's texts.
    QSize minimumSizeHint() const override {
        const int width = text().isEmpty()
                              ? 2 * frameWidth() + fontMetrics().horizontalAdvance(kEllipsis)
                              : std::min(QLabel::sizeHint().width(), sizeHint().width());
        return {width, QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        const QRect area = contentsRect();
        style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(),
                              shownText(area.width()), foregroundRole());
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            if (shownText(contentsRect().width()) != text()) {
                QToolTip::showText(help->globalPos(), text(), this);
            } else {
                QToolTip::hideText();
            }
            return true;
        }
        return QLabel::event(event);
    }

private:
    static constexpr QChar kEllipsis = QChar(0x2026);

    QString shownText(int width) const {
        return fontMetrics().elidedText(text(), Qt::ElideRight, width);
    }

    int designedWidth_;
};

// One item of a tool button's menu: a named item and what it runs, an item a
// part made (with its own state), or a separator (neither).
struct MenuItem {
    const char* name = nullptr;
    std::function<void()> run;
    QAction* partsItem = nullptr;
};

QMenu* ToolMenu(QWidget* window, const char* name, std::initializer_list<MenuItem> items) {
    QMenu* menu = platform::NamedMenu(window, name);
    for (const MenuItem& item : items) {
        if (item.partsItem != nullptr) {
            menu->addAction(item.partsItem);
        } else if (item.name == nullptr) {
            menu->addSeparator();
        } else {
            QObject::connect(platform::AddNamedAction(menu, item.name), &QAction::triggered, window,
                             item.run);
        }
    }
    return menu;
}

}  // namespace

// The parts first: the tool bar holds the file list's filter and menus that
// run the parts' commands.
void TForm1::CreateLayout() {
    setWindowTitle(QStringLiteral("Pixmarrow"));
    // Files dropped from a file manager are opened.
    setAcceptDrops(true);
    resize(kDesignWidth, kDesignHeight);
    Tree = new foldertree::FolderTree(this);
    Files = new filelist::FileList(this, *Store, *State);
    Pane = new iconpane::IconPane(this, *State, *Store);
    Operations = new fileops::FileOperations(this, *Files, *Tree, *State);
    Updates = new update::UpdateCheck(this, Store->registry(), *State);
    Options = new settings::OptionsCommand(this, *Store, *State);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);
    QWidget* toolPanel = CreateToolBar();
    CreatePanes();
    column->addWidget(toolPanel);
    column->addWidget(Tree->addressBar());
    column->addWidget(Splitter2, 1);
    CreateStatusBar();
}

QWidget* TForm1::CreateToolBar() {
    auto* panel = new QFrame(centralWidget());
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setFixedHeight(kToolPanelHeight);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);

    auto* coolBar = new QWidget(panel);
    coolBar->setObjectName(QStringLiteral("CoolBar1"));
    auto* band = new QHBoxLayout(coolBar);
    band->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(coolBar);

    auto* toolBar = new QToolBar(coolBar);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(kToolImageSize);
    band->addWidget(toolBar);

    iconpane::IconPane* pane = Pane;
    filelist::FileList* files = Files;
    QMenu* fileMenu =
        ToolMenu(this, "PopupMenu5",
                 {{"SpeichernalsIcon2", [pane] { pane->Speichern1Click(); }},
                  {"SpeichernalsBitmap3", [pane] { pane->SpeichernalsBitmap1Click(); }},
                  {},
                  {nullptr, {}, Updates->command()},
                  {},
                  {"Schlieen3", [this] { close(); }}});
    QMenu* editMenu =
        ToolMenu(this, "PopupMenu6",
                 {{"Allesmarkieren3", [pane] { pane->Allesmarkieren1Click(); }},
                  {"Markierungumdrehen3", [pane] { pane->Markierungumdrehen1Click(); }}});
    // The view styles' items are the file list's: it ticks the style shown.
    const QList<QAction*> styles = files->toolMenuViewItems();
    QMenu* viewMenu = ToolMenu(this, "PopupMenu7",
                               {{nullptr, {}, styles[0]},
                                {nullptr, {}, styles[1]},
                                {nullptr, {}, styles[2]},
                                {nullptr, {}, styles[3]},
                                {},
                                {"Ordner1", [tree = Tree] { tree->Ordner1Click(); }}});
    // "Ordner" keeps its tick while the tree pane shows.
    QAction* folders = viewMenu->actions().constLast();
    folders->setCheckable(true);
    folders->setChecked(true);
    connect(Tree, &foldertree::FolderTree::treePaneShown, folders, &QAction::setChecked);

    QToolButton* buttons[] = {
        MakeToolButton(toolBar, "ToolButton1",
                       ToolImage("document-save", QStyle::SP_DialogSaveButton), fileMenu),
        MakeToolButton(toolBar, "ToolButton3",
                       ToolImage("edit-select-all", QStyle::SP_DialogApplyButton), editMenu),
        MakeToolButton(toolBar, "ToolButton5",
                       ToolImage("view-list-icons", QStyle::SP_FileDialogDetailedView), viewMenu),
        MakeToolButton(toolBar, "ToolButton6",
                       ToolImage("preferences-system", QStyle::SP_FileDialogContentsView), nullptr),
        MakeToolButton(toolBar, "ToolButton8",
                       ToolImage("help-about", QStyle::SP_MessageBoxInformation), nullptr),
    };
    for (QToolButton* button : buttons) {
        toolBar->addWidget(button);
        toolBar->addSeparator();
    }
    connect(buttons[3], &QToolButton::clicked, Options, &settings::OptionsCommand::Optionen1Click);
    connect(buttons[4], &QToolButton::clicked, this, [this] { Info1Click(); });
    toolBar->addWidget(Files->filterBar());
    return panel;
}

void TForm1::CreatePanes() {
    Splitter2 = new QSplitter(Qt::Horizontal, centralWidget());
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);

    auto* listPane = new QWidget(Splitter2);
    listPane->setObjectName(QStringLiteral("Panel1"));
    auto* listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    Splitter1 = new QSplitter(Qt::Vertical, listPane);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(Files->view());
    Splitter1->addWidget(Pane->panel());
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({kDesignHeight, Pane->panelHeightFor(kIconPaneHeight)});
    listLayout->addWidget(Splitter1, 1);

    Splitter2->addWidget(Tree->treePane());
    Splitter2->addWidget(listPane);
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({kTreePaneWidth, kDesignWidth - kTreePaneWidth});
}

void TForm1::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        auto* panel = new StatusPanel(kStatusPanelWidths[i], bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel);
        StatusPanels[i] = panel;
    }
}

// --- Information -------------------------------------------------------------

void TForm1::Info1Click() {
    RunningSystem.DetectWindowsVersion();
    app::OpenInfoDialog(this, State->germanTexts(), RunningSystem.OSVersionText());
}
