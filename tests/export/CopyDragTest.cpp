// Icons leaving the pane, offscreen: "Kopieren" in the pane's menu and Ctrl+C
// put the first icon's picture and every selected icon as an .ico file on the
// clipboard; dragging selected icons carries the same.

#include <sys/stat.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/UserInput.h"
#include "iconpane/IconPaneModel.h"
#include "icons/CursorFormats.h"
#include "icons/IconFormats.h"
#include "platform/ui/ScriptedDialogService.h"
#include "platform/ui/SelectedRows.h"

namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name;
}

// The local files a transfer offers, in order.
std::vector<std::string> FilesOf(const QMimeData& data) {
    std::vector<std::string> files;
    for (const QUrl& url : data.urls()) {
        EXPECT_TRUE(url.isLocalFile()) << url.toString().toStdString();
        files.push_back(url.toLocalFile().toStdString());
    }
    return files;
}

// Every pixel of the picture as the decoder gives the image: colour and alpha.
void ExpectPictureOf(const QImage& picture, const gfx::Icon& icon) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(argb.width(), icon.width());
    ASSERT_EQ(argb.height(), icon.height());
    int wrong = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            wrong += argb.pixel(x, y) == icon.pixel(x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The transfer folders of drags in the runtime folder.
std::vector<fs::path> DragFolders() {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(std::getenv("XDG_RUNTIME_DIR"))) {
        if (entry.path().filename().string().starts_with("pixmarrow-drag-")) {
            folders.push_back(entry.path());
        }
    }
    return folders;
}

class CopyDragTest : public apptest::FreshHomeTest {
protected:
    void SetUp() override {
        FreshHomeTest::SetUp();
        platform::SetDialogService(&dialogs_);
        QGuiApplication::clipboard()->clear();
    }

    void TearDown() override {
        form_.reset();
        platform::SetDialogService(nullptr);
        FreshHomeTest::TearDown();
    }

    // The window with the icons of images-x86_64.dll in the pane and rows 2 (48 x
    // 48, 32 bits with alpha) and 4 (256 x 256, stored as PNG) selected.
    TForm1& start() {
        form_ = std::make_unique<TForm1>();
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        apptest::ShowIconsOf(*form_, {Fixture("images-x86_64.dll")});
        select({2, 4});
        return *form_;
    }

    // The icon pane.
    QListView* pane() const { return apptest::Find<QListView>(form_.get(), "ListView2"); }

    void select(std::initializer_list<int> rows) {
        QItemSelectionModel* selection = pane()->selectionModel();
        selection->clearSelection();
        for (int row : rows) {
            selection->select(pane()->model()->index(row, 0), QItemSelectionModel::Select);
        }
    }

    // Ctrl+C in the pane.
    void copyWithCtrlC() {
        pane()->setFocus();
        QTest::keyClick(pane(), Qt::Key_C, Qt::ControlModifier);
    }

    // What a transfer of rows 2 and 4 must hold.
    static void ExpectIconsOfRows2And4(const QMimeData& data) {
        for (const char* type : {"image/png", "application/x-qt-image", "text/uri-list",
                                 "x-special/gnome-copied-files"}) {
            EXPECT_TRUE(data.hasFormat(QString::fromLatin1(type))) << type;
        }
        auto module = winres::LoadDataModule(Fixture("images-x86_64.dll"));
        ASSERT_NE(module, nullptr);
        auto set = icons::ReadModuleIcon(*module, 3);
        ASSERT_NE(set, nullptr);
        auto icon = icons::MakeIconFromImage(&set->images[0]);
        ASSERT_NE(icon, nullptr);
        ExpectPictureOf(QImage::fromData(data.data(QStringLiteral("image/png")), "PNG"), *icon);
        ExpectPictureOf(qvariant_cast<QImage>(data.imageData()), *icon);

        const std::vector<std::string> files = FilesOf(data);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(fs::path(files[0]).filename(), "images-x86_64-3(48-32).ico");
        EXPECT_EQ(fs::path(files[1]).filename(), "images-x86_64-5(256-32).ico");
        const int sides[] = {48, 256};
        for (size_t k = 0; k < files.size(); ++k) {
            auto saved = icons::ReadIconFileForSave(files[k]);
            ASSERT_NE(saved, nullptr) << files[k];
            ASSERT_EQ(saved->imageCount(), 1u) << files[k];
            EXPECT_EQ(icons::DescribeImageBlock(saved->images[0].bits).width, sides[k]);
            EXPECT_EQ(gfx::IsPngBlock(saved->images[0].bits), k == 1) << files[k];
        }
    }

    static unsigned ModeOf(const fs::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
    }

