// Speed and memory of browsing: listing a large folder through the filter
// with its sort, the filter that opens every module, the rows' memory, the
// rows a view asks for while scrolling, filling the icon pane, and searching
// a folder of modules for icons.
//
// The folders are made once in the system's temporary folder and removed at
// the end.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QListView>
#include <QPixmapCache>
#include <QScrollBar>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "BenchFiles.h"
#include "BenchMain.h"
#include "FileIcons.h"
#include "app/MainWindow.h"
#include "filelist/FileList.h"
#include "filelist/FileListModel.h"
#include "filelist/FolderRows.h"
#include "filelist/ListViewControl.h"
#include "filelist/RowOrder.h"
#include "iconpane/IconPane.h"
#include "iconpane/IconPaneModel.h"
#include "icons/IconSources.h"
#include "platform/shell/Namespace.h"

namespace {

constexpr int kLargeFolderFiles = 100000;
constexpr int kModuleFiles = 1000;

// A folder of the namespace bound from a path, as the tree hands it over.
struct Bound {
    explicit Bound(const std::string& path)
        : pidl(platform::ILCreateFromPathA(path)),
          folder(platform::SHGetDesktopFolder()->BindToObject(pidl.get())) {}
    platform::ItemIdListPtr pidl;
    std::shared_ptr<platform::ShellFolder> folder;
};

const std::string& LargeFolder() {
    static QTemporaryDir dir;
    static const std::string path = [] {
        std::string folder = dir.path().toStdString();
        for (int i = 0; i < kLargeFolderFiles; ++i) {
            std::ofstream(folder + "/file" + std::to_string(i) + ".dat");
        }
        return folder;
    }();
    return path;
}

// The same number of files without an extension: their names say nothing of
// their type, so a shown row reads its first bytes; the listing must not.
const std::string& ExtensionlessFolder() {
    static QTemporaryDir dir;
    static const std::string path = [] {
        std::string folder = dir.path().toStdString();
        for (int i = 0; i < kLargeFolderFiles; ++i) {
            std::ofstream(folder + "/file" + std::to_string(i)) << "A line of plain text.\n";
        }
        return folder;
    }();
    return path;
}

const std::string& ModuleFolder() {
    static QTemporaryDir dir;
    static const std::string path = [] {
        std::string folder = dir.path().toStdString();
        const std::string source = std::string(ICON_FIXTURE_DIR) + "/grouped-x86_64.dll";
        for (int i = 0; i < kModuleFiles; ++i) {
            std::filesystem::copy_file(source, folder + "/module" + std::to_string(i) + ".dll");
        }
        return folder;
    }();
    return path;
}

filelist::FolderItemList ListAndSort(const Bound& bound, const filelist::FilterRule& rule) {
    filelist::FolderItemList rows = filelist::ListFolderObjects(*bound.folder, bound.pidl, rule, 1);
    filelist::SortFolderItems(rows, filelist::SortOrder{});
    return rows;
}

// Listing a folder with filter 0 and the sort by name, per object; the
// previous listing's rows are freed inside the loop as a new listing frees them.
void ListWithFilter0PerObject(benchmark::State& state, const std::string& path) {
    Bound bound(path);
    filelist::FolderItemList rows;
    for (auto _ : state) {
        filelist::ClearFolderItems(rows);
        rows = ListAndSort(bound, filelist::FilterRule{});
    }
    state.counters["objects"] = static_cast<double>(rows.size());
    state.counters["us_per_object"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(rows.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    filelist::ClearFolderItems(rows);
}

void BM_ListLargeFolder_Filter0(benchmark::State& state) {
    ListWithFilter0PerObject(state, LargeFolder());
}

// The same over files without an extension: the listing reads no file's content.
void BM_ListExtensionlessFolder_Filter0(benchmark::State& state) {
    ListWithFilter0PerObject(state, ExtensionlessFolder());
}

// A shown row of a file without an extension: its type by name, then by its
// first bytes, per row (a page shows some tens of rows).
void BM_TypeShownRowsByContent(benchmark::State& state) {
    Bound bound(ExtensionlessFolder());
    filelist::FolderItemList rows = ListAndSort(bound, filelist::FilterRule{});
    constexpr size_t kShown = 1000;
    size_t next = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < kShown; ++i) {
            filelist::PShellItem& row = *rows[(next + i) % rows.size()];
            filelist::ReadTypeName(row, 1);
            filelist::ReadTypeByContent(row);
            benchmark::DoNotOptimize(row.TypeName);
        }
        next += kShown;
    }
    state.counters["us_per_row"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kShown,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    filelist::ClearFolderItems(rows);
}

// Filter 1 over a folder of modules: one icon test per module.
void BM_ListModules_Filter1(benchmark::State& state) {
    Bound bound(ModuleFolder());
    filelist::FilterRule rule;
    rule.mode = filelist::kFilesWithIcons;
    rule.testIcons = [](const std::string& path) { return icons::IconCollection::TestIcons(path); };
    size_t listed = 0;
    for (auto _ : state) {
        filelist::FolderItemList rows = ListAndSort(bound, rule);
        listed = rows.size();
        filelist::ClearFolderItems(rows);
    }
    state.counters["modules"] = static_cast<double>(listed);
}

// The heap the rows of the large folder hold once listed (and sorted).
void BM_LargeFolderRowsMemory(benchmark::State& state) {
    Bound bound(LargeFolder());
    double megabytes = 0;
    for (auto _ : state) {
        size_t before = mallinfo2().uordblks;
        filelist::FolderItemList rows = ListAndSort(bound, filelist::FilterRule{});
        size_t after = mallinfo2().uordblks;
        megabytes = static_cast<double>(after - before) / (1024.0 * 1024.0);
        filelist::ClearFolderItems(rows);
    }
    state.counters["MB"] = megabytes;
}

// A view of 100,000 rows scrolled page by page in each view style: the rows
// the model is asked for per page shown.
void BM_ScrollLargeList(benchmark::State& state) {
    const auto style = static_cast<filelist::ViewStyle>(state.range(0));
    std::set<int> asked;
    filelist::FileListModel::Source source;
    source.dataHint = [&asked](int first, int last) {
        for (int row = first; row <= last; ++row) {
            asked.insert(row);
        }
    };
    source.itemData = [](int row, bool details) {
        filelist::ListItem item;
        item.caption = "file" + std::to_string(row) + ".dat";
        if (details) {
            item.columns = {"1KB", "Data", "", "A"};
        }
        return item;
    };
    filelist::FileListModel model(source);
    filelist::ListViewControl view;
    for (int column = 0; column < filelist::kColumnCount; ++column) {
        view.addColumn(QStringLiteral("c%1").arg(column), 80, Qt::AlignLeft);
    }
    view.setSourceModel(&model);
    view.setViewStyle(style);
    view.resize(600, 400);
    view.show();
    model.setItemCount(kLargeFolderFiles);
    QCoreApplication::processEvents();
    QAbstractItemView* current = view.currentView();
    QScrollBar* bar = style == filelist::ViewStyle::List ? current->horizontalScrollBar()
                                                         : current->verticalScrollBar();
    int pages = 0;
    for (auto _ : state) {
        bar->setValue(
            bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        current->viewport()->repaint();
        ++pages;
    }
    view.hide();
    state.counters["rows_asked_per_page"] = static_cast<double>(asked.size()) / (pages + 1);
    state.counters["rows"] = kLargeFolderFiles;
}

// Lets the window's events run until the pane has read the selection's icons
// (they are read on a worker and arrive between events).
void WaitUntilRead(TForm1& form) {
    while (form.findChild<iconpane::IconPane*>()->reading()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// Selecting a module of 1,800 icons in the window: the pane is filled by the
// reading worker in portions between the window's events, with the popup and
// the pane's model; compared with the engine alone.
void BM_FillPaneFromModule(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string module = dir.path().toStdString() + "/bitmaps.dll";
    std::filesystem::copy_file(std::string(BENCH_MODULE_DIR) + "/bitmaps.dll", module);
    TForm1 form({.path = module});
    form.show();
    QCoreApplication::processEvents();  // the path opens once the window shows
    filelist::FileList* files = form.findChild<filelist::FileList*>();
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    // The fastest run of each: the least disturbed by other work on the machine.
    double engineSeconds = 1e9;
    double paneSeconds = 1e9;
    // The engine alone refills its collection as the pane is refilled: the
    // previous icons go first.
    icons::IconCollection alone;
    bench::AppendFileIcons(alone, module);
    for (auto _ : state) {
        auto start = Clock::now();
        alone.clear();
        bench::AppendFileIcons(alone, module);
        auto middle = Clock::now();
        files->ListView1Click();
        WaitUntilRead(form);
        QCoreApplication::processEvents();  // the pane's first paint
        auto end = Clock::now();
        engineSeconds = std::min(engineSeconds, seconds(middle - start));
        paneSeconds = std::min(paneSeconds, seconds(end - middle));
        state.SetIterationTime(seconds(end - middle));
    }
    form.hide();
    state.counters["icons"] = form.findChild<iconpane::IconPane*>()->icons().IconCount;
    state.counters["engine_ms"] = 1000 * engineSeconds;
    state.counters["pane_ms"] = 1000 * paneSeconds;
    state.counters["overhead_pct"] = 100 * (paneSeconds - engineSeconds) / engineSeconds;
}

// The icon pane's view.
QListView* IconView(TForm1& form) {
    return form.findChild<QListView*>(QStringLiteral("ListView2"));
}

// Resident memory of this process in MB.
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// Selecting a file in the window and looking through the whole pane: the time
// until every entry is read (the click's own work), until the first screen of
// tiles is painted, and the memory the full pane holds above an empty one.
// Targets: for the large icon library all entries within 0.3 s, first tiles
// within 0.15 s, at most 20 MB; for each crafted file first tiles within 1 s
// and under 100 MB.
void OpenInPane(benchmark::State& state, const std::string& file) {
    QTemporaryDir dir;
    const std::string copy =
        dir.path().toStdString() + "/" + std::filesystem::path(file).filename().string();
    std::filesystem::copy_file(file, copy);
    TForm1 form({.path = copy});
    form.resize(1024, 768);
    form.show();
    QCoreApplication::processEvents();  // the path opens once the window shows
    filelist::FileList* files = form.findChild<filelist::FileList*>();
    QCoreApplication::processEvents();
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    double entriesSeconds = 1e9, tilesSeconds = 1e9, emptyMb = 0, fullMb = 0, ownMb = 0;
    int pages = 0;
    for (auto _ : state) {
        form.findChild<iconpane::IconPane*>()->showIconsOf({});
        QCoreApplication::processEvents();
        malloc_trim(0);
        emptyMb = ResidentMb();
        auto start = Clock::now();
        files->ListView1Click();
        WaitUntilRead(form);
        auto read = Clock::now();
        IconView(form)->viewport()->repaint();
        auto painted = Clock::now();
        entriesSeconds = std::min(entriesSeconds, seconds(read - start));
        tilesSeconds = std::min(tilesSeconds, seconds(painted - start));
        state.SetIterationTime(seconds(painted - start));
        // The rest of the tiles are placed in batches between events.
        QScrollBar* bar = IconView(form)->verticalScrollBar();
        for (int unchanged = 0, last = -1; unchanged < 3;) {
            QCoreApplication::processEvents();
            unchanged = bar->maximum() == last ? unchanged + 1 : 0;
            last = bar->maximum();
        }
        // Every row shown once, page by page.
        pages = 0;
        for (int value = 0;; value += bar->pageStep()) {
            ++pages;
            bar->setValue(std::min(value, bar->maximum()));
            IconView(form)->viewport()->repaint();
            if (value >= bar->maximum()) {
                break;
            }
        }
        malloc_trim(0);
        fullMb = std::max(fullMb, ResidentMb() - emptyMb);
        // Qt's own cache of drawn pixmaps (bounded by its limit, 10 MB by
        // default) holds a copy of each tile painted; what is left without it
        // is the pane's own.
        QPixmapCache::clear();
        malloc_trim(0);
        ownMb = std::max(ownMb, ResidentMb() - emptyMb);
    }
    form.hide();
    state.counters["icons"] = form.findChild<iconpane::IconPane*>()->icons().IconCount;
    state.counters["entries_ms"] = 1000 * entriesSeconds;
    state.counters["first_tiles_ms"] = 1000 * tilesSeconds;
    state.counters["full_pane_MB"] = fullMb;
    state.counters["without_qt_pixmap_cache_MB"] = ownMb;
    state.counters["pages_scrolled"] = pages;
    state.counters["pictures_cached"] =
        static_cast<double>(form.findChild<iconpane::IconPane*>()->icons().ImageList5.cachedCount());
}

void BM_PaneOfLargeIconLibrary(benchmark::State& state) {
    OpenInPane(state, bench::LargeIconLibrary());
}

// The start of the window with the large icon library as its argument, as
// main() starts it, until the first screen of tiles is painted (target:
// 200 ms for the whole program, whose own start before the window is not in
// this measure): the window's construction, its showing, the argument's
// opening (tree, file list, selection, reading started), the wait for the
// first records and the paint; the best of the runs, and the first run
// (cold_first_tiles_ms, the one a real start is), when run before the other
// window benchmarks. bare_ms is a plain window of a list view made and shown
// the same way, the floor of the window's part.
void BM_StartWithLargeIconLibrary(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string copy = dir.path().toStdString() + "/" +
                             std::filesystem::path(bench::LargeIconLibrary()).filename().string();
    std::filesystem::copy_file(bench::LargeIconLibrary(), copy);
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return 1000 * std::chrono::duration<double>(d).count(); };
    double built = 1e9, shown = 1e9, opened = 1e9, read = 1e9, painted = 1e9, bare = 1e9;
    double cold = -1;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            QWidget window;
            QListView list(&window);
            window.show();
            QCoreApplication::processEvents();
            list.viewport()->repaint();
            bare = std::min(bare, ms(Clock::now() - t0));
        }
        t0 = Clock::now();
        TForm1 form({.path = copy});
        auto t1 = Clock::now();
        form.show();
        auto t2 = Clock::now();
        // The first events: the window's first paint and the path it opens
        // once it shows.
        QCoreApplication::processEvents();
        auto t3 = Clock::now();
        const iconpane::IconPane* pane = form.findChild<iconpane::IconPane*>();
        while (pane->icons().IconCount == 0 && pane->reading()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        auto t4 = Clock::now();
        IconView(form)->viewport()->repaint();
        auto t5 = Clock::now();
        built = std::min(built, ms(t1 - t0));
        shown = std::min(shown, ms(t2 - t1));
        opened = std::min(opened, ms(t3 - t2));
        read = std::min(read, ms(t4 - t3));
        painted = std::min(painted, ms(t5 - t0));
        cold = cold < 0 ? ms(t5 - t0) : cold;
        state.SetIterationTime((t5 - t0).count() / 1e9);
        WaitUntilRead(form);
        form.hide();
    }
    state.counters["construct_ms"] = built;
    state.counters["show_ms"] = shown;
    state.counters["open_argument_ms"] = opened;
    state.counters["first_records_ms"] = read;
    state.counters["first_tiles_ms"] = painted;
    state.counters["cold_first_tiles_ms"] = cold;
    state.counters["bare_ms"] = bare;
}

// Milliseconds from starting program (with its arguments and the environment
// variables given on top of this process's) until it writes "first tiles
// painted" to standard error; -1 when it ends or takes over 10 s first. The
// program is then ended.
double MillisecondsToFirstTiles(const std::vector<std::string>& command,
                                const std::vector<std::string>& environment) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return -1;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], 2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        for (const std::string& setting : environment) {
            ::putenv(const_cast<char*>(setting.c_str()));
        }
        std::vector<char*> argv;
        for (const std::string& argument : command) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    double result = -1;
    std::string seen;
    char buffer[4096];
    pollfd wait{pipeEnds[0], POLLIN, 0};
    while (::poll(&wait, 1, 10000) > 0) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        seen.append(buffer, static_cast<size_t>(n));
        if (seen.find("first tiles painted") != std::string::npos) {
            result =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            break;
        }
    }
    ::close(pipeEnds[0]);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return result;
}

