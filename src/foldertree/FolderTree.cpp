#include "foldertree/FolderTree.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "foldertree/AddressIndent.h"
#include "foldertree/TreeEvents.h"
#include "foldertree/TreeNode.h"
#include "platform/paths/Paths.h"
#include "platform/shell/Drives.h"
#include "platform/shell/FileInfo.h"
#include "platform/shell/IconImages.h"
#include "platform/shell/ItemQueries.h"
#include "platform/shell/Namespace.h"
#include "platform/shell/SystemImageList.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UpdateLock.h"

namespace foldertree {

namespace {

using platform::ItemIdListPtr;
using platform::LPCITEMIDLIST;
using platform::UpdateLock;

constexpr uint32_t kTreeEnumFlags =
    platform::SHCONTF_FOLDERS | platform::SHCONTF_NONFOLDERS | platform::SHCONTF_INCLUDEHIDDEN;

// The placeholder entry's text until the first listing.
constexpr const char* kFolderPlaceholder = "Ordner";

constexpr int kAddressPanelHeight = 28;
constexpr int kAddressBarLeft = 60;
// The address bar ends this far before the panel's right edge.
constexpr int kAddressBarRightGap = 80;
constexpr int kDesignWidth = 850;
constexpr int kTreePaneWidth = 185;
constexpr int kTitleStripHeight = 20;
constexpr QSize kCloseButtonSize(20, 18);
// The "X" sits this far left of the title strip's right edge.
constexpr int kCloseButtonOffset = 24;

// The image index of a tree node: the object's open-folder picture.
int OpenFolderIconIndex(LPCITEMIDLIST absolute) {
    platform::SHFILEINFOA info;
    platform::SHGetFileInfoA(
        absolute, 0, info,
        platform::SHGFI_SYSICONINDEX | platform::SHGFI_PIDL | platform::SHGFI_OPENICON);
    return info.iIcon;
}

// The node for one object of folder, or null when it is no folder (files are
// never tree nodes) or its list cannot be made. item stays the caller's.
TreeNode* MakeBranchNode(platform::Malloc& allocator, const platform::ShellFolder& folder,
                         const ItemIdListPtr& folderList, LPCITEMIDLIST item) {
    ItemIdListPtr absolute = platform::ConcatIDListsWith(&allocator, folderList.get(), item);
    if (!absolute) {
        return nullptr;
    }
    std::string name = platform::GetItemDisplayName(&folder, item, false);
    if (!platform::IsFolderItem(&folder, item)) {
        return nullptr;
    }
    const int iconIndex = OpenFolderIconIndex(absolute.get());
    auto* node = new TreeNode(std::move(name), std::move(absolute), iconIndex);
    if (platform::HasSubFolders(&folder, item)) {
        node->addChild(TreeNode::MakePlaceholder());
    }
    return node;
}

bool IsPlaceholder(const QTreeWidgetItem* item) {
    const TreeNode* node = AsTreeNode(item);
    return node && node->isPlaceholder();
}

// The first byte count of the desktop's list is the terminator.
bool NamesTheDesktop(const ItemIdListPtr& list) {
    return platform::GetIDListSize(list.get()) == 2;
}

bool IsBelow(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor) {
    for (const QTreeWidgetItem* up = node ? node->parent() : nullptr; up; up = up->parent()) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

QIcon IconOf(const gfx::IconPtr& icon) {
    return icon ? platform::QtIconFromIcon(*icon) : QIcon();
}

std::string UpperText(const std::string& text) {
    return platform::ToUtf8(QLocale().toUpper(platform::ToQString(text)));
}

// A path that cannot be opened in the tree.
struct PathNotFound {};

}  // namespace

FolderTree::FolderTree(QWidget* window) : QObject(window) {
    CreateAddressBar(window);
    CreateTreePane(window);
    ConnectHandlers();
    KeepSidewaysScrollOfUser();
}

void FolderTree::CreateAddressBar(QWidget* window) {
    Panel5 = new QWidget(window);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFixedHeight(kAddressPanelHeight);
    Label1 = new QLabel(Panel5);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 6);
    ComboBoxEx1 = new QComboBox(Panel5);
    ComboBoxEx1->setObjectName(QStringLiteral("ComboBoxEx1"));
    ComboBoxEx1->setMaxVisibleItems(8);
    ComboBoxEx1->setIconSize(QSize(16, 16));
    ComboBoxEx1->setGeometry(kAddressBarLeft, 2, kDesignWidth - kAddressBarRightGap,
                             kAddressPanelHeight - 4);
    // A path may be typed; what is typed is opened, never kept as an entry,
    // and never completed to an entry's text.
    ComboBoxEx1->setEditable(true);
    ComboBoxEx1->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxEx1->setCompleter(nullptr);
    ComboBoxEx1->installEventFilter(this);
    new foldertree::AddressIndentDelegate(ComboBoxEx1, AddressIndentRole);
    Panel5->installEventFilter(this);
}

void FolderTree::CreateTreePane(QWidget* window) {
    Panel3 = new QWidget(window);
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
    SpeedButton1->move(kTreePaneWidth - kCloseButtonOffset, 1);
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
    treeViewport_ = TreeView1->viewport();
    treeViewport_->installEventFilter(this);
    treePane->addWidget(Panel8);
    treePane->addWidget(TreeView1, 1);
}

// The window lists a chosen folder and reports what goes wrong there; an
// error while a node reads its subfolders is shown as any command's.
void FolderTree::ConnectHandlers() {
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        platform::RunReportingErrors([&] { TreeView1Expanding(node); });
    });
    connect(ComboBoxEx1, &QComboBox::activated, this, [this] { ComboBoxEx1Click(); });
    auto* events = new TreeEvents(TreeView1);
    connect(events, &TreeEvents::clicked, this, [this] { TreeView1Click(); });
    connect(events, &TreeEvents::keyPressed, this, [this](int key) { TreeView1KeyDown(key); });
    connect(events, &TreeEvents::mouseMoved, this,
            [this](const QPoint& position) { TreeView1MouseMove(position); });
}

