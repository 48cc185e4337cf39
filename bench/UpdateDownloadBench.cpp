// The update download as a user starts it: "New version" answered Yes twice,
// then Save in the download dialog, which runs the transfer with its progress
// display into the target file. The server is the loopback server of the
// update tests on a thread of its own, sending a large generated body; the
// benchmark reports the rate of the transfer from Save until the dialog has
// closed, the file written and moved into place included.
//
// The benchmark runs offscreen in a temporary home folder; the target file
// lies in that folder (argument 0) or in /dev/shm (argument 1, memory only,
// without the disk's flush).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QThread>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "BenchMain.h"
#include "platform/registry/Registry.h"
#include "platform/ui/ScriptedDialogService.h"
#include "settings/SettingsStore.h"
#include "update/InternetUpdate.h"
#include "update/LoopbackHttpServer.h"
#include "state/WindowState.h"
#include "update/UpdateCheck.h"

namespace {

namespace fs = std::filesystem;
using platform::MessageAnswer;

std::string& HomeFolder() {
    static std::string home;
    return home;
}

// The loopback server on a thread of its own, so that its sending does not
// share the transfer's thread: the version file and a generated update file
// of the given size.
class ServerThread {
public:
    explicit ServerThread(uint64_t updateBytes) {
        std::promise<std::string> listening;
        std::future<std::string> baseUrl = listening.get_future();
        thread_.reset(QThread::create([updateBytes, &listening] {
            updatetest::LoopbackHttpServer server(1000, 24 * 3600 * 1000);
            server.Serve("/files/pixmarrowversion.txt", {200, "9.999\n"});
            updatetest::Response update{200, ""};
            update.kind = updatetest::Response::Kind::Generated;
            update.sendBytes = updateBytes;
            server.Serve("/files/Pixmarrow.exe", update);
            listening.set_value(server.Listen() ? server.BaseUrl() : std::string());
            QEventLoop loop;
            loop.exec();
        }));
        thread_->start();
        baseUrl_ = baseUrl.get();
    }
    ~ServerThread() {
        thread_->quit();
        thread_->wait();
    }
    const std::string& baseUrl() const { return baseUrl_; }

private:
    std::unique_ptr<QThread> thread_;
    std::string baseUrl_;
};

update::TForm12* ShownDownloadDialog(QWidget& owner) {
    for (update::TForm12* dialog : owner.findChildren<update::TForm12*>()) {
        if (dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// Runs act, then the events until the transfer it started has ended (at once
// when it started none or ended already).
void RunUntilTransferEnds(update::UpdateCheck& check, const std::function<void()>& act) {
    QEventLoop loop;
    bool running = false;
    QObject::connect(&check, &update::UpdateCheck::transferRunningChanged, &loop,
                     [&](bool nowRunning) {
                         running = nowRunning;
                         if (!nowRunning) {
                             loop.quit();
                         }
                     });
    act();
    if (running) {
        loop.exec();
    }
}

void BM_DownloadUpdate(benchmark::State& state) {
    const uint64_t size = static_cast<uint64_t>(state.range(0)) << 20;
    const fs::path folder = state.range(1) == 0 ? fs::path(HomeFolder()) : fs::path("/dev/shm");
    const fs::path target = folder / ("pix-update-bench-" + std::to_string(::getpid()) + ".exe");
    ServerThread server(size);
    if (server.baseUrl().empty()) {
        state.SkipWithError("no port on 127.0.0.1");
        return;
    }
    platform::Registry registry(HomeFolder() + "/config/pixmarrow/registry.reg");
    registry.OpenKey(settings::kOptionsKey, true);
    registry.WriteString("UpdateBaseUrl", server.baseUrl());
    registry.WriteString("Build", "0.000");
    registry.CloseKey();
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scopedDialogs(dialogs);
    QWidget owner;
    state::WindowState language;
    language.setGermanTexts(0);
    update::UpdateCheck check(&owner, registry, language);

    for (auto _ : state) {
        state.PauseTiming();
        dialogs.messageRequests.clear();
        dialogs.messageAnswers = {MessageAnswer::Yes, MessageAnswer::Yes};
        RunUntilTransferEnds(check, [&] { check.Run(); });
        update::TForm12* dialog = ShownDownloadDialog(owner);
        if (dialog == nullptr) {
            state.SkipWithError("no download dialog");
            break;
        }
        dialog->SetTargetPath(target.string());
        state.ResumeTiming();
        RunUntilTransferEnds(check, [&] { dialog->Button3->click(); });
        state.PauseTiming();
        std::error_code error;
        const uintmax_t written = fs::file_size(target, error);
        fs::remove(target, error);
        if (written != size || dialogs.messageRequests.size() != 2) {
            state.SkipWithError("the download failed");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(size) / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
// Sizes in MiB; the place of the target.
BENCHMARK(BM_DownloadUpdate)
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string pattern = (fs::temp_directory_path() / "pix-update-bench-XXXXXX").string();
    HomeFolder() = ::mkdtemp(pattern.data());
    fs::create_directories(HomeFolder() + "/config");
    fs::create_directories(HomeFolder() + "/cache");
    ::setenv("HOME", HomeFolder().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (HomeFolder() + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (HomeFolder() + "/cache").c_str(), 1);
    if (::chdir(HomeFolder().c_str()) != 0) {
        return 1;
    }

    int status = 0;
    {
        QApplication application(argc, argv);
        status = bench::RunBenchmarks(argc, argv);
    }
    fs::remove_all(HomeFolder());
    return status;
}