// The whole program started with the large icon library as its argument, in
// a home of its own, until its first tiles are painted (the goal: 200 ms),
// against a plain Qt window of icon tiles started the same way
// (bare_program_ms). Offscreen unless QT_QPA_PLATFORM says otherwise: under
// a display server (QT_QPA_PLATFORM=xcb) it is the figure a user sees.
void BM_ProgramStartWithLargeIconLibrary(benchmark::State& state) {
    QTemporaryDir home;
    const std::string root = home.path().toStdString();
    const std::vector<std::string> environment = {
        "HOME=" + root, "XDG_CONFIG_HOME=" + root + "/config", "XDG_DATA_HOME=" + root + "/data",
        "XDG_CACHE_HOME=" + root + "/cache", "QT_LOGGING_RULES=pixmarrow.timing.info=true"};
    double program = 1e9, bare = 1e9, cold = -1;
    for (auto _ : state) {
        const double bareRun = MillisecondsToFirstTiles({BARE_WINDOW}, environment);
        const double run =
            MillisecondsToFirstTiles({PIXMARROW, bench::LargeIconLibrary()}, environment);
        if (run < 0 || bareRun < 0) {
            state.SkipWithError("a program did not paint its tiles");
            return;
        }
        cold = cold < 0 ? run : cold;
        program = std::min(program, run);
        bare = std::min(bare, bareRun);
        state.SetIterationTime(run / 1000);
    }
    state.counters["program_first_tiles_ms"] = program;
    state.counters["cold_program_first_tiles_ms"] = cold;
    state.counters["bare_program_ms"] = bare;
}