// The tree scrolls sideways only when the user scrolls it: the view brings a
// new current node or an expanded branch into view in both directions, which
// leaves the upper levels cut to a letter or two in a narrow pane. The user's
// scrolls (arrows, wheel, a drag of the slider) set the place; any other
// change of it is taken back.
void FolderTree::KeepSidewaysScrollOfUser() {
    QScrollBar* sideways = TreeView1->horizontalScrollBar();
    connect(sideways, &QAbstractSlider::actionTriggered, this,
            [this, sideways] { userSideways_ = sideways->sliderPosition(); });
    connect(sideways, &QAbstractSlider::valueChanged, this, [this, sideways](int value) {
        if (sideways->isSliderDown()) {
            userSideways_ = value;
        } else if (value != userSideways_) {
            sideways->setValue(userSideways_);
        }
    });
}

QWidget* FolderTree::treePane() const {
    return Panel3;
}

QWidget* FolderTree::addressBar() const {
    return Panel5;
}

// The view's own scroll to a node would also scroll sideways to the node's
// left edge; here the sideways place shows the name's end when the pane is
// wide enough and never cuts its start, and it counts as the user's.
void FolderTree::RevealSelectedNode() {
    QTreeWidgetItem* node = selectedNode();
    if (node == nullptr || !TreeView1->isVisible()) {
        return;
    }
    revealPending_ = false;
    TreeView1->scrollToItem(node, QAbstractItemView::EnsureVisible);
    QScrollBar* sideways = TreeView1->horizontalScrollBar();
    const QModelIndex index = TreeView1->indexFromItem(node);
    QStyleOptionViewItem option;
    option.initFrom(TreeView1);
    option.decorationSize = TreeView1->iconSize();
    const int nameStart = TreeView1->visualItemRect(node).left() + sideways->value();
    const int nameEnd = nameStart + TreeView1->itemDelegate()->sizeHint(option, index).width();
    const int wanted = std::max(0, std::min(nameEnd - TreeView1->viewport()->width(), nameStart));
    userSideways_ = wanted;
    sideways->setValue(wanted);
    userSideways_ = sideways->value();
}

// --- The tree pane -------------------------------------------------------------

void FolderTree::SpeedButton1Click() {
    if (!Panel3->isHidden()) {
        shownTreeWidth_ = Panel3->width();
    }
    Panel3->hide();
    emit treePaneShown(false);
}

// Shows the pane when it is hidden; never hides it.
void FolderTree::Ordner1Click() {
    if (Panel3->isHidden()) {
        Panel3->show();
    }
    emit treePaneShown(true);
}

