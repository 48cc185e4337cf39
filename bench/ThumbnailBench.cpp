// The thumbnailer as file managers run it, once per visible file: the whole
// program (start, choice, decoding, scaling, PNG) for a typical program and
// for a large icon library, at the normal (128) and large (256) sizes, the
// crafted files, and a system library beside a crowded SystemResources
// folder. Targets on this 2-core machine: 20 ms for the program, 60 ms for
// the library, 100 ms for any crafted file, 20 ms for the system library.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchMain.h"
#include "platform/winres/Module.h"
#include "support/ImageBlocks.h"
#include "support/PeBuilder.h"
#include "support/TestFiles.h"
#include "thumbnailer/Thumbnail.h"

extern char** environ;

namespace {

// A program's resources as a modern one has them: its main group of 16 to
// 256 pixels (the largest a PNG image) and a few more groups for documents.
const std::string& TypicalProgram() {
    static bench::TempFolder folder;
    static const std::string path = [] {
        auto pixel = [](int x, int y) {
            return static_cast<gfx::Argb>(0xFF000000u | (x * 997 + y * 131) % 0xFFFFFF);
        };
        pixtest::PeBuilder builder;
        std::vector<pixtest::Bytes> images;
        for (int side : {16, 24, 32, 48, 64}) {
            images.push_back(
                pixtest::MakeDibBlock(side, side, pixtest::DibFormat::Argb32, pixel, {}));
            images.push_back(pixtest::MakeDibBlock(
                side, side, pixtest::DibFormat::Indexed8,
                [](int x, int y) { return 0xFF000000u | ((x + y) % 16) * 0x101010u; }, {}));
        }
        images.push_back(pixtest::MakePngBlock(256, 256, pixel));
        std::vector<pixtest::GroupEntry> entries;
        for (size_t i = 0; i < images.size(); ++i) {
            builder.addIds(winres::RT_ICON, static_cast<uint16_t>(i + 1), 1,
                           builder.addData(images[i]));
            entries.push_back(
                {pixtest::DirectoryEntryFor(images[i]), static_cast<uint16_t>(i + 1)});
        }
        builder.addIds(winres::RT_GROUP_ICON, 1, 8,
                       builder.addData(pixtest::MakeGroupIconDir(entries)));
        std::string file = folder.file("program.exe");
        pixtest::WriteFileBytes(file, builder.build());
        return file;
    }();
    return path;
}

// A Windows folder whose SystemResources folder holds 100,000 entries beside
// shell32.dll.mun, the resource module of System32/shell32.dll; System32 also
// holds notepad.exe, which has none. Both libraries are the typical program.
struct CrowdedWindows {
    bench::TempFolder folder;
    std::string withModule;
    std::string withoutModule;

    CrowdedWindows() {
        const std::string windows = folder.file("Windows");
        const std::string system = windows + "/System32";
        const std::string resources = windows + "/SystemResources";
        std::filesystem::create_directories(system);
        std::filesystem::create_directories(resources);
        withModule = system + "/shell32.dll";
        withoutModule = system + "/notepad.exe";
        for (const std::string& copy :
             {withModule, withoutModule, resources + "/shell32.dll.mun"}) {
            std::filesystem::copy_file(TypicalProgram(), copy);
        }
        for (int i = 0; i < 100'000; ++i) {
            const std::string name = resources + "/library" + std::to_string(i) + ".dll.mun";
            pixtest::WriteFileBytes(name, {});
        }
    }
};

const CrowdedWindows& Crowded() {
    static const CrowdedWindows windows;
    return windows;
}

// Runs the thumbnailer at size pixels; a run without a picture counts as a
// failure unless none is expected.
void RunThumbnailer(benchmark::State& state, const std::string& input, int64_t pixels,
                    bool expectPicture = true) {
    const std::string size = std::to_string(pixels);
    bench::TempFolder out;
    const std::string output = out.file("thumb.png");
    for (auto _ : state) {
        std::vector<char*> argv{const_cast<char*>(THUMBNAILER),    const_cast<char*>("-s"),
                                const_cast<char*>(size.c_str()),   const_cast<char*>(input.c_str()),
                                const_cast<char*>(output.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, THUMBNAILER, nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the thumbnailer");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || (expectPicture && WEXITSTATUS(status) != 0)) {
            state.SkipWithError("the thumbnailer failed");
            return;
        }
    }
}

void BM_ThumbnailerTypicalProgram(benchmark::State& state) {
    RunThumbnailer(state, TypicalProgram(), state.range(0));
}

void BM_ThumbnailerLargeLibrary(benchmark::State& state) {
    RunThumbnailer(state, bench::LargeIconLibrary(), state.range(0));
}

// The crafted files of the engine's benchmark, the worst a file manager can
// meet: each answers within 100 ms, most with "no icon".
void BM_ThumbnailerCraftedFile(benchmark::State& state) {
    const bench::CraftedFile& file = bench::CraftedFiles()[static_cast<size_t>(state.range(0))];
    state.SetLabel(file.name);
    RunThumbnailer(state, file.path, 128, /*expectPicture=*/false);
}

// A system library beside a SystemResources folder of 100,000 entries: with
// its resource module under its exact name (0) no more of the folder is read;
// without one (1) the folder is searched for the name in any case, at most
// its first 16,384 entries.
void BM_ThumbnailerCrowdedSystemResources(benchmark::State& state) {
    const bool withModule = state.range(0) == 0;
    state.SetLabel(withModule ? "shell32.dll.mun" : "no resource module");
    RunThumbnailer(state, withModule ? Crowded().withModule : Crowded().withoutModule, 128);
}

// The thumbnail alone, in the process: choice, decoding and scaling.
void BM_MakeThumbnailLargeLibrary(benchmark::State& state) {
    const std::string& library = bench::LargeIconLibrary();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            thumbnail::MakeThumbnail(library, static_cast<int>(state.range(0))));
    }
}

}  // namespace

BENCHMARK(BM_ThumbnailerTypicalProgram)
    ->Arg(128)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ThumbnailerLargeLibrary)
    ->Arg(128)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ThumbnailerCraftedFile)
    ->DenseRange(0, 8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ThumbnailerCrowdedSystemResources)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MakeThumbnailLargeLibrary)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv);
}
