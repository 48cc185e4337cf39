// The update command of the main window, driven as a user drives it: the
// "Datei" tool button, then "Neue Version verfügbar ?", the message boxes
// answered by the test, the download dialog's buttons. The update location is
// a server on 127.0.0.1 in the test process.

#include <signal.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/AppTestSupport.h"
#include "app/CloseOnSignal.h"
#include "app/MainWindow.h"
#include "app/UserInput.h"
#include "platform/ui/ScriptedDialogService.h"
#include "settings/SettingsStore.h"
#include "update/InternetUpdate.h"
#include "update/LoopbackHttpServer.h"
#include "state/WindowState.h"
#include "update/UpdateCheck.h"
#include "update/UpdateRules.h"

namespace {

namespace fs = std::filesystem;
using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using update::TForm12;
using updatetest::LoopbackHttpServer;
using updatetest::Response;

// The server's table is keyed by these paths, and the first window test compares them with the
// paths the server recorded, so they must match what the update asks for below the base URL.
constexpr char kVersionPath[] = "/files/pixmarrowversion.txt";
constexpr char kUpdatePath[] = "/files/Pixmarrow.exe";

// The bytes run 0, 7, 14 and so on and start again after 251 of them. As 251 is prime, a block
// lost or repeated at a power of two shifts the pattern and shows in a comparison: 256 bytes
// further on, the values differ.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 % 251);
    }
    return bytes;
}

// A file that cannot be opened gives an empty string, the same as an empty file, so tests that
// care about the difference ask fs::exists().
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// Runs act and lets the events run until the transfer it started has ended;
// at once when it started none.
void RunUntilTransferEnds(update::UpdateCheck& check, const std::function<void()>& act) {
    // The spy has to be connected before act runs, because the transfer can announce its start
    // while act is still on the stack.
    QSignalSpy running(&check, &update::UpdateCheck::transferRunningChanged);
    act();
    // The last signal decides: true means still running, false means ended. Waiting this way runs
    // the event loop, which the server in this thread needs to answer at all. After a minute the
    // test is marked as failed but goes on.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return running.empty() || !running.last().value(0).toBool(); }, 60000))
        << "the transfer did not end";
}

// The window's update command.
update::UpdateCheck& UpdateCommand(TForm1& form) {
    // The command is a child object of the window, so the reference is good for as long as the
    // window lives and no longer.
    auto* check = form.findChild<update::UpdateCheck*>(QStringLiteral("UpdateCheck"));
    EXPECT_NE(check, nullptr);
    return *check;
}

// The "Datei" tool button and its item "Neue Version verfügbar ?".
QToolButton* fileButton(TForm1& form) {
    return apptest::Find<QToolButton>(&form, "ToolButton1");
}

// The item is looked up by its object name and not by its caption, so the same helper serves the
// English window.
QAction* newVersionItem(TForm1& form) {
    return apptest::FindAction(&form, "NeueVersionverfgbar1");
}

// The language of the update check on its own.
const state::WindowState& englishState() {
    // Made on the first call and kept until the process ends, so a check may hold the reference
    // for as long as it likes. The 0 switches the texts to English.
    static state::WindowState* english = [] {
        auto* state = new state::WindowState;
        state->setGermanTexts(0);
        return state;
    }();
    return *english;
}

// "Speichern" of the download dialog, until the download has ended.
void Save(update::UpdateCheck& check, TForm12* dialog) {
    RunUntilTransferEnds(check, [&] { QTest::mouseClick(dialog->Button3, Qt::LeftButton); });
}

