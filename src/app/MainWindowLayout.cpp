// The main window's controls and menus as designed. Their texts come from the
// window's text table (settings/Localisation.h), shown once the layout stands.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/MainWindow.h"
#include "filelist/FileList.h"
#include "foldertree/FolderTree.h"
#include "iconpane/IconPane.h"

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

QAction* AddAction(QMenu* menu, const char* name) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(QLatin1String(name));
    return action;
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

}  // namespace

void TForm1::CreateLayout() {
    setWindowTitle(QStringLiteral("Pixmarrow"));
    // Files dropped from a file manager are opened.
    setAcceptDrops(true);
    resize(kDesignWidth, kDesignHeight);
    CreateMenus();

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    Files = new filelist::FileList(this, *Store, *State);
    CreateToolBar();
    Tree = new foldertree::FolderTree(this);
    CreatePanes();
    column->addWidget(Panel2);
    column->addWidget(Tree->addressBar());
    column->addWidget(Splitter2, 1);
    CreateStatusBar();
}

void TForm1::CreateToolBar() {
    Panel2 = new QFrame(centralWidget());
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(kToolPanelHeight);
    Panel2->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QHBoxLayout(Panel2);
    panelLayout->setContentsMargins(2, 2, 2, 2);

    CoolBar1 = new QWidget(Panel2);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    auto* band = new QHBoxLayout(CoolBar1);
    band->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(CoolBar1);

    ToolBar1 = new QToolBar(CoolBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(kToolImageSize);
    band->addWidget(ToolBar1);

    ToolButton1 =
        MakeToolButton(ToolBar1, "ToolButton1",
                       ToolImage("document-save", QStyle::SP_DialogSaveButton), PopupMenu5);
    ToolButton3 =
        MakeToolButton(ToolBar1, "ToolButton3",
                       ToolImage("edit-select-all", QStyle::SP_DialogApplyButton), PopupMenu6);
    ToolButton5 =
        MakeToolButton(ToolBar1, "ToolButton5",
                       ToolImage("view-list-icons", QStyle::SP_FileDialogDetailedView), PopupMenu7);
    ToolButton6 =
        MakeToolButton(ToolBar1, "ToolButton6",
                       ToolImage("preferences-system", QStyle::SP_FileDialogContentsView), nullptr);
    ToolButton8 =
        MakeToolButton(ToolBar1, "ToolButton8",
                       ToolImage("help-about", QStyle::SP_MessageBoxInformation), nullptr);
    for (QToolButton* button : {ToolButton1, ToolButton3, ToolButton5, ToolButton6, ToolButton8}) {
        ToolBar1->addWidget(button);
        ToolBar1->addSeparator();
    }

    ToolBar1->addWidget(Files->filterBar());
}

void TForm1::CreatePanes() {
    Splitter2 = new QSplitter(Qt::Horizontal, centralWidget());
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);

    Panel1 = new QWidget(Splitter2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* listPane = new QVBoxLayout(Panel1);
    listPane->setContentsMargins(0, 0, 0, 0);
    listPane->setSpacing(0);
    Splitter1 = new QSplitter(Qt::Vertical, Panel1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    // The icon pane under its strip.
    Pane = new iconpane::IconPane(this, *State, *Store);
    Splitter1->addWidget(Files->view());
    Splitter1->addWidget(Pane->panel());
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({kDesignHeight, Pane->panelHeightFor(kIconPaneHeight)});

    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->hide();
    listPane->addWidget(Splitter1, 1);
    listPane->addWidget(Memo1);

    Splitter2->addWidget(Tree->treePane());
    Splitter2->addWidget(Panel1);
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({kTreePaneWidth, kDesignWidth - kTreePaneWidth});
}

void TForm1::CreateStatusBar() {
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        auto* panel = new StatusPanel(kStatusPanelWidths[i], StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        StatusBar1->addWidget(panel);
        StatusPanels[i] = panel;
    }
}

void TForm1::CreateMenus() {
    PopupMenu5 = new QMenu(this);
    PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
    SpeichernalsIcon2 = AddAction(PopupMenu5, "SpeichernalsIcon2");
    SpeichernalsBitmap3 = AddAction(PopupMenu5, "SpeichernalsBitmap3");
    // The update command's item and a separator go before "Schließen" once
    // the update check is made.
    PopupMenu5->addSeparator();
    Schlieen3 = AddAction(PopupMenu5, "Schlieen3");

    PopupMenu6 = new QMenu(this);
    PopupMenu6->setObjectName(QStringLiteral("PopupMenu6"));
    Allesmarkieren3 = AddAction(PopupMenu6, "Allesmarkieren3");
    Markierungumdrehen3 = AddAction(PopupMenu6, "Markierungumdrehen3");

    PopupMenu7 = new QMenu(this);
    PopupMenu7->setObjectName(QStringLiteral("PopupMenu7"));
    GroeSymbole3 = AddAction(PopupMenu7, "GroeSymbole3");
    KleineSymbole3 = AddAction(PopupMenu7, "KleineSymbole3");
    Liste3 = AddAction(PopupMenu7, "Liste3");
    Details3 = AddAction(PopupMenu7, "Details3");
    PopupMenu7->addSeparator();
    Ordner1 = AddAction(PopupMenu7, "Ordner1");
    Ordner1->setCheckable(true);
    Ordner1->setChecked(true);
}
