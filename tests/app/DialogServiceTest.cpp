/*
 * Checks dialogs at three levels: a scripted service that records requests and hands out prepared
 * answers, the behaviour with no service installed, and the real Qt dialogs. The installed service
 * and the message box presenter are shared by the whole process, so a test that replaces one also
 * puts the earlier one back or uses a scoped installer. The Qt dialogs hold the caller in an event
 * loop of their own until answered. A timer armed before the call therefore runs inside that loop,
 * finds the modal widget and answers it; the returned value is checked afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "app/AppTestSupport.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/QtDialogService.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/TestFiles.h"

namespace platform {
namespace {

TEST(DialogServiceTest, MessageBoxesOfThePlainHalfReachTheInstalledDialogs) {
    ScriptedDialogService scripted;
    ScopedDialogService installed(scripted);
    // Clearing the presenter first makes the routing call below the only way the message can reach
    // the scripted service. The earlier presenter is kept for the last line.
    MessageBoxPresenter previous = SetMessageBoxPresenter(nullptr);
    RouteMessageBoxesToDialogs();

    ShowMessageBox("Not enough Memory", "/x/a.ico", MessageIcon::Information);

    // The checks below index the first request, so the test has to stop here if none was recorded.
    ASSERT_EQ(scripted.messageRequests.size(), 1u);
    EXPECT_EQ(scripted.messageRequests[0].text, "Not enough Memory");
    EXPECT_EQ(scripted.messageRequests[0].caption, "/x/a.ico");
    EXPECT_EQ(scripted.messageRequests[0].icon, MessageIcon::Information);
    // The call names no buttons, and the request arrives with Ok alone.
    EXPECT_EQ(scripted.messageRequests[0].buttons, MessageButtons::Ok);
    SetMessageBoxPresenter(previous);
}

TEST(DialogServiceTest, ScriptedAnswersComeInOrderThenCancel) {
    ScriptedDialogService scripted;
    ScopedDialogService installed(scripted);
    // Each kind of dialog gets one answer and is asked twice. The first call uses up the answer,
    // the second finds none left and returns the cancelled result of its kind: Cancel, an empty
    // path, an empty folder or no colour.
    scripted.messageAnswers = {MessageAnswer::Yes};
    scripted.saveAnswers = {{"/tmp/a.ico", 1}};
    scripted.folderAnswers = {"/tmp"};
    scripted.colorAnswers = {0x0000FF};

    DialogService& dialogs = Dialogs();
    MessageBoxRequest question{"Download now ?", "Pixmarrow Question", MessageIcon::Question,
                               MessageButtons::YesNo};
    EXPECT_EQ(dialogs.MessageBox(question), MessageAnswer::Yes);
    EXPECT_EQ(dialogs.MessageBox(question), MessageAnswer::Cancel);
    SaveDialogRequest save{
        "Save as ...", {{"Icon-Files (*.ico)", "*.ICO", "ICO"}}, 1, "ICO", "a", "", true};
    EXPECT_EQ(dialogs.SaveFile(save).path, "/tmp/a.ico");
    EXPECT_EQ(dialogs.SaveFile(save).path, "");
    EXPECT_EQ(dialogs.BrowseForFolder({"Search folder", "/home"}), "/tmp");
    EXPECT_EQ(dialogs.BrowseForFolder({"Search folder", "/home"}), "");
    EXPECT_EQ(dialogs.ChooseColor(0xFFFFFF), ColorRef{0x0000FF});
    EXPECT_EQ(dialogs.ChooseColor(0xFFFFFF), std::nullopt);

    // A request is recorded even when no answer is left for it: the folder request at index 1
    // belongs to the call that came back empty.
    EXPECT_EQ(scripted.saveRequests.at(0).defaultExtension, "ICO");
    EXPECT_EQ(scripted.folderRequests.at(1).initialFolder, "/home");
    EXPECT_EQ(scripted.colorRequests, (std::vector<ColorRef>{0xFFFFFF, 0xFFFFFF}));
}

TEST(DialogServiceTest, WithoutAServiceDialogsAnswerCancelled) {
    // Dialogs() has to return something usable even now, since its methods are called without a
    // check.
    DialogService* previous = SetDialogService(nullptr);
    EXPECT_EQ(Dialogs().SaveFile({}).path, "");
    EXPECT_EQ(Dialogs().ChooseColor(0), std::nullopt);
    SetDialogService(previous);
}

TEST(DialogServiceTest, SaveFiltersMatchExtensionsInAnyCase) {
    // The description keeps its own bracket, and the patterns follow in a second one, lower case
    // before upper case.
    EXPECT_EQ(QtNameFilter({"Icon-Dateien (*.ico)", "*.ICO", "ICO"}),
              QStringLiteral("Icon-Dateien (*.ico) (*.ico *.ICO)"));
    // A semicolon separates patterns, and each becomes a pair. The lower-case form comes first
    // whichever case was given, so "*.JPG" gives "*.jpg *.JPG".
    EXPECT_EQ(QtNameFilter({"Bilder", "*.bmp;*.JPG", {}}),
              QStringLiteral("Bilder (*.bmp *.BMP *.jpg *.JPG)"));
}

// A question about one of several files: its buttons carry the caller's texts
// in the order of the set and answer with their own meaning.
TEST(DialogServiceTest, AQuestionsButtonsCarryTheGivenTextsAndAnswers) {
    // Qt needs its application object before the first widget is made.
    apptest::Application();
    QtDialogService desktop;
    const MessageBoxRequest question{"„a.ico“",
                                     "Datei ersetzen",
                                     MessageIcon::Question,
                                     MessageButtons::YesAllNoCancel,
                                     {"Ersetzen", "Alle ersetzen", "Überspringen", "Abbrechen"}};
    const std::pair<QString, MessageAnswer> cases[] = {
        {QStringLiteral("Ersetzen"), MessageAnswer::Yes},
        {QStringLiteral("Alle ersetzen"), MessageAnswer::YesToAll},
        {QStringLiteral("Überspringen"), MessageAnswer::No},
        {QStringLiteral("Abbrechen"), MessageAnswer::Cancel}};
    for (const auto& [text, answer] : cases) {
        QStringList shown;
        QTimer watch;
        watch.setInterval(5);
        // The tick repeats because the box may not be up at the first one. The copy of text in the
        // capture list is needed because C++17 lambdas cannot capture a structured binding.
        QObject::connect(&watch, &QTimer::timeout, [&, text = text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            watch.stop();
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                shown << button->text();
                chosen = button->text() == text ? button : chosen;
            }
            // Without a button of that text the box is rejected, so the blocking call still
            // returns and the checks can report the mismatch.
            chosen != nullptr ? chosen->click() : box->reject();
        });
        watch.start();
        EXPECT_EQ(desktop.MessageBox(question), answer) << text.toStdString();
        // Qt arranges a box's buttons by role and platform, so the texts are compared sorted,
        // without regard to their order.
        shown.sort();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Alle ersetzen"),
                                      QStringLiteral("Ersetzen"), QStringLiteral("Überspringen")}));
    }
}

// A box with a short text is still as wide as its title needs, in both
// languages; "No" closes it.
TEST(DialogServiceTest, MessageBoxesShowTheirWholeTitle) {
    apptest::Application();
    QtDialogService service;
    for (const char* caption : {"Pixmarrow Frage", "Pixmarrow Question"}) {
        // Stays -1 if no box is seen, which then fails the width check.
        int width = -1;
        QTimer::singleShot(0, [&width] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr) {
                width = box->width();
                box->button(QMessageBox::No)->click();
            }
        });
        MessageBoxRequest question{"?", caption, MessageIcon::Question, MessageButtons::YesNo};
        EXPECT_EQ(service.MessageBox(question), MessageAnswer::No);
        EXPECT_GE(width, TitleFrameWidth(QString::fromUtf8(caption))) << caption;
    }
}

// The Save dialog does not take a name that is no regular file: Enter on it
// says so, with no question about replacing it, and the dialog stays for
// another name.
TEST(DialogServiceTest, TheSaveDialogRefusesANameThatIsNoRegularFile) {
    apptest::Application();
    QtDialogService desktop;
    pixtest::ScratchDir dir;
    // The name must exist as a pipe before the dialog opens, since the request offers exactly this
    // name.
    ASSERT_TRUE(pixtest::MakeNonRegularFile("fifo", dir.file("pipe.ico")));
    SaveDialogRequest request;
    request.title = "Speichern unter";
    request.filters = {{"Icon-Dateien (*.ico)", "*.ICO", "ICO"}};
    request.initialFolder = dir.path();
    request.fileName = "pipe.ico";
    request.notRegularFileText = "„%1“ ist keine reguläre Datei und wird nicht ersetzt.";
    QStringList messages;
    bool stayedOpen = false;
    bool typed = false;  // a key is on its way to the dialog
    QTimer watch;
    watch.setInterval(5);
    // Each tick acts on the modal widget on top. The file dialog first gets Enter; the message box
    // that follows is noted and confirmed; the file dialog found again after it proves that it
    // stayed open, and is then rejected.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            box->button(QMessageBox::Ok)->click();
            typed = false;
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // While a key is pending, further ticks must not queue a second Enter.
        if (dialog == nullptr || typed) {
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) {
            dialog->reject();
            return;
        }
        if (!messages.isEmpty()) {
            stayedOpen = true;
            dialog->reject();
            return;
        }
        // Typed from the event loop, so that the message box the key may open
        // finds this timer free to answer it.
        typed = true;
        QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
    });
    watch.start();
    const SaveDialogResult result = desktop.SaveFile(request);
    watch.stop();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toStdString(),
              "„" + dir.file("pipe.ico") + "“ ist keine reguläre Datei und wird nicht ersetzt.");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result.path, "");
    // The pipe is still a pipe, so nothing was written in its place.
    EXPECT_EQ(pixtest::FileTypeAt(dir.file("pipe.ico")), static_cast<unsigned>(S_IFIFO));
}

}  // namespace
}  // namespace platform