// The window's download dialog that is shown (an earlier one is hidden);
// null when none is.
TForm12* ShownDownloadDialog(TForm1& form) {
    for (TForm12* dialog : form.findChildren<TForm12*>()) {
        if (dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// Gives a test its own home, a scripted answer to message boxes and a listening server; start()
// then builds the window against them. The server object is shared by the cases a test loops over,
// so they draw on one budget of 16 requests and 60 seconds: three ways of cancelling with three
// requests each already use nine.
class UpdateWindowTest : public apptest::FreshHomeTest {
protected:
    // The base class goes first because installDir() is used right after it. Cache and desktop are
    // placed beside the install folder, under one root, so that the program's files land where the
    // helpers below look for them.
    void SetUp() override {
        FreshHomeTest::SetUp();
        const fs::path root = installDir().parent_path();
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        desktop = root / "Desktop";
        // The folder must exist even if nothing is ever stored in it: filesIn() iterates over it
        // and would throw for a missing one.
        fs::create_directories(desktop);
        // The service is set for the whole process and points at a member of this fixture, so
        // TearDown() has to take it back before the fixture is destroyed.
        platform::SetDialogService(&dialogs);
        ASSERT_TRUE(server.Listen());
    }

    // The window goes first, while the scripted service is still in place to take any message box
    // raised on the way out. The base class comes last, as the reverse of SetUp().
    void TearDown() override {
        form_.reset();
        platform::SetDialogService(nullptr);
        FreshHomeTest::TearDown();
    }

    // The options the check reads; an empty build leaves "Build" out.
    void writeOptions(const std::string& build) {
        platform::Registry registry(registryFile());
        ASSERT_TRUE(registry.OpenKey(settings::kOptionsKey, true));
        registry.WriteString("UpdateBaseUrl", server.BaseUrl());
        // Cases in a loop share one registry file, so a build written by an earlier case has to be
        // deleted, not just left unwritten, for the program's own version to apply.
        if (build.empty()) {
            registry.DeleteValue("Build");
        } else {
            registry.WriteString("Build", build);
        }
        registry.CloseKey();
    }

    // The options are written before the window is built, so that it finds them. A second call
    // replaces the window: references to the former one, and to its dialogs, end here. The new
    // window is constructed before the old one is destroyed.
    TForm1& start(const std::string& build = "2.306") {
        writeOptions(build);
        form_ = std::make_unique<TForm1>();
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        return *form_;
    }

    // "Datei", then "Neue Version verfügbar ?", until the version check has
    // ended.
    void chooseNewVersion(TForm1& form) {
        // Finding the button and the item happens inside the lambda, after the spy is connected;
        // the click itself may already start the transfer.
        RunUntilTransferEnds(UpdateCommand(form), [&] {
            apptest::ClickToolButtonMenuItem(fileButton(form), newVersionItem(form));
        });
    }

    // The download dialog shown; null when none is.
    static TForm12* openDialog(TForm1& form) { return ShownDownloadDialog(form); }

    // The texts come in the order the boxes were shown since the record was last cleared, so
    // back() is the latest message.
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> texts;
        for (const auto& request : dialogs.messageRequests) {
            texts.push_back(request.text);
        }
        return texts;
    }

    // Lies below the XDG_CACHE_HOME that SetUp() sets; the two must change together.
    fs::path versionCopy() const {
        return installDir().parent_path() / "cache" / "pixmarrow" / "pixmarrowversion.txt";
    }
    fs::path proposedTarget() const { return desktop / "PixmarrowUpdate.exe"; }

    // The window goes, as at the end of the program.
    void endProgram() { form_.reset(); }

    // Files of a folder other than the ones named: left-over temporary files.
    static std::vector<std::string> filesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator promises no order, while the tests compare the result with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    platform::ScriptedDialogService dialogs;
    LoopbackHttpServer server;
    fs::path desktop;

private:
    // Declared after the dialogs and the server it uses, so it would be destroyed before them even
    // if TearDown() had not reset it.
    std::unique_ptr<TForm1> form_;
};

const std::string kConsentGerman =
    "Prüfe auf neue Version. Stellen Sie sicher, dass Sie mit dem Internet verbunden sind !";
// The line break and the two blanks at the end belong to the text; the comparisons are exact.
const std::string kFailedGerman = "Fehler bei der Datenübertragung !\n  ";
const std::string kFailedEnglish = "Error connecting with internet !\n  ";
const std::string kNewerGerman =
    "Es wurde eine neue Version gefunden !\n\nUpdate nun herunterladen ?";

// The complete good path: consent, question, dialog, Save. The two Yes answers are used up in that
// order by the two message boxes, and the download itself must add no third.
TEST_F(UpdateWindowTest, NewerVersionYesTwiceAndSaveStoresTheWholeFileOnTheDesktop) {
    const std::string program = Pattern(3000);
    server.Serve(kVersionPath, {200, "2.307\r\n"});
    server.Serve(kUpdatePath, {200, program});
    TForm1& form = start("2.306");
    dialogs.messageAnswers = {MessageAnswer::Yes, MessageAnswer::Yes};
    chooseNewVersion(form);

    // An ASSERT, because the lines below index into the record and must not run when a box is
    // missing.
    ASSERT_EQ(dialogs.messageRequests.size(), 2u);
    const auto& consent = dialogs.messageRequests[0];
    EXPECT_EQ(consent.text, kConsentGerman);
    EXPECT_EQ(consent.caption, "Pixmarrow");
    EXPECT_EQ(consent.icon, MessageIcon::Warning);
    EXPECT_EQ(consent.buttons, MessageButtons::YesNo);
    const auto& question = dialogs.messageRequests[1];
    EXPECT_EQ(question.text, kNewerGerman);
    EXPECT_EQ(question.caption, "Pixmarrow Frage");
    EXPECT_EQ(question.icon, MessageIcon::Question);
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    // The copy holds the bytes as served, line break included, although only the first line takes
    // part in the comparison.
    EXPECT_EQ(ReadAll(versionCopy()), "2.307\r\n");

    TForm12* dialog = openDialog(form);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Utf8(dialog->windowTitle()), "Download Update");
    // The dialog has two pages and hides its tab bar, so the user cannot reach the progress page
    // except by pressing Save.
    EXPECT_EQ(dialog->PageControl1->currentWidget(), dialog->TabSheet1);
    EXPECT_FALSE(dialog->PageControl1->tabBar()->isVisible());
    EXPECT_EQ(Utf8(dialog->Label9->text()), "Speicherinformationen ermitteln");
    EXPECT_EQ(Utf8(dialog->Label6->text()), "Download folgende Datei :");
    EXPECT_EQ(Utf8(dialog->Label7->text()), "PixmarrowUpdate.exe");
    EXPECT_EQ(Utf8(dialog->Label8->text()), "Speichern unter :");
    EXPECT_EQ(Utf8(dialog->Button3->text()), "Speichern");
    EXPECT_EQ(Utf8(dialog->Button2->text()), "Abbrechen");
    EXPECT_TRUE(dialog->Edit1->isReadOnly());
    EXPECT_EQ(dialog->TargetPath(), proposedTarget().string());

    Save(UpdateCommand(form), dialog);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialogs.messageRequests.size(), 2u) << "a successful download shows no message";
    EXPECT_EQ(ReadAll(proposedTarget()), program);
    // One entry in the listing means that the target is there and that no temporary file was left
    // beside it.
    EXPECT_EQ(filesIn(desktop), (std::vector<std::string>{"PixmarrowUpdate.exe"}));
    // Stored, never started: the file is not even executable.
    EXPECT_EQ(fs::status(proposedTarget()).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(Utf8(dialog->Label2->text()), "PixmarrowUpdate.exe");
    EXPECT_EQ(dialog->Label4->text().toStdString(), proposedTarget().string());
    // 3000 bytes are 2 KB for both figures, since each is divided by 1024 and rounded down. The
    // labels are still readable here because the dialog is hidden, not destroyed.
    EXPECT_EQ(Utf8(dialog->Label5->text()), "Übertragen 2 KB von 2 KB");
    EXPECT_EQ(dialog->CGauge1->value(), 100);
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.requests[0].path, kVersionPath);
    EXPECT_EQ(server.requests[1].path, kUpdatePath);
    for (const auto& request : server.requests) {
        EXPECT_EQ(request.userAgent, "Pixmarrow Update");
    }
}

