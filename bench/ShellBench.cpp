// Expanding a folder of 10,000 subfolders in the main window's folder tree:
// in "nested" each subfolder holds a folder of its own, so every new node
// needs its placeholder; in "empty" the subfolders are empty, so the check for
// subfolders opens each one. The expansion must read the expanded level only.
//
// The benchmark makes its folders in a temporary home folder at start and
// runs the window offscreen with that home.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchMain.h"
#include "app/MainWindow.h"
#include "foldertree/FolderTree.h"
#include "foldertree/TreeNode.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSubfolders = 10000;

std::string& HomeFolder() {
    static std::string home;
    return home;
}

void MakeBigFolder(const fs::path& big, bool nested) {
    char name[32];
    for (int i = 0; i < kSubfolders; ++i) {
        std::snprintf(name, sizeof name, "folder%05d", i);
        fs::create_directories(nested ? big / name / "inner" : big / name);
    }
}

bool IsPlaceholderOnly(const QTreeWidgetItem* node) {
    const foldertree::TreeNode* child =
        node->childCount() == 1 ? foldertree::AsTreeNode(node->child(0)) : nullptr;
    return child && child->isPlaceholder();
}

void ExpandFolderOf10000Subfolders(benchmark::State& state, const char* folder, bool nested) {
    TForm1 form;
    auto* tree = form.findChild<foldertree::FolderTree*>();
    QTreeWidgetItem* home = tree->treeView()->topLevelItem(1);
    home->setExpanded(true);
    QTreeWidgetItem* big = tree->FindNodeByPath(HomeFolder() + "/" + folder);
    if (!big) {
        state.SkipWithError("the big folder has no node");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        big->setExpanded(false);
        qDeleteAll(big->takeChildren());
        big->addChild(foldertree::TreeNode::MakePlaceholder());
        state.ResumeTiming();
        big->setExpanded(true);
    }
    int unread = 0;
    for (int i = 0; i < big->childCount(); ++i) {
        unread += IsPlaceholderOnly(big->child(i)) ? 1 : 0;
    }
    state.counters["nodes"] = big->childCount();
    // Nested: every new node still waits with its placeholder, nothing below
    // was read. Empty: no node has children.
    state.counters["nodes_not_read"] = nested ? unread : big->childCount() - unread;
}

void BM_ExpandFolderOf10000Subfolders_Nested(benchmark::State& state) {
    ExpandFolderOf10000Subfolders(state, "nested", true);
}
void BM_ExpandFolderOf10000Subfolders_Empty(benchmark::State& state) {
    ExpandFolderOf10000Subfolders(state, "empty", false);
}
BENCHMARK(BM_ExpandFolderOf10000Subfolders_Nested)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExpandFolderOf10000Subfolders_Empty)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string pattern = (fs::temp_directory_path() / "pix-shell-bench-XXXXXX").string();
    HomeFolder() = ::mkdtemp(pattern.data());
    fs::create_directories(HomeFolder() + "/config");
    ::setenv("HOME", HomeFolder().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (HomeFolder() + "/config").c_str(), 1);
    if (::chdir(HomeFolder().c_str()) != 0) {
        return 1;
    }
    MakeBigFolder(fs::path(HomeFolder()) / "nested", true);
    MakeBigFolder(fs::path(HomeFolder()) / "empty", false);

    int status = 0;
    {
        QApplication application(argc, argv);
        status = bench::RunBenchmarks(argc, argv);
    }
    fs::remove_all(HomeFolder());
    return status;
}