// The splitter holds the pane and the rest of the window.
void FolderTree::SetTreeWidth(int width) {
    auto* splitter = qobject_cast<QSplitter*>(Panel3->parentWidget());
    if (splitter == nullptr || splitter->count() != 2) {
        return;
    }
    const QList<int> sizes = splitter->sizes();
    const int rest = std::max(sizes.value(0) + sizes.value(1) - width, 1);
    splitter->setSizes(splitter->indexOf(Panel3) == 0 ? QList<int>{width, rest}
                                                      : QList<int>{rest, width});
}

int FolderTree::treePaneWidth() const {
    return Panel3->isHidden() ? shownTreeWidth_ : Panel3->width();
}

// The panels change size after the window's own resize event (and the title
// strip also when the splitter moves). Enter in the address bar reaches the
// combo box, which has the focus for its text, or comes up from the text
// when that had it; it is taken here once.
bool FolderTree::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ComboBoxEx1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit pathEntered(platform::ToUtf8(ComboBoxEx1->currentText()));
            // The text shows the listed folder again, the one opened now or,
            // when the path could not be opened, the one listed before.
            ComboBoxEx1->setEditText(ComboBoxEx1->itemText(ComboBoxEx1->currentIndex()));
            return true;
        }
    }
    if (watched == treeViewport_ && revealPending_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        RevealSelectedNode();
    }
    if (event->type() == QEvent::Resize) {
        if (watched == Panel5) {
            FitAddressBar();
        } else if (watched == Panel8) {
            PlaceCloseButton();
        }
    }
    return QObject::eventFilter(watched, event);
}

void FolderTree::FitAddressBar() {
    ComboBoxEx1->resize(Panel5->width() - kAddressBarRightGap, ComboBoxEx1->height());
}

void FolderTree::PlaceCloseButton() {
    SpeedButton1->move(Panel8->width() - kCloseButtonOffset, SpeedButton1->y());
}

// --- Start-up ----------------------------------------------------------------

void FolderTree::GetDesktopFolder() {
    desktopFolder_ = platform::SHGetDesktopFolder();
    if (!desktopFolder_) {
        throw std::runtime_error("The desktop folder is not available.");
    }
}

// The tree and the file list take their pictures from the system image list
// by index; the tree shows the small pictures.
void FolderTree::AttachSystemImageLists() {
    platform::UseDesktopIconTheme();
    platform::SHFILEINFOA info;
    platform::SHGetFileInfoA(
        std::string(), 0, info,
        platform::SHGFI_SYSICONINDEX | platform::SHGFI_ICON | platform::SHGFI_SMALLICON);
    TreeView1->setIconSize(
        QSize(platform::SystemImageList::kSmallSize, platform::SystemImageList::kSmallSize));
}

void FolderTree::FillTreeAtDesktop() {
    ItemIdListPtr desktop(platform::SHGetSpecialFolderLocation(platform::CSIDL_DESKTOP));
    if (desktopFolder_ && desktop) {
        FillBranchEx(*desktopFolder_, desktop, nullptr);
    }
}

void FolderTree::SelectFirstTreeNode() {
    selectNode(TreeView1->topLevelItem(0));
}

void FolderTree::GetHDPidls() {
    ItemIdListPtr drives(platform::SHGetSpecialFolderLocation(platform::CSIDL_DRIVES));
    if (desktopFolder_ && drives) {
        if (std::shared_ptr<platform::ShellFolder> folder =
                desktopFolder_->BindToObject(drives.get())) {
            GetHDPidls(*folder, drives);
        }
    }
}