TEST_F(UpdateWindowTest, TheVersionRuleDecidesBetweenQuestionAndUpToDate) {
    struct Case {
        const char* installed;  // "" leaves Build out: the program's own version
        std::string serverFile;
        bool newer;
    };
    // The first line takes 7 bytes and the filler 249, which makes a file of exactly 256 bytes.
    // The filler must not disturb the version in front of it.
    const std::string exactly256 = "2.307\r\n" + std::string(256 - 7, 'x');
    // Equal versions are not newer: 2306 against 2306 gives the up-to-date message. For the cases
    // without a Build, 9.999 and 0.000 lie at the ends of the range, so the outcomes hold as long
    // as the program's own version reads as a number from 0 up to, but not including, 9999.
    const Case cases[] = {
        {"2.306", "2.307\n", true},  {"2.306", "2.306\n", false},
        {"2.306", "2.31\n", false},  // 2306 against 231
        {"2.306", exactly256, true}, {"", "9.999\n", true},
        {"", "0.000\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " against " + c.serverFile.substr(0, 5));
        server.Serve(kVersionPath, {200, c.serverFile});
        // The scripted service keeps its record from case to case. Without this the count and the
        // index 1 below would refer to messages of earlier rounds.
        dialogs.messageRequests.clear();
        dialogs.messageAnswers = {MessageAnswer::Yes, MessageAnswer::No};
        TForm1& form = start(c.installed);
        chooseNewVersion(form);
        ASSERT_EQ(dialogs.messageRequests.size(), 2u);
        const auto& answer = dialogs.messageRequests[1];
        if (c.newer) {
            EXPECT_EQ(answer.text, kNewerGerman);
        } else {
            EXPECT_EQ(answer.text, "Keine neue Version gefunden !\n  ");
            EXPECT_EQ(answer.caption, "Pixmarrow Hinweis");
            EXPECT_EQ(answer.icon, MessageIcon::Information);
        }
        EXPECT_EQ(openDialog(form), nullptr) << "answered No, or nothing to download";
        // The copy is stored whichever way the comparison went, and it replaces the one left by
        // the previous case.
        EXPECT_EQ(ReadAll(versionCopy()), c.serverFile);
    }
}

// The old copy has 2006 bytes and the new one 6. Writing over the start without cutting the file
// would leave 2000 old bytes behind the new line, which the exact comparison would show.
TEST_F(UpdateWindowTest, AShorterVersionFileReplacesALongerOldCopyWhole) {
    // The window does not exist yet and an output stream creates no folders, so the test has to
    // make the cache folder itself.
    fs::create_directories(versionCopy().parent_path());
    std::ofstream(versionCopy(), std::ios::binary) << "1.000\n" << std::string(2000, 'o');
    server.Serve(kVersionPath, {200, "2.306\n"});
    TForm1& form = start("2.306");
    dialogs.messageAnswers = {MessageAnswer::Yes};
    chooseNewVersion(form);
    EXPECT_EQ(ReadAll(versionCopy()), "2.306\n");
    EXPECT_EQ(messageTexts().back(), "Keine neue Version gefunden !\n  ");
}

// A version file without end is fetched only as far as the limit; its first
// line still decides.
TEST_F(UpdateWindowTest, AnEndlessVersionFileIsCutAtItsLimit) {
    // Six bytes of version line and then 1 MiB of filler. Reaching the limit is not a failed
    // transfer: what came before it is kept, exactly kMaxVersionFileBytes long, and is compared as
    // usual.
    server.Serve(kVersionPath, {200, "2.307\n" + std::string(1 << 20, 'x')});
    TForm1& form = start("2.306");
    dialogs.messageAnswers = {MessageAnswer::Yes, MessageAnswer::No};
    chooseNewVersion(form);
    EXPECT_EQ(messageTexts().back(), kNewerGerman);
    const std::string copy = ReadAll(versionCopy());
    EXPECT_EQ(copy.size(), update::kMaxVersionFileBytes);
    EXPECT_EQ(copy.substr(0, 6), "2.307\n");
}

TEST_F(UpdateWindowTest, ConsentAnsweredNoAsksNoServer) {
    server.Serve(kVersionPath, {200, "2.307\n"});
    TForm1& form = start();
    dialogs.messageAnswers = {MessageAnswer::No};
    // With No as the answer no transfer starts, so the wait inside returns at once and the consent
    // stays the single message.
    chooseNewVersion(form);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{kConsentGerman}));
    EXPECT_TRUE(server.requests.empty());
    EXPECT_FALSE(fs::exists(versionCopy()));
}

// The page arrives complete, so it is the status 404 that makes the transfer fail. Its text must
// not reach the version comparison, which would report it as an invalid number instead.
TEST_F(UpdateWindowTest, AnErrorPageIsAFailedTransferAndWritesNothing) {
    server.Serve(kVersionPath, {404, "<html><body><h1>404 Not Found</h1></body></html>"});
    TForm1& form = start();
    dialogs.messageAnswers = {MessageAnswer::Yes};
    chooseNewVersion(form);
    ASSERT_EQ(dialogs.messageRequests.size(), 2u);
    EXPECT_EQ(dialogs.messageRequests[1].text, kFailedGerman);
    EXPECT_EQ(dialogs.messageRequests[1].caption, "Pixmarrow Hinweis");
    EXPECT_EQ(dialogs.messageRequests[1].icon, MessageIcon::Warning);
    EXPECT_FALSE(fs::exists(versionCopy()));
    // filesIn() throws for a missing folder, so this also expects the cache folder to exist after
    // the failure, with no temporary file in it.
    EXPECT_TRUE(filesIn(versionCopy().parent_path()).empty());
}

