#pragma once

// Support of the window tests: one QApplication for the process (offscreen),
// and a fresh configuration and working folder for every test, so that each
// test is a first start unless it writes settings itself.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/MainWindow.h"
#include "iconpane/IconPane.h"
#include "iconpane/IconPaneModel.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/ScriptedDialogService.h"

namespace apptest {

inline QApplication& Application() {
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *application;
}

// The frame the window manager draws shows the dialog's whole title.
inline void ExpectFrameShowsTitle(const QWidget& dialog) {
    const std::string title = dialog.windowTitle().toStdString();
    EXPECT_GE(dialog.width(), platform::TitleFrameWidth(dialog.windowTitle())) << title;
    EXPECT_GE(dialog.minimumWidth(), platform::TitleFrameWidth(dialog.windowTitle())) << title;
}

// A dialog of fixed size keeps its size and offers no maximise. The hints are
// spelled out: without any, the window manager offers all its buttons.
inline void ExpectFixedFrame(const QWidget& dialog) {
    const std::string title = dialog.windowTitle().toStdString();
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << title;
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint) << title;
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint) << title;
}

// The icon pane of the window, for what no control shows (the records read,
// whether a reading runs).
inline iconpane::IconPane& PaneOf(const TForm1& form) {
    auto* pane = form.findChild<iconpane::IconPane*>();
    EXPECT_NE(pane, nullptr);
    return *pane;
}

// Whether the icon pane is reading the icons of a selection or a search
// (on a worker).
inline bool ReadingIcons(const TForm1& form) {
    return PaneOf(form).reading();
}

// Lets the window's events run until the icon pane has read every icon of
// the selection or search it reads (the reading runs on a worker). The events
// waiting run first: a click in the file list reaches it queued.
inline void WaitForIcons(TForm1& form, int timeoutMs = 30000) {
    QCoreApplication::processEvents();
    for (int waited = 0; ReadingIcons(form) && waited < timeoutMs; waited += 2) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QTest::qSleep(2);
    }
    EXPECT_FALSE(ReadingIcons(form)) << "the icons were not read in time";
    QCoreApplication::processEvents();
}

// Fills the icon pane with the icons of the files, as a selection of them in
// the file list does, and waits until they are read.
inline void ShowIconsOf(TForm1& form, std::vector<std::string> files) {
    PaneOf(form).showIconsOf(std::move(files));
    WaitForIcons(form);
    // The offscreen platform lets the wait popup take the activation, which
    // a desktop's window manager does not.
    QApplication::setActiveWindow(&form);
}

class FreshHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application();
        std::string pattern = (std::filesystem::temp_directory_path() / "pix-app-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "config");
        std::filesystem::create_directories(installDir());
        ::setenv("HOME", root_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(installDir());
    }

    void TearDown() override {
        std::filesystem::current_path(previousDir_);
        std::filesystem::remove_all(root_);
    }

    // The working folder at start: what "InstallDir" becomes.
    std::filesystem::path installDir() const { return root_ / "install"; }
    std::string registryFile() const {
        return (root_ / "config" / "pixmarrow" / "registry.reg").string();
    }

    void writeLanguageFile(const std::string& contents) const {
        std::ofstream(installDir() / "language.dat", std::ios::binary) << contents;
    }

private:
    std::filesystem::path root_;
    std::filesystem::path previousDir_;
};

// A window test: a fresh home, dialogs answered from a script (message boxes
// of the engine too), and the main window made and shown by showWindow().
class WindowTest : public FreshHomeTest {
protected:
    void SetUp() override {
        FreshHomeTest::SetUp();
        platform::SetDialogService(&dialogs_);
        platform::RouteMessageBoxesToDialogs();
    }

    void TearDown() override {
        form_.reset();
        platform::SetDialogService(nullptr);
        FreshHomeTest::TearDown();
    }

    // The window as "pixmarrow [--search FOLDER] [PATH]" starts it.
    TForm1& showWindow(const app::StartArguments& arguments = {}) {
        form_ = std::make_unique<TForm1>(arguments);
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        // What the command line names opens once the window shows.
        QCoreApplication::processEvents();
        return *form_;
    }

    platform::ScriptedDialogService dialogs_;
    std::unique_ptr<TForm1> form_;
};

}  // namespace apptest