void BM_PaneOfCraftedFile(benchmark::State& state) {
    const bench::CraftedFile& file = bench::CraftedFiles()[static_cast<size_t>(state.range(0))];
    state.SetLabel(file.name);
    OpenInPane(state, file.path);
}

// The search for icons in the folder of 700 modules (19 of them holding 2,255
// images) from the window, offscreen: the time until the search has ended
// with every icon in the pane and the first screen of tiles painted, the time
// until the first tiles showed, and the memory the pane holds above an empty
// one once every row was shown. Target: at most 2 s, the memory bounded as the
// pane of a selection is (pictures made when shown).
void BM_SearchModuleFolder(benchmark::State& state) {
    const std::string folder =
        std::filesystem::path(bench::ModuleFolderFiles().front()).parent_path().string();
    TForm1 form;
    form.resize(1024, 768);
    form.show();
    QCoreApplication::processEvents();
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    double searchSeconds = 1e9, firstSeconds = 1e9, fullMb = 0;
    for (auto _ : state) {
        form.findChild<iconpane::IconPane*>()->stopSearch();
        form.findChild<iconpane::IconPane*>()->showIconsOf({});
        QCoreApplication::processEvents();
        malloc_trim(0);
        const double emptyMb = ResidentMb();
        auto start = Clock::now();
        std::optional<Clock::time_point> first;
        form.findChild<iconpane::IconPane*>()->searchFolder(folder);
        while (form.findChild<iconpane::IconPane*>()->searchRunning()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (!first && IconView(form)->model()->rowCount() > 0) {
                IconView(form)->viewport()->repaint();
                first = Clock::now();
            }
        }
        IconView(form)->viewport()->repaint();
        auto end = Clock::now();
        searchSeconds = std::min(searchSeconds, seconds(end - start));
        firstSeconds = std::min(firstSeconds, seconds(first.value_or(end) - start));
        state.SetIterationTime(seconds(end - start));
        if (form.findChild<iconpane::IconPane*>()->icons().IconCount != bench::kFolderImages) {
            state.SkipWithError("the search did not find every image");
            break;
        }
        // Every row shown once, page by page, as a user looks through them.
        QScrollBar* bar = IconView(form)->verticalScrollBar();
        for (int unchanged = 0, last = -1; unchanged < 3;) {
            QCoreApplication::processEvents();
            unchanged = bar->maximum() == last ? unchanged + 1 : 0;
            last = bar->maximum();
        }
        for (int value = 0;; value += bar->pageStep()) {
            bar->setValue(std::min(value, bar->maximum()));
            IconView(form)->viewport()->repaint();
            if (value >= bar->maximum()) {
                break;
            }
        }
        QPixmapCache::clear();
        malloc_trim(0);
        fullMb = std::max(fullMb, ResidentMb() - emptyMb);
    }
    form.hide();
    state.counters["icons"] = form.findChild<iconpane::IconPane*>()->icons().IconCount;
    state.counters["search_ms"] = 1000 * searchSeconds;
    state.counters["first_tiles_ms"] = 1000 * firstSeconds;
    state.counters["full_pane_MB"] = fullMb;
    state.counters["pictures_cached"] =
        static_cast<double>(form.findChild<iconpane::IconPane*>()->icons().ImageList5.cachedCount());
}

}  // namespace

BENCHMARK(BM_SearchModuleFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaneOfLargeIconLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartWithLargeIconLibrary)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ProgramStartWithLargeIconLibrary)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_PaneOfCraftedFile)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_FillPaneFromModule)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_ListLargeFolder_Filter0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListExtensionlessFolder_Filter0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TypeShownRowsByContent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListModules_Filter1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeFolderRowsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScrollLargeList)
    ->Arg(static_cast<int>(filelist::ViewStyle::Icon))
    ->Arg(static_cast<int>(filelist::ViewStyle::SmallIcon))
    ->Arg(static_cast<int>(filelist::ViewStyle::List))
    ->Arg(static_cast<int>(filelist::ViewStyle::Report))
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The window keeps its settings in a home of its own, not the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QApplication application(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