// Up to the open download dialog of a newer version.
TForm12* OpenDownloadDialogThroughTheMenu(UpdateWindowTest& test, TForm1& form,
                                          platform::ScriptedDialogService& dialogs) {
    // The two answers are for the consent and the question. If the record was empty before, it now
    // holds two entries, which is why the tests look for the download's own message at index 2.
    dialogs.messageAnswers = {MessageAnswer::Yes, MessageAnswer::Yes};
    RunUntilTransferEnds(UpdateCommand(form), [&] {
        apptest::ClickToolButtonMenuItem(fileButton(form), newVersionItem(form));
    });
    (void)test;
    return ShownDownloadDialog(form);
}

TEST_F(UpdateWindowTest, FailedDownloadsLeaveNoFileAndKeepAnOldTarget) {
    struct Case {
        const char* name;
        Response response;
    };
    // Three different failures: a bad status, a line that closes after 1000 of the 5000 bytes
    // announced, and a good status with nothing in the body. The last one counts as a failure too,
    // although the transfer is complete in itself.
    const Case cases[] = {
        {"error page", {404, "<html><body>Not Found</body></html>"}},
        {"line broken mid-transfer", {200, Pattern(5000), Response::Kind::CloseEarly, 1000}},
        {"empty body", {200, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A program from an earlier download is already at the target. It must survive each case
        // unchanged, so new bytes may replace it only once the download has succeeded.
        std::ofstream(proposedTarget(), std::ios::binary) << "old program";
        server.Serve(kVersionPath, {200, "2.307\n"});
        server.Serve(kUpdatePath, c.response);
        dialogs.messageRequests.clear();
        TForm1& form = start();
        TForm12* dialog = OpenDownloadDialogThroughTheMenu(*this, form, dialogs);
        ASSERT_NE(dialog, nullptr);
        Save(UpdateCommand(form), dialog);
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_EQ(dialogs.messageRequests.size(), 3u);
        EXPECT_EQ(dialogs.messageRequests[2].text, kFailedGerman);
        EXPECT_EQ(dialogs.messageRequests[2].caption, "Hinweis");
        EXPECT_EQ(ReadAll(proposedTarget()), "old program");
        // The old program is the one entry; the 1000 bytes that did arrive in the second case must
        // have been removed again.
        EXPECT_EQ(filesIn(desktop), (std::vector<std::string>{"PixmarrowUpdate.exe"}));
    }
}

// The check on its own, with a short timeout and English texts: it announces
// the start and the end of its transfer.
TEST_F(UpdateWindowTest, ASilentServerEndsWithTheFailureMessageAfterTheTimeout) {
    // No main window is started here, so the options have to be written directly before the check
    // reads them.
    writeOptions("2.306");
    server.Serve(kVersionPath, {200, "", Response::Kind::Silent});
    QWidget owner;
    platform::Registry registry(registryFile());
    // The 300 is the timeout in milliseconds. The objects the check refers to are declared before
    // it and so outlive it.
    update::UpdateCheck check(&owner, registry, englishState(), 300);
    QSignalSpy running(&check, &update::UpdateCheck::transferRunningChanged);
    dialogs.messageAnswers = {MessageAnswer::Yes};
    QElapsedTimer clock;
    clock.start();
    RunUntilTransferEnds(check, [&] { check.Run(); });
    EXPECT_LT(clock.elapsed(), 20000);
    ASSERT_EQ(dialogs.messageRequests.size(), 2u);
    EXPECT_EQ(dialogs.messageRequests[0].text,
              "Check for new version. Make sure you are connected with the internet !");
    EXPECT_EQ(dialogs.messageRequests[1].text, kFailedEnglish);
    EXPECT_EQ(dialogs.messageRequests[1].caption, "Pixmarrow Error");
    // One start and one end, in that order. A second spy is needed for this because the one inside
    // RunUntilTransferEnds() is gone when that returns.
    ASSERT_EQ(running.size(), 2);
    EXPECT_EQ(running[0][0].toBool(), true);
    EXPECT_EQ(running[1][0].toBool(), false);
}

// A server that sends header lines without end, or the version file a byte at
// a time: the check ends all the same, with the failure message - the first
// by the limits of a response head, the second by the check's deadline.
TEST_F(UpdateWindowTest, AnEndlessHeadOrATricklingVersionFileEndsTheCheck) {
    struct Case {
        const char* name;
        Response response;
        int deadlineMs;
    };
    Response endless{200, "", Response::Kind::EndlessHead};
    endless.tickMs = 1;
    // The body has 2006 bytes, and at one byte every 50 ms it would take about 100 seconds. Bytes
    // keep arriving far within the timeout of 60 seconds, so the deadline of 500 ms is what ends
    // this case.
    Response trickle{200, "2.307\n" + std::string(2000, ' '), Response::Kind::Trickle};
    trickle.tickMs = 50;
    // For the endless head, timeout and deadline are both 60 seconds. An end within the 20 seconds
    // checked below therefore has to come from the limits on the head itself.
    const Case cases[] = {{"endless head", endless, 60000}, {"trickle", trickle, 500}};
    writeOptions("2.306");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Serve(kVersionPath, c.response);
        dialogs.messageRequests.clear();
        QWidget owner;
        platform::Registry registry(registryFile());
        update::UpdateCheck check(&owner, registry, englishState(), 60000, c.deadlineMs);
        QSignalSpy running(&check, &update::UpdateCheck::transferRunningChanged);
        dialogs.messageAnswers = {MessageAnswer::Yes};
        QElapsedTimer clock;
        clock.start();
        RunUntilTransferEnds(check, [&] { check.Run(); });
        EXPECT_LT(clock.elapsed(), 20000);
        ASSERT_EQ(dialogs.messageRequests.size(), 2u);
        EXPECT_EQ(dialogs.messageRequests[1].text, kFailedEnglish);
        ASSERT_EQ(running.size(), 2);
        EXPECT_FALSE(running[1][0].toBool());
    }
}

// While the version file comes, a window says so and offers a cancel; the
// cancel ends the check at once with the failure message, and closing the
// main window ends it without one.
TEST_F(UpdateWindowTest, TheVersionCheckShowsACancelAndEndsOnItOrOnClose) {
    struct Way {
        const char* name;
        bool closeWindow;
    };
    for (const Way& way : {Way{"Cancel button", false}, Way{"closing the window", true}}) {
        SCOPED_TRACE(way.name);
        server.Serve(kVersionPath, {200, "", Response::Kind::Silent});
        dialogs.messageRequests.clear();
        TForm1& form = start();
        std::string label;
        QTimer watcher;
        // chooseNewVersion() does not return until the transfer has ended, so the cancel has to
        // come from a timer that fires inside its event loop. The timer looks every 10 ms for the
        // window, which appears some time after the consent.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* checking = form.findChild<QProgressDialog*>(QStringLiteral("VersionCheck"));
            if (checking == nullptr || !checking->isVisible()) {
                return;
            }
            // Stopped before acting, since the click or the close may run events, and a second
            // tick must not act again.
            watcher.stop();
            label = Utf8(checking->labelText());
            if (way.closeWindow) {
                form.close();
            } else {
                QTest::mouseClick(checking->findChild<QPushButton*>(), Qt::LeftButton);
            }
        });
        watcher.start(10);
        dialogs.messageAnswers = {MessageAnswer::Yes};
        QElapsedTimer clock;
        clock.start();
        chooseNewVersion(form);
        watcher.stop();
        // The server never answers, so without the cancel the check would last for the full
        // default timeout. Ending in less than half of it shows that the cancel did the work.
        EXPECT_LT(clock.elapsed(), update::kDefaultTimeoutMs / 2) << "not the timeout";
        EXPECT_EQ(label, "Die Versionsinformation wird geladen ...");
        // Closing leaves the consent as the single message. The Cancel button adds the failure
        // message and gives the command back to the user.
        if (way.closeWindow) {
            EXPECT_EQ(dialogs.messageRequests.size(), 1u);
        } else {
            ASSERT_EQ(dialogs.messageRequests.size(), 2u);
            EXPECT_EQ(dialogs.messageRequests[1].text, kFailedGerman);
            EXPECT_TRUE(newVersionItem(form)->isEnabled());
        }
        // Not just hidden: the window must no longer exist among the main window's children, or
        // the next search by name could find a stale one.
        EXPECT_EQ(form.findChild<QProgressDialog*>(QStringLiteral("VersionCheck")), nullptr);
    }
}

