// The icon pane's controls: the panel with the strip above the pane, the pane
// itself, its menu and keys, and their texts.

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "filelist/ViewEvents.h"
#include "iconpane/IconPane.h"
#include "iconpane/IconPaneModel.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtText.h"
#include "settings/Localisation.h"

namespace iconpane {

namespace {

constexpr int kImageSize = 64;
constexpr int kStripMargin = 2;
constexpr int kStripGap = 12;
constexpr int kLayoutBatch = 256;  // tiles placed per step: more than a screen

// The pane's own keys: F5 asks for the folder to be listed again, and the
// standard copy keys copy the selected icons (the view would put the current
// caption's text on the clipboard).
class PaneKeys final : public QObject {
public:
    PaneKeys(QWidget* view, std::function<void()> relist, std::function<void()> copy)
        : QObject(view), relist_(std::move(relist)), copy_(std::move(copy)) {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();  // delivered as a key press, not as a shortcut
            } else {
                copy_();
            }
            return true;
        }
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_F5) {
            relist_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> relist_;
    std::function<void()> copy_;
};

}  // namespace

void IconPane::createPanel(QWidget* window) {
    // The icon pane under its strip: the filter by size and colour depth, and
    // the folder search's progress line with its Stop button.
    panel_ = new QWidget(window);
    panel_->setObjectName(QStringLiteral("IconPanePanel"));
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    createStrip();
    createView();
    createMenu();
    column->addWidget(strip_);
    column->addWidget(view_, 1);
}

void IconPane::createStrip() {
    strip_ = new QWidget(panel_);
    strip_->setObjectName(QStringLiteral("PaneStrip"));
    strip_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(strip_);
    row->setContentsMargins(kStripMargin, kStripMargin, kStripMargin, kStripMargin);
    sizeLabel_ = new QLabel(strip_);
    sizeLabel_->setObjectName(QStringLiteral("PaneSizeLabel"));
    sizeFilter_ = new QComboBox(strip_);
    sizeFilter_->setObjectName(QStringLiteral("PaneSizeFilter"));
    depthLabel_ = new QLabel(strip_);
    depthLabel_->setObjectName(QStringLiteral("PaneDepthLabel"));
    depthFilter_ = new QComboBox(strip_);
    depthFilter_->setObjectName(QStringLiteral("PaneDepthFilter"));
    progressLine_ = new QLabel(strip_);
    progressLine_->setObjectName(QStringLiteral("SearchProgressLine"));
    progressLine_->setTextFormat(Qt::PlainText);
    stopButton_ = new QToolButton(strip_);
    stopButton_->setObjectName(QStringLiteral("SearchStopButton"));
    stopButton_->hide();
    filterCount_ = new QLabel(strip_);
    filterCount_->setObjectName(QStringLiteral("PaneFilterCount"));
    // The filters keep their place whatever the search's line says and
    // whether the stop button shows: the line takes what room is left and is
    // cut rather than pushing them.
    progressLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(sizeLabel_);
    row->addWidget(sizeFilter_);
    row->addSpacing(kStripGap);
    row->addWidget(depthLabel_);
    row->addWidget(depthFilter_);
    row->addSpacing(kStripGap);
    row->addWidget(filterCount_);
    row->addSpacing(kStripGap);
    row->addWidget(progressLine_, 1);
    row->addWidget(stopButton_);
}

void IconPane::createView() {
    view_ = new QListView(panel_);
    view_->setObjectName(QStringLiteral("ListView2"));
    view_->setViewMode(QListView::IconMode);
    view_->setIconSize(QSize(kImageSize, kImageSize));
    view_->setFlow(QListView::LeftToRight);
    view_->setWrapping(true);
    view_->setMovement(QListView::Static);
    view_->setResizeMode(QListView::Adjust);
    view_->setWordWrap(false);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The tiles of a file with many icons are laid out in batches between
    // events: the first screen shows before the rest is placed.
    view_->setLayoutMode(QListView::Batched);
    view_->setBatchSize(kLayoutBatch);
    QFont underlined = view_->font();
    underlined.setUnderline(true);
    view_->setFont(underlined);
    // The selection stays visible when the pane loses the focus.
    QPalette palette = view_->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    view_->setPalette(palette);
    rows_->setCaptionFont(view_->font());
    view_->setModel(rows_);
    // Dragging selected icons out of the pane hands over what a copy does.
    // (A static movement turns the view's dragging off; it is turned on again.)
    rows_->dragData = [this](const std::vector<int>& rows) {
        return saving_->DragData(chosenIcons(rows));
    };
    view_->setDragEnabled(true);
    view_->setDragDropMode(QAbstractItemView::DragOnly);
    view_->setDefaultDropAction(Qt::CopyAction);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
}

