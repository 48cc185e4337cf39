// Cost of the engine on large and crafted files, each held against a floor or
// a target: exporting every image of a large icon library as icon files
// against plain writes of the same bytes, listing a folder of modules against
// mapping each and walking its resource directory, the extractor's peak
// memory, and the crafted files that claim far more than they hold.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchMain.h"
#include "FileIcons.h"
#include "icons/IconSources.h"
#include "platform/winres/Module.h"
#include "support/TestFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// What a run of the extractor cost: wall time and peak resident memory.
struct RunCost {
    int status = -1;
    double seconds = 0;
    double peakMb = 0;
};

// wait4 reports as a child's peak memory at least that of the process it was
// forked from, so the extractor is started by a small launcher forked at the
// start, before the benchmark's files fill this process.
class Launcher {
public:
    void start() {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            serve(toChild[0], fromChild[1]);
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        out_ = toChild[1];
        in_ = fromChild[0];
    }

    void stop() {
        if (pid_ > 0) {
            ::close(out_);
            ::close(in_);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    RunCost run(const std::vector<std::string>& args) {
        RunCost cost;
        uint32_t count = static_cast<uint32_t>(args.size());
        writeAll(out_, &count, sizeof count);
        for (const std::string& arg : args) {
            uint32_t size = static_cast<uint32_t>(arg.size());
            writeAll(out_, &size, sizeof size);
            writeAll(out_, arg.data(), size);
        }
        readAll(in_, &cost, sizeof cost);
        return cost;
    }

private:
    static void writeAll(int fd, const void* data, size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            ssize_t n = ::write(fd, p, size);
            if (n <= 0) {
                return;
            }
            p += n;
            size -= static_cast<size_t>(n);
        }
    }
    static bool readAll(int fd, void* data, size_t size) {
        char* p = static_cast<char*>(data);
        while (size > 0) {
            ssize_t n = ::read(fd, p, size);
            if (n <= 0) {
                return false;
            }
            p += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    static void serve(int in, int out) {
        for (;;) {
            uint32_t count = 0;
            if (!readAll(in, &count, sizeof count)) {
                return;
            }
            std::vector<std::string> args(count);
            for (std::string& arg : args) {
                uint32_t size = 0;
                readAll(in, &size, sizeof size);
                arg.resize(size);
                readAll(in, arg.data(), size);
            }
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            RunCost cost;
            auto start = Clock::now();
            pid_t pid = ::fork();
            if (pid == 0) {
                int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 1);
                ::dup2(null, 2);
                ::execv(argv[0], argv.data());
                ::_exit(127);
            }
            int status = 0;
            struct rusage usage {};
            ::wait4(pid, &status, 0, &usage);
            cost.seconds = Seconds(Clock::now() - start);
            cost.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            cost.peakMb = usage.ru_maxrss / 1024.0;
            writeAll(out, &cost, sizeof cost);
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
};

Launcher g_launcher;

RunCost RunExtractor(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = {EXTRACTOR};
    args.insert(args.end(), arguments.begin(), arguments.end());
    return g_launcher.run(args);
}

// The files of a folder as the plain writer's bundle: for each, the name's
// length, the name, the content's length and the content.
std::vector<uint8_t> BundleOf(const std::string& folder, size_t& files) {
    std::vector<uint8_t> bundle;
    auto put32 = [&bundle](size_t value) {
        const auto v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) {
            bundle.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::vector<uint8_t> content = pixtest::ReadFileBytes(entry.path().string());
        put32(name.size());
        bundle.insert(bundle.end(), name.begin(), name.end());
        put32(content.size());
        bundle.insert(bundle.end(), content.begin(), content.end());
        ++files;
    }
    return bundle;
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::syncfs(fd);
    ::close(fd);
}

// Exporting all 1,840 images as icon files against the floor (target: at most
// 1.5 times), whole program against whole program, both started the same way:
// `pixmarrow-extract -q -f ico` (each file whole or not at all, nothing
// flushed) against a program that writes the same files' bytes, held in one
// mapped bundle, with plain writes.
void BM_ExportLibraryAsIconFiles(benchmark::State& state) {
    const std::string& module = bench::LargeIconLibrary();
    bench::TempFolder work;
    const std::string bundle = work.file("bundle");
    size_t files = 0;
    {
        const std::string first = work.file("first");
        RunExtractor({"-q", "-f", "ico", "-o", first, module});
        pixtest::WriteFileBytes(bundle, BundleOf(first, files));
        std::filesystem::remove_all(first);
    }
    double exportSeconds = 1e9, floorSeconds = 1e9;
    int run = 0;
    for (auto _ : state) {
        const std::string a = work.file("export" + std::to_string(run));
        const std::string b = work.file("floor" + std::to_string(run));
        std::filesystem::create_directory(b);
        SyncFolder(work.path());
        // Which goes first alternates: files just removed make the next
        // creations in the file system dearer.
        auto exportRun = [&] {
            RunCost cost = RunExtractor({"-q", "-f", "ico", "-o", a, module});
            exportSeconds = std::min(exportSeconds, cost.seconds);
            SyncFolder(work.path());
        };
        auto floorRun = [&] {
            RunCost cost = g_launcher.run({PLAIN_WRITER, bundle, b});
            floorSeconds = std::min(floorSeconds, cost.seconds);
            SyncFolder(work.path());
        };
        if (run++ % 2 == 0) {
            exportRun();
            floorRun();
        } else {
            floorRun();
            exportRun();
        }
        std::filesystem::remove_all(a);
        std::filesystem::remove_all(b);
        SyncFolder(work.path());
    }
    state.counters["files"] = static_cast<double>(files);
    state.counters["export_ms"] = 1000 * exportSeconds;
    state.counters["floor_ms"] = 1000 * floorSeconds;
    state.counters["ratio"] = exportSeconds / floorSeconds;
}

// The lines of --list for the files, in process.
size_t ListLines(const std::vector<std::string>& files) {
    icons::IconCollection collection;
    std::string out;
    size_t lines = 0;
    for (const std::string& path : files) {
        collection.clear();
        bench::AppendFileIcons(collection, path);
        for (const icons::TFoundFile& found : collection.FoundIcons) {
            out += icons::IconEntryOf(found);
            out += '\t';
            out += icons::FoundFileCaption(found);
            out += '\n';
            ++lines;
        }
        out.clear();
    }
    return lines;
}

// The floor of a listing: each file mapped and its icons' directory walked to
// their data.
size_t WalkDirectories(const std::vector<std::string>& files) {
    size_t found = 0;
    for (const std::string& path : files) {
        auto opened = winres::Module::open(path);
        if (!opened) {
            continue;
        }
        const std::unique_ptr<winres::Module>& module = opened.value();
        for (const winres::ResourceName& name : module->enumNames(winres::RT_ICON)) {
            found += module->find(winres::RT_ICON, name).has_value() ? 1 : 0;
        }
    }
    return found;
}

// --list over 700 modules against the floor (target: at most 3 times).
void BM_ListModuleFolder(benchmark::State& state) {
    const std::vector<std::string>& files = bench::ModuleFolderFiles();
    double listSeconds = 1e9, floorSeconds = 1e9;
    size_t lines = 0, walked = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        lines = ListLines(files);
        auto t1 = Clock::now();
        walked = WalkDirectories(files);
        auto t2 = Clock::now();
        listSeconds = std::min(listSeconds, Seconds(t1 - t0));
        floorSeconds = std::min(floorSeconds, Seconds(t2 - t1));
    }
    RunCost program = RunExtractor([&] {
        std::vector<std::string> args = {"--list"};
        args.insert(args.end(), files.begin(), files.end());
        return args;
    }());
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["images_walked"] = static_cast<double>(walked);
    state.counters["list_ms"] = 1000 * listSeconds;
    state.counters["floor_ms"] = 1000 * floorSeconds;
    state.counters["ratio"] = listSeconds / floorSeconds;
    state.counters["program_ms"] = 1000 * program.seconds;
}

// Peak memory of the extractor exporting the library, given once and ten
// times (target: at most 30 MB each).
void BM_ExtractorPeakMemory(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    bench::TempFolder out;
    RunCost cost;
    for (auto _ : state) {
        std::vector<std::string> args = {"-f", "ico", "--force", "-o", out.path()};
        for (int i = 0; i < copies; ++i) {
            args.push_back(bench::LargeIconLibrary());
        }
        cost = RunExtractor(args);
        state.SetIterationTime(cost.seconds);
    }
    state.counters["status"] = cost.status;
    state.counters["peak_MB"] = cost.peakMb;
    state.counters["wall_ms"] = 1000 * cost.seconds;
}

// --list of each crafted file (target: under 1 s and 100 MB each).
void BM_ListCraftedFile(benchmark::State& state) {
    const bench::CraftedFile& file = bench::CraftedFiles()[static_cast<size_t>(state.range(0))];
    state.SetLabel(file.name);
    RunCost cost;
    for (auto _ : state) {
        cost = RunExtractor({"--list", file.path});
        state.SetIterationTime(cost.seconds);
    }
    state.counters["status"] = cost.status;
    state.counters["peak_MB"] = cost.peakMb;
    state.counters["wall_ms"] = 1000 * cost.seconds;
}

// --groups --list, then --groups (saving every group), of each crafted file
// (target: under 1 s and 100 MB each; a group file beyond the limits is
// refused, so the save's status is 1 for the files of shared groups).
void BM_GroupsOfCraftedFile(benchmark::State& state) {
    const bench::CraftedFile& file = bench::CraftedFiles()[static_cast<size_t>(state.range(0))];
    const bool save = state.range(1) != 0;
    state.SetLabel(file.name + (save ? " save" : " list"));
    bench::TempFolder out;
    RunCost cost;
    for (auto _ : state) {
        cost = save ? RunExtractor({"--groups", "-q", "--force", "-o", out.path(), file.path})
                    : RunExtractor({"--groups", "--list", "-q", file.path});
        state.SetIterationTime(cost.seconds);
    }
    state.counters["status"] = cost.status;
    state.counters["peak_MB"] = cost.peakMb;
    state.counters["wall_ms"] = 1000 * cost.seconds;
}

// Exporting the 2,000 entries that share one 1024 x 1024 PNG image as icon
// files (target: within 2 s).
void BM_ExportSharedPngModule(benchmark::State& state) {
    const char* format = state.range(0) == 0 ? "ico" : "bmp";
    state.SetLabel(format);
    bench::TempFolder out;
    RunCost cost;
    for (auto _ : state) {
        cost = RunExtractor({"-f", format, "--force", "-o", out.path(), bench::SharedPngModule()});
        state.SetIterationTime(cost.seconds);
    }
    state.counters["status"] = cost.status;
    state.counters["peak_MB"] = cost.peakMb;
    state.counters["wall_ms"] = 1000 * cost.seconds;
}

// Exporting every image of the 65,535-image icon file as bitmaps: each row
// reads its one image, not the whole file (no target of its own; it was
// quadratic).
void BM_ExportIconFileRowsAsBitmaps(benchmark::State& state) {
    const std::string& path = bench::CraftedFiles()[2].path;
    bench::TempFolder out;
    RunCost cost;
    for (auto _ : state) {
        cost = RunExtractor({"-f", "bmp", "--force", "-o", out.path(), path});
        state.SetIterationTime(cost.seconds);
    }
    state.counters["peak_MB"] = cost.peakMb;
    state.counters["wall_ms"] = 1000 * cost.seconds;
}

}  // namespace

BENCHMARK(BM_ExportLibraryAsIconFiles)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_ListModuleFolder)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExtractorPeakMemory)
    ->Arg(1)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ListCraftedFile)
    ->DenseRange(0, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_GroupsOfCraftedFile)
    ->ArgsProduct({{1, 4, 5, 6}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ExportSharedPngModule)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ExportIconFileRowsAsBitmaps)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
    g_launcher.start();
    const int status = bench::RunBenchmarks(argc, argv);
    g_launcher.stop();
    return status;
}