// Presses the dialog's Save; once the first blocks have arrived, act runs (the
// window answers meanwhile). Returns once the download has ended; false when
// act never ran.
bool DownloadAndMeanwhile(update::UpdateCheck& check, TForm12* dialog,
                          const std::function<void()>& act) {
    bool acted = false;
    QTimer watcher;
    // Save() blocks until the download ends, so act is called from a timer within that wait.
    // Everything the lambda refers to stays alive because this function is still on the stack.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // The gauge counts whole percents, so the body must be small enough for its first blocks
        // to reach 1: of 20000 bytes that takes 200, and the 3000 sent by a stalled response reach
        // 15.
        if (dialog->CGauge1->value() > 0 && dialog->isVisible()) {
            acted = true;
            watcher.stop();
            act();
        }
    });
    watcher.start(10);
    Save(check, dialog);
    return acted;
}

// Three ways out of the running transfer must behave alike: the dialog disappears first, then the
// failure message comes, and nothing stays on the desktop.
TEST_F(UpdateWindowTest, CancelDuringTheTransferClosesTheDialogThenReportsTheFailure) {
    struct Way {
        const char* name;
        std::function<void(TForm12*)> cancel;
    };
    const Way ways[] = {
        {"Cancel button", [](TForm12* d) { QTest::mouseClick(d->Button1, Qt::LeftButton); }},
        {"Escape key", [](TForm12* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"window button", [](TForm12* d) { d->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // The server sends the first 3000 bytes of 20000 and then waits: only a
        // cancel ends the transfer before the timeout.
        server.Serve(kVersionPath, {200, "2.307\n"});
        server.Serve(kUpdatePath, {200, Pattern(20000), Response::Kind::Stall, 3000});
        dialogs.messageRequests.clear();
        TForm1& form = start();
        TForm12* dialog = OpenDownloadDialogThroughTheMenu(*this, form, dialogs);
        ASSERT_NE(dialog, nullptr);
        // Whether the dialog was gone when the failure message came.
        std::optional<bool> hiddenAtMessage;
        // The handler looks at the dialog at the moment the message is raised; afterwards the
        // order could no longer be told. It refers to locals of this round and is therefore taken
        // back below before they go.
        dialogs.onMessageBox = [&](const platform::MessageBoxRequest&) {
            hiddenAtMessage = !dialog->isVisible();
        };
        QElapsedTimer clock;
        clock.start();
        // The command waits while the transfer runs.
        std::optional<bool> commandEnabled;
        EXPECT_TRUE(DownloadAndMeanwhile(UpdateCommand(form), dialog, [&] {
            // Read before the cancel, because the command is enabled again as soon as the transfer
            // has ended.
            commandEnabled = newVersionItem(form)->isEnabled();
            way.cancel(dialog);
        }));
        dialogs.onMessageBox = nullptr;
        EXPECT_LT(clock.elapsed(), update::kDefaultTimeoutMs / 2) << "the cancel, not the timeout";
        // An optional without a value is not equal to false, so this also fails if the lambda
        // never ran.
        EXPECT_EQ(commandEnabled, false);
        EXPECT_TRUE(newVersionItem(form)->isEnabled());
        EXPECT_EQ(hiddenAtMessage, true);
        ASSERT_EQ(dialogs.messageRequests.size(), 3u);
        EXPECT_EQ(dialogs.messageRequests[2].text, kFailedGerman);
        EXPECT_FALSE(fs::exists(proposedTarget()));
        EXPECT_TRUE(filesIn(desktop).empty());

        // A check started afterwards runs normally.
        dialogs.messageAnswers = {MessageAnswer::Yes, MessageAnswer::No};
        chooseNewVersion(form);
        // Three messages from the cancelled download plus consent and question of the new check,
        // hence the question at index 4. The same window is used again, to show that the cancelled
        // transfer left nothing behind that blocks it.
        ASSERT_EQ(dialogs.messageRequests.size(), 5u);
        EXPECT_EQ(dialogs.messageRequests[4].text, kNewerGerman);
    }
}

TEST_F(UpdateWindowTest, ClosingTheMainWindowStopsTheTransferWithoutAMessage) {
    server.Serve(kVersionPath, {200, "2.307\n"});
    server.Serve(kUpdatePath, {200, Pattern(20000), Response::Kind::Stall, 3000});
    TForm1& form = start();
    TForm12* dialog = OpenDownloadDialogThroughTheMenu(*this, form, dialogs);
    ASSERT_NE(dialog, nullptr);
    QElapsedTimer clock;
    clock.start();
    // Closing the window, unlike cancelling in the dialog, ends the download silently: the two
    // messages counted below are the consent and the question from before it.
    EXPECT_TRUE(DownloadAndMeanwhile(UpdateCommand(form), dialog, [&] { form.close(); }));
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(dialogs.messageRequests.size(), 2u);
    EXPECT_TRUE(filesIn(desktop).empty());
}

// SIGTERM while the version file comes, and while the update downloads, with
// the window and the application's main loop running as the program runs
// them: the program does not wait on the transfer. Within a second of the
// signal the main loop has ended and the window is gone; no window was left
// showing and nothing was stored.
TEST_F(UpdateWindowTest, TerminationDuringATransferEndsTheProgramWithinASecond) {
    struct Case {
        const char* name;
        bool download;
    };
    for (const Case& c : {Case{"version check", false}, Case{"download", true}}) {
        SCOPED_TRACE(c.name);
        // Either transfer waits for the server after its first bytes: only
        // the timeout of half a minute would end it.
        server.Serve(kVersionPath, c.download ? Response{200, "2.307\n"}
                                              : Response{200, "", Response::Kind::Silent});
        server.Serve(kUpdatePath, {200, Pattern(20000), Response::Kind::Stall, 3000});
        dialogs.messageRequests.clear();
        dialogs.messageAnswers = {MessageAnswer::Yes, MessageAnswer::Yes};
        TForm1& form = start();
        bool signalled = false;
        bool watchdog = false;
        std::vector<std::string> windowsLeft;
        QElapsedTimer sinceSignal;
        qint64 ended = 0;
        {
            app::CloseOnSignal closeOnSignal(&form);
            closeOnSignal.endMainLoopOnClose();
            // The moment: the version check's window shows, or the download
            // (started with Save) has shown its first blocks.
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!c.download) {
                    auto* checking =
                        form.findChild<QProgressDialog*>(QStringLiteral("VersionCheck"));
                    if (checking == nullptr || !checking->isVisible()) {
                        return;
                    }
                } else {
                    TForm12* dialog = ShownDownloadDialog(form);
                    if (dialog == nullptr) {
                        return;
                    }
                    // Still on the first page: this tick presses Save and returns. Later ticks
                    // find the progress page and wait until its gauge leaves 0.
                    if (dialog->PageControl1->currentWidget() == dialog->TabSheet1) {
                        QTest::mouseClick(dialog->Button3, Qt::LeftButton);
                        return;
                    }
                    if (dialog->CGauge1->value() == 0) {
                        return;
                    }
                }
                // No further tick may raise the signal again. The clock starts directly before the
                // signal, so that its handling, the end of the loop and the destruction of the
                // window are all counted.
                poll.stop();
                signalled = true;
                sinceSignal.start();
                ::raise(SIGTERM);
            });
            poll.start(10);
            // Queued with no delay, so that the menu is used once the main loop has started and
            // not before it.
            QTimer::singleShot(0, [&] {
                apptest::ClickToolButtonMenuItem(fileButton(form), newVersionItem(form));
            });
            // Generous: the loop must end, then the test checks how fast.
            QTimer::singleShot(20000, [&] {
                watchdog = true;
                QCoreApplication::exit(1);
            });
            QApplication::exec();
            // Looked at after the loop has ended but before the window is destroyed; a window
            // still showing at this point would have been left open by the close.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible()) {
                    windowsLeft.push_back(window->metaObject()->className());
                }
            }
            // The destruction belongs to the measured time, since a window that waited for its
            // transfer here would delay the end of the program just as well.
            endProgram();
            ended = sinceSignal.elapsed();
        }
        // Without the signal the clock was never started and the checks after this would say
        // nothing.
        ASSERT_TRUE(signalled) << "the transfer did not start";
        EXPECT_FALSE(watchdog) << "the main loop did not end";
        EXPECT_LT(ended, 1000) << "the program waited on the transfer";
        // The text after the check is evaluated only when the check fails, and then the list has a
        // first element.
        EXPECT_TRUE(windowsLeft.empty()) << windowsLeft.front();
        // In the download case consent and question came before the signal, in the other one just
        // the consent. One more message in either would be the failure message.
        EXPECT_EQ(dialogs.messageRequests.size(), c.download ? 2u : 1u) << "no failure message";
        EXPECT_TRUE(filesIn(desktop).empty());
    }
}

