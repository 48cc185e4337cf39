// The main window's controls and menus as designed. Their texts come from the
// window's text table (settings/Localisation.h), shown once the layout stands.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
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
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/MainWindow.h"
#include "foldertree/FolderTree.h"
#include "shell/AddressIndent.h"

namespace {

constexpr int kToolPanelHeight = 65;
constexpr QSize kToolButtonSize(64, 52);
constexpr QSize kToolImageSize(32, 32);
constexpr int kAddressPanelHeight = 28;
constexpr int kAddressBarLeft = 60;
constexpr int kTreePaneWidth = 185;
constexpr int kTitleStripHeight = 20;
constexpr QSize kCloseButtonSize(20, 18);
constexpr int kIconPaneHeight = 122;
constexpr int kIconPaneImageSize = 64;
constexpr int kPaneStripMargin = 2;
constexpr int kPaneStripGap = 12;
constexpr int kIconPaneLayoutBatch = 256;  // tiles placed per step: more than a screen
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

// A 10 x 10 black triangle on white, pointing up or down: five rows of 2, 4,
// 6, 8 and 10 pixels, centred; the down arrow is the up arrow upside down.
constexpr int kSortArrowSize = 10;
constexpr int kSortArrowRows = 5;

QPixmap SortArrow(bool up) {
    QImage image(kSortArrowSize, kSortArrowSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int firstRow = (kSortArrowSize - kSortArrowRows) / 2;
    for (int row = 0; row < kSortArrowRows; ++row) {
        const int width = 2 + 2 * row;
        const int y = up ? firstRow + row : kSortArrowSize - 1 - (firstRow + row);
        for (int x = (kSortArrowSize - width) / 2; x < (kSortArrowSize + width) / 2; ++x) {
            image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return QPixmap::fromImage(image);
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

    CreateToolBar();
    CreateAddressBar();
    CreatePanes();
    column->addWidget(Panel2);
    column->addWidget(Panel5);
    column->addWidget(Splitter2, 1);
    CreateStatusBar();
    CreateSortArrows();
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

    Panel4 = new QWidget(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* filter = new QVBoxLayout(Panel4);
    filter->setContentsMargins(6, 2, 6, 2);
    filter->setSpacing(2);
    Label2 = new QLabel(Panel4);
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboBox1 = new QComboBox(Panel4);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(200);
    filter->addWidget(Label2);
    filter->addWidget(ComboBox1);
    ToolBar1->addWidget(Panel4);
}

void TForm1::CreateAddressBar() {
    Panel5 = new QWidget(centralWidget());
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFixedHeight(kAddressPanelHeight);
    Label1 = new QLabel(Panel5);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 6);
    ComboBoxEx1 = new QComboBox(Panel5);
    ComboBoxEx1->setObjectName(QStringLiteral("ComboBoxEx1"));
    ComboBoxEx1->setMaxVisibleItems(8);
    ComboBoxEx1->setIconSize(QSize(16, 16));
    ComboBoxEx1->setGeometry(kAddressBarLeft, 2, kDesignWidth - 80, kAddressPanelHeight - 4);
    new shell::AddressIndentDelegate(ComboBoxEx1, foldertree::FolderTree::AddressIndentRole);
    Panel5->installEventFilter(this);
}

void TForm1::CreatePanes() {
    Splitter2 = new QSplitter(Qt::Horizontal, centralWidget());
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);

    Panel3 = new QWidget(Splitter2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* treePane = new QVBoxLayout(Panel3);
    treePane->setContentsMargins(0, 0, 0, 0);
    treePane->setSpacing(0);
    Panel8 = new QFrame(Panel3);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setFixedHeight(kTitleStripHeight);
    Panel8->setFrameShape(QFrame::StyledPanel);
    Panel8->setAutoFillBackground(true);
    Panel8->setBackgroundRole(QPalette::Button);
    Label17 = new QLabel(Panel8);
    Label17->setObjectName(QStringLiteral("Label17"));
    Label17->move(6, 2);
    SpeedButton1 = new QToolButton(Panel8);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFixedSize(kCloseButtonSize);
    SpeedButton1->move(kTreePaneWidth - 24, 1);
    Panel8->installEventFilter(this);
    TreeView1 = new QTreeWidget(Panel3);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setIndentation(19);
    // Names are never cut: the column is as wide as the widest shown name,
    // and a horizontal scroll bar reaches the deep ones.
    TreeView1->header()->setStretchLastSection(false);
    TreeView1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    TreeView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TreeView1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    treePane->addWidget(Panel8);
    treePane->addWidget(TreeView1, 1);

    Panel1 = new QWidget(Splitter2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* listPane = new QVBoxLayout(Panel1);
    listPane->setContentsMargins(0, 0, 0, 0);
    listPane->setSpacing(0);
    Splitter1 = new QSplitter(Qt::Vertical, Panel1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    ListView1 = new filelist::ListViewControl(Splitter1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->addColumn(QString(), 200, Qt::AlignLeft);
    ListView1->addColumn(QString(), 80, Qt::AlignRight);
    ListView1->addColumn(QString(), 80, Qt::AlignLeft);
    ListView1->addColumn(QString(), 80, Qt::AlignLeft);
    ListView1->addColumn(QString(), 80, Qt::AlignRight);
    ListView1->setViewStyle(filelist::ViewStyle::List);

    // The icon pane under its strip: the filter by size and colour depth, and
    // the folder search's progress line with its Stop button.
    IconPanePanel = new QWidget(Splitter1);
    IconPanePanel->setObjectName(QStringLiteral("IconPanePanel"));
    auto* iconPane = new QVBoxLayout(IconPanePanel);
    iconPane->setContentsMargins(0, 0, 0, 0);
    iconPane->setSpacing(0);
    CreatePaneStrip();
    ListView2 = new QListView(IconPanePanel);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setViewMode(QListView::IconMode);
    ListView2->setIconSize(QSize(kIconPaneImageSize, kIconPaneImageSize));
    ListView2->setFlow(QListView::LeftToRight);
    ListView2->setWrapping(true);
    ListView2->setMovement(QListView::Static);
    ListView2->setResizeMode(QListView::Adjust);
    ListView2->setWordWrap(false);
    ListView2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The tiles of a file with many icons are laid out in batches between
    // events: the first screen shows before the rest is placed.
    ListView2->setLayoutMode(QListView::Batched);
    ListView2->setBatchSize(kIconPaneLayoutBatch);
    QFont underlined = ListView2->font();
    underlined.setUnderline(true);
    ListView2->setFont(underlined);
    // The selection stays visible when the pane loses the focus.
    QPalette palette = ListView2->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    ListView2->setPalette(palette);

    iconPane->addWidget(PaneStrip);
    iconPane->addWidget(ListView2, 1);
    Splitter1->addWidget(ListView1);
    Splitter1->addWidget(IconPanePanel);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({kDesignHeight, kIconPaneHeight + PaneStripHeight()});

    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->hide();
    listPane->addWidget(Splitter1, 1);
    listPane->addWidget(Memo1);

    Splitter2->addWidget(Panel3);
    Splitter2->addWidget(Panel1);
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({kTreePaneWidth, kDesignWidth - kTreePaneWidth});
}

void TForm1::CreatePaneStrip() {
    PaneStrip = new QWidget(IconPanePanel);
    PaneStrip->setObjectName(QStringLiteral("PaneStrip"));
    PaneStrip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* strip = new QHBoxLayout(PaneStrip);
    strip->setContentsMargins(kPaneStripMargin, kPaneStripMargin, kPaneStripMargin,
                              kPaneStripMargin);
    PaneSizeLabel = new QLabel(PaneStrip);
    PaneSizeLabel->setObjectName(QStringLiteral("PaneSizeLabel"));
    PaneSizeFilter = new QComboBox(PaneStrip);
    PaneSizeFilter->setObjectName(QStringLiteral("PaneSizeFilter"));
    PaneDepthLabel = new QLabel(PaneStrip);
    PaneDepthLabel->setObjectName(QStringLiteral("PaneDepthLabel"));
    PaneDepthFilter = new QComboBox(PaneStrip);
    PaneDepthFilter->setObjectName(QStringLiteral("PaneDepthFilter"));
    SearchProgressLine = new QLabel(PaneStrip);
    SearchProgressLine->setObjectName(QStringLiteral("SearchProgressLine"));
    SearchProgressLine->setTextFormat(Qt::PlainText);
    SearchStopButton = new QToolButton(PaneStrip);
    SearchStopButton->setObjectName(QStringLiteral("SearchStopButton"));
    SearchStopButton->hide();
    PaneFilterCount = new QLabel(PaneStrip);
    PaneFilterCount->setObjectName(QStringLiteral("PaneFilterCount"));
    // The filters keep their place whatever the search's line says and
    // whether the stop button shows: the line takes what room is left and is
    // cut rather than pushing them.
    SearchProgressLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    strip->addWidget(PaneSizeLabel);
    strip->addWidget(PaneSizeFilter);
    strip->addSpacing(kPaneStripGap);
    strip->addWidget(PaneDepthLabel);
    strip->addWidget(PaneDepthFilter);
    strip->addSpacing(kPaneStripGap);
    strip->addWidget(PaneFilterCount);
    strip->addSpacing(kPaneStripGap);
    strip->addWidget(SearchProgressLine, 1);
    strip->addWidget(SearchStopButton);
}

int TForm1::PaneStripHeight() const {
    return PaneStrip->sizeHint().height();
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
    PopupMenu5->addSeparator();
    NeueVersionverfgbar1 = AddAction(PopupMenu5, "NeueVersionverfgbar1");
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

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addMenu(QString());
    N1->setObjectName(QStringLiteral("N1"));
    GroeSymbole1 = AddAction(N1, "GroeSymbole1");
    KleineSymbole1 = AddAction(N1, "KleineSymbole1");
    Liste1 = AddAction(N1, "Liste1");
    Details1 = AddAction(N1, "Details1");
    PopupMenu1->addSeparator();
    Aktualisieren1 = AddAction(PopupMenu1, "Aktualisieren1");

    // The icon pane's menu; the save items show and enable with the selection.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Speichern1 = AddAction(PopupMenu2, "Speichern1");
    SpeichernalsBitmap1 = AddAction(PopupMenu2, "SpeichernalsBitmap1");
    SpeichernalsJPG1 = AddAction(PopupMenu2, "SpeichernalsJPG1");
    SpeichernalsPNG1 = AddAction(PopupMenu2, "SpeichernalsPNG1");
    Speichernunter1 = AddAction(PopupMenu2, "Speichernunter1");
    SpeichernalsIconGruppe1 = AddAction(PopupMenu2, "SpeichernalsIconGruppe1");
    AuswahlalsIcon1 = AddAction(PopupMenu2, "AuswahlalsIcon1");
    Kopieren1 = AddAction(PopupMenu2, "Kopieren1");
    // Shown beside the item; the pane itself answers Ctrl+C.
    Kopieren1->setShortcut(QKeySequence::Copy);
    Kopieren1->setShortcutContext(Qt::WidgetShortcut);
    Kopieren1->setEnabled(false);
    PopupMenu2->addSeparator()->setObjectName(QStringLiteral("N6"));
    Allesmarkieren1 = AddAction(PopupMenu2, "Allesmarkieren1");
    Markierungumdrehen1 = AddAction(PopupMenu2, "Markierungumdrehen1");
    PopupMenu2->addSeparator()->setObjectName(QStringLiteral("N10"));
    Eigenschaften3 = AddAction(PopupMenu2, "Eigenschaften3");
    PopupMenu2->addSeparator()->setObjectName(QStringLiteral("N11"));
    HintergrundfarbeBitmap1 = AddAction(PopupMenu2, "HintergrundfarbeBitmap1");
    for (QAction* save :
         {Speichern1, SpeichernalsBitmap1, SpeichernalsJPG1, SpeichernalsPNG1, Speichernunter1}) {
        save->setVisible(false);
    }
    Speichern1->setEnabled(false);
    SpeichernalsBitmap1->setEnabled(false);
    SpeichernalsPNG1->setEnabled(false);
    SpeichernalsIconGruppe1->setEnabled(false);
    AuswahlalsIcon1->setEnabled(false);
}

void TForm1::CreateSortArrows() {
    Image2 = SortArrow(true);
    Image1 = SortArrow(false);
}