void FolderTree::GetHDPidls(const platform::ShellFolder& drivesFolder,
                            const ItemIdListPtr& drivesList) {
    driveList_.clear();
    addressIcons_.clear();
    platform::Malloc* allocator = platform::SHGetMalloc();
    auto items = drivesFolder.EnumObjects(platform::SHCONTF_FOLDERS | platform::SHCONTF_NONFOLDERS);
    while (ItemIdListPtr item{items ? items->Next() : nullptr}) {
        if (ItemIdListPtr joined =
                platform::ConcatIDListsWith(allocator, drivesList.get(), item.get())) {
            platform::SHFILEINFOA info;
            platform::SHGetFileInfoA(joined.get(), 0, info,
                                     platform::SHGFI_DISPLAYNAME | platform::SHGFI_ICON |
                                         platform::SHGFI_PIDL | platform::SHGFI_SMALLICON);
            driveList_.push_back(info.szDisplayName);
            addressIcons_.push_back(IconOf(info.hIcon));
        }
    }
    // The placeholder shows a plain folder until the first listing replaces it.
    lastAddressIndex_ = static_cast<int>(driveList_.size());
    driveList_.emplace_back(kFolderPlaceholder);
    platform::SHFILEINFOA info;
    platform::SHGetFileInfoA(
        std::string(kFolderPlaceholder), platform::FILE_ATTRIBUTE_DIRECTORY, info,
        platform::SHGFI_SYSICONINDEX | platform::SHGFI_ICON | platform::SHGFI_USEFILEATTRIBUTES);
    addressIcons_.push_back(IconOf(info.hIcon));
}

// One entry per drive list text with the icon of the same index, indented
// when the text names a drive; the first is selected.
void FolderTree::ShowDriveList() {
    ComboBoxEx1->clear();
    for (size_t i = 0; i < driveList_.size(); ++i) {
        ComboBoxEx1->addItem(platform::ToQString(driveList_[i]));
        if (i < addressIcons_.size()) {
            ComboBoxEx1->setItemIcon(static_cast<int>(i), addressIcons_[i]);
        }
        int indent = platform::IsDriveName(driveList_[i]) ? 1 : 0;
        ComboBoxEx1->setItemData(static_cast<int>(i), indent, AddressIndentRole);
    }
    ComboBoxEx1->setCurrentIndex(0);
    lastAddressIndex_ = ComboBoxEx1->count() - 1;
    // The folder listed before the entries were made (the first listing)
    // takes its slot.
    if (!listedPath_.empty()) {
        ShowListedEntry();
    }
}

// --- The tree -------------------------------------------------------------------

void FolderTree::FillBranchEx(const platform::ShellFolder& folder, const ItemIdListPtr& list,
                              QTreeWidgetItem* parent) {
    platform::Malloc* allocator = platform::SHGetMalloc();
    if (!allocator) {
        return;
    }
    std::unique_ptr<platform::EnumIDList> items = folder.EnumObjects(kTreeEnumFlags);
    if (!items) {
        return;
    }
    UpdateLock lock(TreeView1);
    QList<QTreeWidgetItem*> nodes;
    while (ItemIdListPtr item{items->Next()}) {
        if (TreeNode* node = MakeBranchNode(*allocator, folder, list, item.get())) {
            nodes.append(node);
        }
    }
    QTreeWidgetItem* siblings = parent ? parent : TreeView1->invisibleRootItem();
    siblings->addChildren(nodes);
    siblings->sortChildren(0, Qt::AscendingOrder);
}

void FolderTree::TreeView1Click() {
    emit folderChosen();
}

void FolderTree::TreeView1KeyDown(int key) {
    if (key == Qt::Key_F5 || key == Qt::Key_Return || key == Qt::Key_Enter) {
        TreeView1Click();
    }
}

void FolderTree::TreeView1Expanding(QTreeWidgetItem* node) {
    if (node && node->childCount() > 0 && IsPlaceholder(node->child(0))) {
        delete node->takeChild(0);
        const TreeNode* treeNode = AsTreeNode(node);
        if (desktopFolder_ && treeNode && treeNode->list() && !NamesTheDesktop(treeNode->list())) {
            // A folder that cannot be bound (gone, or no medium) just ends
            // without children.
            if (std::shared_ptr<platform::ShellFolder> folder =
                    desktopFolder_->BindToObject(treeNode->list().get())) {
                FillBranchEx(*folder, treeNode->list(), node);
            }
        }
    }
    TreeView1->sortItems(0, Qt::AscendingOrder);
}

int FolderTree::compareNodes(const QTreeWidgetItem* node1, const QTreeWidgetItem* node2) {
    const QTreeWidgetItem* parent = node1->parent();
    QTreeWidget* tree = node1->treeWidget();
    if (!parent || !tree || parent == tree->topLevelItem(0)) {
        return 0;
    }
    auto keyOf = [](const QTreeWidgetItem* node) {
        const TreeNode* treeNode = AsTreeNode(node);
        return treeNode ? treeNode->sortKey() : QLocale().toUpper(node->text(0)).toUtf8();
    };
    int order = keyOf(node1).compare(keyOf(node2));
    return (order > 0) - (order < 0);
}

