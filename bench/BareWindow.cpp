// The floor of a start of the window as a whole program: a plain Qt main
// window holding a list view of icon tiles, shown the way the program shows
// its window. It writes "first tiles painted" to standard error once the list
// has painted, as the program does in its log category pixmarrow.timing, and
// then ends.

#include <QApplication>
#include <QIcon>
#include <QListView>
#include <QMainWindow>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTimer>
#include <cstdio>

namespace {

class PaintNote final : public QObject {
public:
    explicit PaintNote(QListView* view) : view_(view) {
        view_->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            view_->viewport()->removeEventFilter(this);
            QTimer::singleShot(0, [] {
                std::fputs("first tiles painted\n", stderr);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QListView* view_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    auto* view = new QListView(&window);
    view->setViewMode(QListView::IconMode);
    QStandardItemModel tiles;
    QPixmap picture(32, 32);
    picture.fill(Qt::darkCyan);
    for (int i = 0; i < 100; ++i) {
        tiles.appendRow(new QStandardItem(QIcon(picture), QString::number(i)));
    }
    view->setModel(&tiles);
    window.setCentralWidget(view);
    window.resize(850, 550);
    PaintNote note(view);
    window.show();
    return application.exec();
}
