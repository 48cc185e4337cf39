// Reading icons on a worker: the records arrive in reading order and the
// owner is woken for them; a stop ends the reading at the next image and
// keeps what was read; the files may come in batches that wait.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "icons/IconReading.h"
#include "support/FileIcons.h"
#include "support/FoundRecords.h"

namespace icons {
namespace {

std::string FixtureModule(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name + "-x86_64.dll";
}

// Takes portions until the reading has ended (it wakes its owner at the end).
IconReading::Portion TakeAll(IconReading& reading) {
    IconReading::Portion all;
    for (int i = 0; i < 10000; ++i) {
        const bool finished = reading.finished();
        IconReading::Portion portion = reading.take();
        all.records.insert(all.records.end(), portion.records.begin(), portion.records.end());
        all.withoutIcons.insert(all.withoutIcons.end(), portion.withoutIcons.begin(),
                                portion.withoutIcons.end());
        all.filesRead += portion.filesRead;
        if (finished) {
            return all;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the reading did not end";
    return all;
}

TEST(IconReading, ReadsTheFilesInOrderAndWakesItsOwner) {
    std::atomic<int> wakes = 0;
    IconReading reading(
        IconReading::filesOf({FixtureModule("images"), "/no/such/file", FixtureModule("grouped")}),
        [&] { ++wakes; });
    IconReading::Portion all = TakeAll(reading);
    EXPECT_EQ(all.filesRead, 3);
    IconCollection expected;
    pixtest::AppendFileIcons(expected, FixtureModule("images"));
    pixtest::AppendFileIcons(expected, FixtureModule("grouped"));
    IconCollection got;
    got.append(std::move(all.records));
    EXPECT_EQ(pixtest::EntryLines(got), pixtest::EntryLines(expected));
    EXPECT_GT(wakes.load(), 0);
    // The file that gave nothing comes with its reason.
    ASSERT_EQ(all.withoutIcons.size(), 1u);
    EXPECT_EQ(all.withoutIcons[0].path, "/no/such/file");
    EXPECT_EQ(all.withoutIcons[0].reason.kind, pix::ReadErrorKind::NotRecognised);
}

TEST(IconReading, AStopEndsAReadingThatWaitsForFiles) {
    // The second batch never comes: only a stop ends the wait.
    std::mutex mutex;
    std::condition_variable_any never;
    int batches = 0;
    IconReading reading(
        [&](std::stop_token stop) {
            std::unique_lock lock(mutex);
            if (batches++ == 0) {
                return std::vector<FileToRead>{{FixtureModule("images"), nullptr}};
            }
            never.wait(lock, stop, [] { return false; });
            return std::vector<FileToRead>();
        },
        nullptr);
    for (int i = 0; i < 5000 && reading.take().filesRead == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reading.stop();
    EXPECT_TRUE(reading.finished());
}

TEST(ReadFileIcons, AStopRequestedBeforehandReadsNoImage) {
    std::stop_source stop;
    stop.request_stop();
    // Nothing was read, and no reason is looked for: the file was not read.
    FileIcons stopped = ReadFileIcons(FixtureModule("images"), {}, stop.get_token());
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped.value().empty());
    EXPECT_EQ(ReadFileIcons(FixtureModule("images")).value().size(), 6u);
}

}  // namespace
}  // namespace icons