void FolderTree::TreeView1MouseMove(const QPoint& position) {
    if (TreeView1->itemAt(position)) {
        TreeView1->viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        TreeView1->viewport()->unsetCursor();
    }
}

QTreeWidgetItem* FolderTree::selectedNode() const {
    QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void FolderTree::selectNode(QTreeWidgetItem* node) {
    if (node) {
        TreeView1->setCurrentItem(node);
    } else {
        TreeView1->clearSelection();
        TreeView1->setCurrentItem(nullptr);
    }
}

const ItemIdListPtr& FolderTree::selectedList() const {
    static const ItemIdListPtr kNone;
    const TreeNode* node = AsTreeNode(selectedNode());
    return node ? node->list() : kNone;
}

QIcon FolderTree::selectedIcon() const {
    const TreeNode* node = AsTreeNode(selectedNode());
    gfx::IconPtr icon =
        node ? platform::SystemImageList::Instance().GetIcon(node->imageIndex(), false) : nullptr;
    return IconOf(icon);
}

std::string FolderTree::selectedFolderPath() const {
    return pathOfNode(selectedNode());
}

std::string FolderTree::pathOfNode(const QTreeWidgetItem* node) const {
    const TreeNode* treeNode = AsTreeNode(node);
    if (!treeNode || !treeNode->list() || !desktopFolder_) {
        return {};
    }
    return platform::GetItemDisplayName(desktopFolder_.get(), treeNode->list().get(), true);
}

void FolderTree::rereadNode(QTreeWidgetItem* node) {
    if (node == nullptr) {
        return;
    }
    const std::string selectedPath = selectedFolderPath();
    UpdateLock lock(TreeView1);
    const bool selectedBelow = IsBelow(selectedNode(), node);
    if (selectedBelow) {
        selectNode(node);
    }
    node->setExpanded(false);
    qDeleteAll(node->takeChildren());
    node->addChild(TreeNode::MakePlaceholder());
    node->setExpanded(true);
    if (selectedBelow) {
        for (int i = 0; i < node->childCount(); ++i) {
            if (pathOfNode(node->child(i)) == selectedPath) {
                selectNode(node->child(i));
                break;
            }
        }
    }
}

void FolderTree::openChildFolder(const std::string& path) {
    if (QTreeWidgetItem* node = selectedNode(); node && !node->isExpanded()) {
        node->setExpanded(true);
    }
    if (QTreeWidgetItem* target = FindNodeByPath(path)) {
        selectNode(target);
        TreeView1Click();
    }
}

void FolderTree::openParentFolder() {
    QTreeWidgetItem* listed = selectedNode();
    if (pathOfNode(listed) != listedPath_) {
        listed = FindNodeByPath(listedPath_);
    }
    if (QTreeWidgetItem* parent = listed ? listed->parent() : nullptr) {
        selectNode(parent);
        TreeView1Click();
    }
}

// --- Finding and opening nodes ----------------------------------------------------

QTreeWidgetItem* FolderTree::FindNodeByName(const std::string& text) {
    return FindNode(text, false, false);
}

QTreeWidgetItem* FolderTree::FindNodeByPath(const std::string& text) {
    return FindNode(text, true, false);
}

QTreeWidgetItem* FolderTree::FindNodeByNameNoCase(const std::string& text) {
    return FindNode(text, false, true);
}

QTreeWidgetItem* FolderTree::FindNodeByPathNoCase(const std::string& text) {
    return FindNode(text, true, true);
}

// Walks every node in node order (collapsed ones included) and compares the
// name the desktop gives its list; a placeholder's name is empty. Without
// regard to case, a node whose name matches exactly wins over an earlier one
// that differs in case only: file names here may differ in case alone.
QTreeWidgetItem* FolderTree::FindNode(const std::string& text, bool forParsing, bool ignoreCase) {
    std::string upperText = ignoreCase ? UpperText(text) : std::string();
    QTreeWidgetItem* firstWithoutCase = nullptr;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        const TreeNode* node = AsTreeNode(*it);
        std::string name;
        if (node && node->list()) {
            name =
                platform::GetItemDisplayName(desktopFolder_.get(), node->list().get(), forParsing);
        }
        if (name == text) {
            return *it;
        }
        if (ignoreCase && !firstWithoutCase && UpperText(name) == upperText) {
            firstWithoutCase = *it;
        }
    }
    return firstWithoutCase;
}