void IconPane::createMenu() {
    // The save items show and enable with the selection.
    menu_ = new QMenu(panel_);
    menu_->setObjectName(QStringLiteral("PopupMenu2"));
    actions_.save = platform::AddNamedAction(menu_, "Speichern1");
    actions_.saveBitmap = platform::AddNamedAction(menu_, "SpeichernalsBitmap1");
    actions_.saveJpeg = platform::AddNamedAction(menu_, "SpeichernalsJPG1");
    actions_.savePng = platform::AddNamedAction(menu_, "SpeichernalsPNG1");
    actions_.saveAs = platform::AddNamedAction(menu_, "Speichernunter1");
    actions_.saveGroups = platform::AddNamedAction(menu_, "SpeichernalsIconGruppe1");
    actions_.saveAsOneIcon = platform::AddNamedAction(menu_, "AuswahlalsIcon1");
    actions_.copy = platform::AddNamedAction(menu_, "Kopieren1");
    // Shown beside the item; the pane itself answers Ctrl+C.
    actions_.copy->setShortcut(QKeySequence::Copy);
    actions_.copy->setShortcutContext(Qt::WidgetShortcut);
    menu_->addSeparator()->setObjectName(QStringLiteral("N6"));
    QAction* selectAll = platform::AddNamedAction(menu_, "Allesmarkieren1");
    QAction* invert = platform::AddNamedAction(menu_, "Markierungumdrehen1");
    menu_->addSeparator()->setObjectName(QStringLiteral("N10"));
    QAction* properties = platform::AddNamedAction(menu_, "Eigenschaften3");
    menu_->addSeparator()->setObjectName(QStringLiteral("N11"));
    QAction* background = platform::AddNamedAction(menu_, "HintergrundfarbeBitmap1");
    for (QAction* save : {actions_.save, actions_.saveBitmap, actions_.saveJpeg, actions_.savePng,
                          actions_.saveAs}) {
        save->setVisible(false);
    }
    ListView2Change();

    const std::pair<QAction*, void (IconPane::*)()> commands[] = {
        {actions_.save, &IconPane::Speichern1Click},
        {actions_.saveBitmap, &IconPane::SpeichernalsBitmap1Click},
        {actions_.saveJpeg, &IconPane::SpeichernalsJPG1Click},
        {actions_.savePng, &IconPane::SpeichernalsPNG1Click},
        {actions_.saveAs, &IconPane::Speichernunter1Click},
        {actions_.saveGroups, &IconPane::SpeichernalsIconGruppe1Click},
        {actions_.saveAsOneIcon, &IconPane::AuswahlalsIcon1Click},
        {actions_.copy, &IconPane::Kopieren1Click},
        {selectAll, &IconPane::Allesmarkieren1Click},
        {invert, &IconPane::Markierungumdrehen1Click},
        {properties, &IconPane::Eigenschaften3Click},
        {background, &IconPane::HintergrundfarbeBitmap1Click},
    };
    for (const auto& [action, command] : commands) {
        connect(action, &QAction::triggered, this,
                [this, command = command] { (this->*command)(); });
    }
}

void IconPane::connectControls() {
    for (QComboBox* filter : {sizeFilter_, depthFilter_}) {
        connect(filter, &QComboBox::activated, this, [this] { filterChanged(); });
    }
    connect(stopButton_, &QToolButton::clicked, this, [this] { stopSearch(); });
    // The count follows every change of the rows: a refill, a new filter,
    // icons arriving.
    connect(rows_, &QAbstractItemModel::modelReset, this, [this] { showFilterCount(); });
    connect(rows_, &QAbstractItemModel::rowsInserted, this, [this] { showFilterCount(); });
    // The status text and the menu's items follow the selection.
    auto selectionChanged = [this] {
        ListView2SelectItem();
        ListView2Change();
    };
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            selectionChanged);
    connect(rows_, &QAbstractItemModel::modelReset, this, selectionChanged);
    connect(view_, &QWidget::customContextMenuRequested, this, [this] { ListView2ContextPopup(); });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this] { Speichernunter1Click(); });
    // The hand cursor over the icons.
    new filelist::ViewEvents(view_);
    new PaneKeys(
        view_, [this] { emit listAgainRequested(); }, [this] { Kopieren1Click(); });
}

void IconPane::setGermanTexts(int germanTexts) {
    germanTexts_ = germanTexts;
    auto pick = [this](std::string_view german, std::string_view english) {
        return platform::ToQString(settings::PickText(germanTexts_, german, english));
    };
    sizeLabel_->setText(pick("Größe", "Size"));
    depthLabel_->setText(pick("Farbtiefe", "Color depth"));
    stopButton_->setText(pick("Anhalten", "Stop"));
    stopButton_->setToolTip(pick("Suche anhalten (Esc)", "Stop the search (Esc)"));
    const QString all = pick("Alle", "All");
    auto fill = [&](QComboBox* combo, const auto& choices, auto textOf) {
        const int current = std::max(combo->currentIndex(), 0);
        combo->clear();
        for (int choice : choices) {
            combo->addItem(choice == 0 ? all : textOf(choice));
        }
        combo->setCurrentIndex(current);
    };
    fill(sizeFilter_, kPaneFilterSizes,
         [](int size) { return QStringLiteral("%1 x %1").arg(size); });
    fill(depthFilter_, kPaneFilterDepths, [](int depth) {
        return depth == kPngDepth ? QStringLiteral("PNG") : QStringLiteral("%1 Bit").arg(depth);
    });
    if (searchState_ != kSearchNone) {
        showSearchProgress();
    }
    showFilterCount();
    if (countShown_) {
        ListView2SelectItem();
    }
}

int IconPane::viewHeight() const {
    return view_->height();
}

int IconPane::panelHeightFor(int viewHeight) const {
    return viewHeight + strip_->sizeHint().height();
}

}  // namespace iconpane
