// Speed of the icon engine on large modules: every image with its three
// pictures, and the file filter's quick test.

#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "FileIcons.h"
#include "icons/IconSources.h"

namespace {

std::string Module(const char* name) {
    return std::string(BENCH_MODULE_DIR) + "/" + name + ".dll";
}

// Every row's three pictures, as a pane scrolled through all its rows asks
// for them.
void MakeAllPictures(const icons::IconCollection& collection) {
    for (int row = 0; row < collection.IconCount; ++row) {
        benchmark::DoNotOptimize(&collection.ImageList5.icon(row));
        benchmark::DoNotOptimize(&collection.IconList32.icon(row));
        benchmark::DoNotOptimize(&collection.IconList16.icon(row));
    }
}

// Time per image of reading a file's icons, every picture made as well.
void GetAllIconsPerImage(benchmark::State& state, const char* name) {
    std::string path = Module(name);
    int images = 0;
    for (auto _ : state) {
        icons::IconCollection collection;
        bench::AppendFileIcons(collection, path);
        MakeAllPictures(collection);
        images = collection.IconCount;
        benchmark::DoNotOptimize(collection.FoundIcons.data());
    }
    state.SetItemsProcessed(state.iterations() * images);
    state.counters["images"] = images;
    state.counters["us_per_image"] = benchmark::Counter(
        static_cast<double>(state.iterations() * images),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_GetAllIcons_Bitmaps(benchmark::State& state) {
    GetAllIconsPerImage(state, "bitmaps");
}
void BM_GetAllIcons_Png256(benchmark::State& state) {
    GetAllIconsPerImage(state, "pngs");
}

void BM_GetAllIcons_Mixed(benchmark::State& state) {
    std::string bitmaps = Module("bitmaps");
    std::string pngs = Module("pngs");
    for (auto _ : state) {
        icons::IconCollection collection;
        bench::AppendFileIcons(collection, bitmaps);
        bench::AppendFileIcons(collection, pngs);
        MakeAllPictures(collection);
        benchmark::DoNotOptimize(collection.IconCount);
    }
}

// The entries alone, as --list and the pane's rows need them: no pixel is
// decoded.
void BM_EntriesOnly_Mixed(benchmark::State& state) {
    std::string bitmaps = Module("bitmaps");
    std::string pngs = Module("pngs");
    int images = 0;
    for (auto _ : state) {
        icons::IconCollection collection;
        bench::AppendFileIcons(collection, bitmaps);
        bench::AppendFileIcons(collection, pngs);
        images = collection.IconCount;
    }
    state.counters["us_per_image"] = benchmark::Counter(
        static_cast<double>(state.iterations() * images),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_TestIcons(benchmark::State& state) {
    std::string path = Module("bitmaps");
    for (auto _ : state) {
        benchmark::DoNotOptimize(icons::IconCollection::TestIcons(path));
    }
}

}  // namespace

BENCHMARK(BM_GetAllIcons_Bitmaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetAllIcons_Png256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetAllIcons_Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntriesOnly_Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TestIcons)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv);
}