void FolderTree::OpenSearchNode(const std::string& path) {
    bool opened = false;
    {
        UpdateLock lock(TreeView1);
        opened = SelectNodeOfPath(path);
        if (!opened) {
            // The tree keeps what was expanded, the first node is selected
            // and the file list keeps what it shows.
            selectNode(TreeView1->topLevelItem(0));
        }
    }
    // The tree paints its new state before the folder is listed.
    if (opened) {
        TreeView1Click();
    }
}

bool FolderTree::SelectNodeOfPath(const std::string& path) {
    try {
        // Computer first, so that the drives exist as nodes.
        if (QTreeWidgetItem* first = TreeView1->topLevelItem(0)) {
            const TreeNode* firstNode = AsTreeNode(first);
            if (QTreeWidgetItem* top =
                    FindNodeByNameNoCase(firstNode ? firstNode->name() : std::string())) {
                top->setExpanded(true);
            }
        }
        auto openProbe = [this](const std::string& probe) {
            QTreeWidgetItem* node = FindNodeByPathNoCase(probe);
            if (!node) {
                throw PathNotFound{};
            }
            selectNode(node);
            node->setExpanded(true);
        };
        if (QTreeWidgetItem* node = FindNodeByPathNoCase(path)) {
            selectNode(node);
        } else {
            // Down from the drive: "/", "/home", "/home/me", ... each found
            // and expanded, which reads its children.
            const char separator = platform::kPathSeparator;
            std::string rest = path;
            std::string prefix;
            bool firstComponent = true;
            for (size_t at = rest.find(separator); at != std::string::npos;
                 at = rest.find(separator)) {
                std::string component = rest.substr(0, at);
                prefix = firstComponent ? component : prefix + separator + component;
                firstComponent = false;
                openProbe(platform::IsDrivePrefix(prefix) ? prefix + separator : prefix);
                rest.erase(0, at + 1);
            }
            openProbe(prefix + separator + rest);
        }
    } catch (...) {
        // A component is missing.
        return false;
    }
    const ItemIdListPtr& list = selectedList();
    return desktopFolder_ && list && desktopFolder_->BindToObject(list.get());
}

// --- The address bar -----------------------------------------------------------------

void FolderTree::ShowCurrentFolderEntry(const std::string& path, const QIcon& icon) {
    listedPath_ = path;
    listedIcon_ = icon;
    ShowListedEntry();
    revealPending_ = true;
    if (TreeView1->isVisible()) {
        RevealSelectedNode();
    }
}

void FolderTree::ShowListedEntry() {
    const QIcon& icon = listedIcon_;
    const size_t slot = static_cast<size_t>(std::max(lastAddressIndex_, 0));
    if (slot < addressIcons_.size()) {
        addressIcons_[slot] = icon;
    } else {
        addressIcons_.push_back(icon);
    }
    if (lastAddressIndex_ > 0) {
        ComboBoxEx1->removeItem(lastAddressIndex_);
    }
    ComboBoxEx1->addItem(icon, platform::ToQString(listedPath_));
    ComboBoxEx1->setItemData(ComboBoxEx1->count() - 1, 1, AddressIndentRole);
    ComboBoxEx1->setCurrentIndex(lastAddressIndex_);
}

void FolderTree::ComboBoxEx1Click() {
    const int chosen = ComboBoxEx1->currentIndex();
    if (chosen == lastAddressIndex_) {
        return;
    }
    try {
        UpdateLock lock(TreeView1);
        QTreeWidgetItem* first = TreeView1->topLevelItem(0);
        selectNode(first);
        if (first && !first->isExpanded()) {
            first->setExpanded(true);
        }
        // Drive entries carry the drives folder's names as the drive list
        // has them.
        std::string caption = chosen >= 0 && static_cast<size_t>(chosen) < driveList_.size()
                                  ? driveList_[static_cast<size_t>(chosen)]
                                  : platform::ToUtf8(ComboBoxEx1->itemText(chosen));
        selectNode(FindNodeByName(caption));
    } catch (...) {
        // The address bar gives up quietly; the file list keeps what it shows.
        return;
    }
    TreeView1Click();
}

}  // namespace foldertree