TEST_F(UpdateWindowTest, ATargetFolderThatCannotBeWrittenFailsAtOnce) {
    server.Serve(kVersionPath, {200, "2.307\n"});
    server.Serve(kUpdatePath, {200, Pattern(700)});
    TForm1& form = start();
    TForm12* dialog = OpenDownloadDialogThroughTheMenu(*this, form, dialogs);
    ASSERT_NE(dialog, nullptr);
    // The folder "gone" does not exist, so no file can be created at the chosen path.
    dialogs.saveAnswers = {platform::SaveDialogResult{(desktop / "gone" / "u.exe").string(), 1}};
    QTest::mouseClick(dialog->Button4, Qt::LeftButton);
    Save(UpdateCommand(form), dialog);
    ASSERT_EQ(dialogs.messageRequests.size(), 3u);
    EXPECT_EQ(dialogs.messageRequests[2].text, kFailedGerman);
    EXPECT_EQ(dialogs.messageRequests[2].caption, "Hinweis");
    // The one request is that for the version file. The target is tried before the server is
    // asked, and the missing folder is not created on the way.
    EXPECT_EQ(server.requests.size(), 1u) << "the update file was not even asked for";
    EXPECT_FALSE(fs::exists(desktop / "gone"));
}

TEST_F(UpdateWindowTest, CancelOnTheFirstPageDownloadsNothing) {
    server.Serve(kVersionPath, {200, "2.307\n"});
    server.Serve(kUpdatePath, {200, Pattern(100)});
    TForm1& form = start();
    TForm12* dialog = OpenDownloadDialogThroughTheMenu(*this, form, dialogs);
    ASSERT_NE(dialog, nullptr);
    // Button2 is the cancel of the first page, before any transfer; Button1 belongs to the
    // progress page. Leaving here is no failure, so no third message comes and the update file is
    // not requested.
    QTest::mouseClick(dialog->Button2, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(dialogs.messageRequests.size(), 2u);
    EXPECT_FALSE(fs::exists(proposedTarget()));
}

TEST_F(UpdateWindowTest, TheSaveDialogChoosesTheTargetAndItsCancelKeepsTheProposal) {
    server.Serve(kVersionPath, {200, "2.307\n"});
    server.Serve(kUpdatePath, {200, Pattern(700)});
    TForm1& form = start();
    TForm12* dialog = OpenDownloadDialogThroughTheMenu(*this, form, dialogs);
    ASSERT_NE(dialog, nullptr);

    // A result without a path stands for a cancelled save dialog. The target must stay the
    // proposed one and must not become empty.
    dialogs.saveAnswers = {platform::SaveDialogResult{}};  // cancelled
    QTest::mouseClick(dialog->Button4, Qt::LeftButton);
    EXPECT_EQ(dialog->TargetPath(), proposedTarget().string());
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    const auto& request = dialogs.saveRequests[0];
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].description, "Anwendungen (*.exe)");
    EXPECT_EQ(request.filters[0].patterns, "*.EXE");
    EXPECT_EQ(request.defaultExtension, "exe");
    EXPECT_EQ(request.fileName, "PixmarrowUpdate.exe");

    // A place outside the desktop, so that a download which ignored the choice would show up as a
    // file at the proposed target.
    const fs::path chosen = installDir() / "chosen.exe";
    dialogs.saveAnswers = {platform::SaveDialogResult{chosen.string(), 1}};
    QTest::mouseClick(dialog->Button4, Qt::LeftButton);
    EXPECT_EQ(dialog->TargetPath(), chosen.string());
    Save(UpdateCommand(form), dialog);
    EXPECT_EQ(ReadAll(chosen), Pattern(700));
    EXPECT_FALSE(fs::exists(proposedTarget()));
}