    platform::ScriptedDialogService dialogs_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(CopyDragTest, CopyFromThePaneMenuAndWithCtrlC) {
    TForm1& form = start();
    apptest::RightClick(pane(), apptest::RowCentre(pane(), 2));
    ASSERT_TRUE(apptest::Find<QMenu>(&form, "PopupMenu2")->isVisible());
    QAction* copy = apptest::FindAction(&form, "Kopieren1");
    EXPECT_TRUE(copy->isEnabled());
    apptest::ClickOpenMenuAction(copy);
    QCoreApplication::processEvents();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    ExpectIconsOfRows2And4(*copied);
    const fs::path folder = fs::path(FilesOf(*copied).at(0)).parent_path();
    EXPECT_EQ(folder.parent_path(), fs::path(std::getenv("XDG_RUNTIME_DIR")));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(QGuiApplication::clipboard()
                  ->mimeData()
                  ->data("x-special/gnome-copied-files")
                  .split('\n')
                  .front(),
              "copy");

    // Ctrl+C in the pane copies the icons (not a caption's text), and the
    // files of the last copy go.
    select({0});
    copyWithCtrlC();
    copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    const std::vector<std::string> files = FilesOf(*copied);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(files[0]).filename(), "images-x86_64-1(16-4).ico");
    EXPECT_EQ(QImage::fromData(copied->data(QStringLiteral("image/png")), "PNG").size(),
              QSize(16, 16));
    EXPECT_FALSE(fs::exists(folder));

    // The window's end removes the files of the last copy.
    form_.reset();
    EXPECT_FALSE(fs::exists(files[0]));
}

TEST_F(CopyDragTest, DraggingSelectedIconsCarriesTheirFiles) {
    start();
    QListView* view = pane();
    const QAbstractItemModel* rows = view->model();
    EXPECT_TRUE(view->dragEnabled());
    EXPECT_EQ(view->dragDropMode(), QAbstractItemView::DragOnly);
    EXPECT_EQ(view->defaultDropAction(), Qt::CopyAction);
    EXPECT_TRUE(rows->flags(rows->index(2, 0)) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(rows->supportedDragActions(), Qt::CopyAction);

    // What the view's drag hands over for its selection (in any order).
    QModelIndexList dragged = view->selectionModel()->selectedIndexes();
    std::reverse(dragged.begin(), dragged.end());
    std::unique_ptr<QMimeData> data(rows->mimeData(dragged));
    ASSERT_NE(data, nullptr);
    ExpectIconsOfRows2And4(*data);

    // A copy while the dropped files may still be read leaves them alone.
    copyWithCtrlC();
    for (const std::string& file : FilesOf(*data)) {
        EXPECT_TRUE(fs::exists(file)) << file;
    }
    EXPECT_NE(fs::path(FilesOf(*QGuiApplication::clipboard()->mimeData()).at(0)).parent_path(),
              fs::path(FilesOf(*data).at(0)).parent_path());
}

// A drag started with the mouse on a selected icon: the files it carries are
// written as it starts, and the selection stays. (Should the platform's drag
// wait for a drop, Escape ends it.)
TEST_F(CopyDragTest, TheMouseStartsADragOfTheSelection) {
    start();
    QWidget* viewport = pane()->viewport();
    const QPoint from = apptest::RowCentre(pane(), 2);
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (QWidget* focus = QApplication::focusWidget()) {
            QTest::keyClick(focus, Qt::Key_Escape);
        }
    });
    cancel.start(200);
    EXPECT_TRUE(DragFolders().empty());
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(10, 10));
    QTest::mouseMove(viewport, from + QPoint(40, 40));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(40, 40));
    cancel.stop();
    std::vector<std::string> files;
    for (const fs::path& folder : DragFolders()) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            files.push_back(entry.path().filename().string());
        }
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"images-x86_64-3(48-32).ico",
                                               "images-x86_64-5(256-32).ico"}));
    EXPECT_EQ(platform::SelectedRows(*pane()->selectionModel()), (std::vector<int>{2, 4}));
}

}  // namespace

// A copied cursor leaves as a cursor file, hot spot and all, not as an icon
// file holding cursor bytes.
TEST_F(CopyDragTest, ACopiedCursorIsACursorFile) {
    form_ = std::make_unique<TForm1>();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    apptest::ShowIconsOf(*form_, {Fixture("cursors-x86_64.dll")});
    // A cursor's caption has a C before its number.
    const QModelIndexList cursors =
        pane()->model()->match(pane()->model()->index(0, 0), Qt::DisplayRole,
                               QStringLiteral("cursors-x86_64-C"), 1, Qt::MatchStartsWith);
    ASSERT_EQ(cursors.size(), 1);
    select({cursors[0].row()});
    copyWithCtrlC();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    const std::vector<std::string> files = FilesOf(*copied);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(files[0]).extension(), ".cur");
    auto index = icons::ReadCursorFileIndex(files[0]);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->images.size(), 1u);
}