// The progress is shown a few dozen times a second, not after every block:
// what is shown is the first block's progress, then some of the later
// blocks', in order, and last the exact final values.
TEST_F(UpdateWindowTest, EnglishPagesAndProgressFromTheFirstToTheLastBlock) {
    // Written before start(), so that the window comes up in English; the 0 stands for English as
    // in englishState().
    writeLanguageFile("0\n");
    server.Serve(kVersionPath, {200, "2.307\n"});
    server.Serve(kUpdatePath, {200, Pattern(1500)});
    TForm1& form = start();
    TForm12* dialog = OpenDownloadDialogThroughTheMenu(*this, form, dialogs);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialogs.messageRequests[1].text, "New Version available !\n\nDownload now ?");
    EXPECT_EQ(dialogs.messageRequests[1].caption, "Pixmarrow Question");
    EXPECT_EQ(Utf8(dialog->windowTitle()), "Download Update");
    EXPECT_EQ(Utf8(dialog->Label9->text()), "Download Update");
    EXPECT_EQ(Utf8(dialog->Label6->text()), "Filename ");
    EXPECT_EQ(Utf8(dialog->Label8->text()), "Save as");
    EXPECT_EQ(Utf8(dialog->Button3->text()), "Save");
    EXPECT_EQ(Utf8(dialog->Button2->text()), "Cancel");
    EXPECT_EQ(Utf8(dialog->Label1->text()), "Save");
    EXPECT_EQ(Utf8(dialog->Label3->text()), "Save to");
    EXPECT_EQ(Utf8(dialog->Button1->text()), "Cancel");

    std::vector<std::pair<int, std::string>> progress;
    // The gauge signals changed values only, and the label is read at that moment. Its text must
    // therefore be set before the gauge moves, or a percentage would be paired with the text of
    // the block before.
    QObject::connect(dialog->CGauge1, &QProgressBar::valueChanged, [&](int value) {
        progress.emplace_back(value, Utf8(dialog->Label5->text()));
    });
    Save(UpdateCommand(form), dialog);
    // Blocks of 256 bytes give these steps: 256 of 1500 is 17 percent, 512 is 34, and so on. The
    // fourth block reaches 1024 bytes, where the text changes to 1 KB, and the last one is shorter
    // and ends at 1500.
    const std::vector<std::pair<int, std::string>> afterEachBlock = {
        {17, "Downloaded 0 KB of 1 KB"}, {34, "Downloaded 0 KB of 1 KB"},
        {51, "Downloaded 0 KB of 1 KB"}, {68, "Downloaded 1 KB of 1 KB"},
        {85, "Downloaded 1 KB of 1 KB"}, {100, "Downloaded 1 KB of 1 KB"},
    };
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), afterEachBlock.front());
    EXPECT_EQ(progress.back(), afterEachBlock.back());
    // Each search starts behind the previous match, so steps may be left out but none may repeat
    // or come back earlier than its place.
    auto next = afterEachBlock.begin();
    for (const auto& shown : progress) {
        next = std::find(next, afterEachBlock.end(), shown);
        ASSERT_NE(next, afterEachBlock.end()) << shown.second << " out of order";
        ++next;
    }
    EXPECT_EQ(ReadAll(proposedTarget()), Pattern(1500));
}

// A body of many thousand blocks: the progress is shown a few dozen times a
// second at most, ends on the exact final values, and the file is whole.
TEST_F(UpdateWindowTest, ALargeDownloadShowsItsProgressSeldomAndEndsOnTheFinalValues) {
    Response large{200, ""};
    large.kind = Response::Kind::Generated;
    // Just over 4 MiB: the 100 extra bytes make the last block a short one and vanish in the
    // rounding, so both figures end at 4096 KB.
    large.sendBytes = 4 * 1024 * 1024 + 100;
    server.Serve(kVersionPath, {200, "2.307\n"});
    server.Serve(kUpdatePath, large);
    TForm1& form = start();
    TForm12* dialog = OpenDownloadDialogThroughTheMenu(*this, form, dialogs);
    ASSERT_NE(dialog, nullptr);
    std::vector<std::pair<int, std::string>> progress;
    QObject::connect(dialog->CGauge1, &QProgressBar::valueChanged, [&](int value) {
        progress.emplace_back(value, Utf8(dialog->Label5->text()));
    });
    QElapsedTimer clock;
    clock.start();
    Save(UpdateCommand(form), dialog);
    const qint64 elapsed = clock.elapsed();
    ASSERT_EQ(dialogs.messageRequests.size(), 2u) << "the download failed";
    // The first block's, one per interval, and the final values.
    EXPECT_LE(progress.size(), static_cast<size_t>(2 + elapsed / update::kProgressIntervalMs));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(),
              (std::pair<int, std::string>{100, "Übertragen 4096 KB von 4096 KB"}));
    const std::string file = ReadAll(proposedTarget());
    ASSERT_EQ(file.size(), large.sendBytes);
    // Counts up to the first byte that differs. On a failure the message then gives one position
    // instead of printing two strings of 4 MiB.
    size_t wrong = 0;
    while (wrong < file.size() && file[wrong] == updatetest::GeneratedByte(wrong)) {
        ++wrong;
    }
    EXPECT_EQ(wrong, file.size()) << "the first wrong byte";
}

// A server that stops sending, or sends a byte every half second, cannot keep
// the download open: a block that does not come within the timeout ends the
// transfer with the failure message (over the dialog, which closes after it).
TEST_F(UpdateWindowTest, AStalledOrTricklingDownloadEndsWithTheFailureAfterTheTimeout) {
    struct Case {
        const char* name;
        Response response;
    };
    // With a byte every 500 ms something arrives within each timeout of 1000 ms, yet no block
    // fills up in that time. The case fails if the timeout starts again with single bytes instead
    // of whole blocks.
    Response trickle{200, Pattern(20000), Response::Kind::Trickle};
    trickle.tickMs = 500;
    const Case cases[] = {
        {"nothing after the head", {200, Pattern(20000), Response::Kind::Stall, 0}},
        {"nothing after some blocks", {200, Pattern(20000), Response::Kind::Stall, 3000}},
        {"a byte every half second", trickle},
    };
    constexpr int kTimeoutMs = 1000;
    writeOptions("2.306");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Serve(kVersionPath, {200, "2.307\n"});
        server.Serve(kUpdatePath, c.response);
        dialogs.messageRequests.clear();
        QWidget owner;
        platform::Registry registry(registryFile());
        // A state left as constructed gives German texts, which the failure message below relies
        // on. It is declared before the check, which refers to it, and so outlives it.
        state::WindowState german;
        update::UpdateCheck check(&owner, registry, german, kTimeoutMs);
        dialogs.messageAnswers = {MessageAnswer::Yes, MessageAnswer::Yes};
        RunUntilTransferEnds(check, [&] { check.Run(); });
        auto* dialog = owner.findChild<TForm12*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        std::optional<bool> shownAtMessage;
        dialogs.onMessageBox = [&](const platform::MessageBoxRequest&) {
            shownAtMessage = dialog->isVisible();
        };
        QElapsedTimer clock;
        clock.start();
        // The handler set above refers to locals of this round and is removed as soon as Save()
        // returns.
        Save(check, dialog);
        dialogs.onMessageBox = nullptr;
        // A tenth of a second of leeway, since the timer and this clock need not agree to the
        // millisecond.
        EXPECT_GE(clock.elapsed(), kTimeoutMs - 100) << "ended before the timeout";
        EXPECT_LT(clock.elapsed(), 20000) << "did not give up";
        // The reverse of a cancel: after a timeout the message comes while the dialog is still
        // open, and the dialog closes afterwards.
        EXPECT_EQ(shownAtMessage, true);
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_EQ(dialogs.messageRequests.size(), 3u);
        EXPECT_EQ(dialogs.messageRequests[2].text, kFailedGerman);
        EXPECT_EQ(dialogs.messageRequests[2].caption, "Hinweis");
        EXPECT_TRUE(filesIn(desktop).empty());
    }
}

TEST_F(UpdateWindowTest, AVersionFileThatIsNoNumberIsReportedAsSuch) {
    server.Serve(kVersionPath, {200, "<html>hello</html>\n"});
    TForm1& form = start();
    dialogs.messageAnswers = {MessageAnswer::Yes};
    chooseNewVersion(form);
    ASSERT_EQ(dialogs.messageRequests.size(), 2u);
    // The message quotes the text after the second character was dropped, so "<html>" appears as
    // "<tml>". It is English in the German window too, and it takes the place of the
    // failed-transfer message because the transfer itself succeeded.
    EXPECT_EQ(dialogs.messageRequests[1].text,
              "'<tml>hello</html>' is not a valid floating point value");
    EXPECT_EQ(dialogs.messageRequests[1].icon, MessageIcon::Error);
}

}  // namespace
