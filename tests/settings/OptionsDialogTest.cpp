// The options dialog as the user reaches it: the "Optionen" tool button, the
// list of user-defined file types, the entry dialog, remove with its question,
// the ticks, and what OK and Cancel leave in the settings and the file list.

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/UserInput.h"
#include "filelist/ListViewControl.h"
#include "platform/ui/ScriptedDialogService.h"
#include "settings/Optionen.h"
#include "settings/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using settings::FileTypeItem;
using settings::TForm6;
using settings::TForm7;

class OptionsDialogTest : public apptest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        folder_ = std::string(std::getenv("HOME")) + "/Files";
        fs::create_directories(folder_);
        for (const char* name : {"a.exe", "b.ico", "c.txt", "d.abc", "e.ABC"}) {
            std::ofstream(folder_ + "/" + name) << "x";
        }
    }

    // The window, started with the folder as the command line names it.
    void start() {
        showWindow();
        apptest::TypeAddress(form_.get(), folder_);
    }

    // Clicks "Optionen" and runs act on the dialog while it is shown modally;
    // a dialog act leaves open is cancelled.
    void withOptions(const std::function<void(TForm6&)>& act) {
        // Set by the queued callback, which holds references to this function's locals and
        // therefore has to run before the function returns.
        bool reached = false;
        // Queued before the click, because a click that runs a modal loop returns only when the
        // dialog is gone. The zero timer then fires inside that loop and finds the dialog as the
        // active modal widget.
        QTimer::singleShot(0, form_.get(), [&] {
            auto* dialog = qobject_cast<TForm6*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            reached = true;
            // act may close the dialog, and closing may destroy it; the QPointer is null in that
            // case, so the check below does not touch a dead object. When an ASSERT inside act
            // returns early, the dialog is still open, and reject() ends the modal loop that would
            // otherwise hang the test.
            QPointer<TForm6> alive(dialog);
            act(*dialog);
            if (alive && alive->isVisible()) {
                alive->reject();
            }
        });
        QTest::mouseClick(apptest::Find<QToolButton>(form_.get(), "ToolButton6"), Qt::LeftButton);
        // Gives the timer a turn even if the click opened nothing, so that a missing dialog is
        // reported through reached.
        QCoreApplication::processEvents();
        EXPECT_TRUE(reached) << "the options dialog did not open modally";
    }

    static Names captions(const TForm6& dialog) {
        Names names;
        for (const FileTypeItem& item : dialog.Items()) {
            names.push_back(item.Caption);
        }
        return names;
    }

    // "Hinzufügen", then the text typed into the entry dialog and its OK.
    static void add(TForm6& dialog, const QString& typed, std::string* shown = nullptr) {
        QTest::mouseClick(dialog.Button3, Qt::LeftButton);
        // Entry dialogs of earlier calls may still be children of the options dialog. Qt appends
        // new children, so the last one belongs to this click, and the visibility check confirms
        // it.
        QList<TForm7*> entries = dialog.findChildren<TForm7*>();
        ASSERT_FALSE(entries.isEmpty());
        TForm7* entry = entries.back();
        ASSERT_TRUE(entry->isVisible());
        QTest::keyClicks(entry->Edit1, typed);
        // Read before OK is clicked, so shown is what the edit field let through, which can be
        // shorter than typed.
        if (shown != nullptr) {
            *shown = entry->Edit1->text().toStdString();
        }
        QTest::mouseClick(entry->Button2, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    static void clickRow(TForm6& dialog, int row) {
        QTreeWidget* list = dialog.ListView1;
        // visualItemRect answers in viewport coordinates, so the click has to go to the viewport
        // and not to the tree widget, whose origin differs by the header and frame. The row must
        // exist.
        QRect place = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
    }

    // Space on the current row flips its tick, as the check box's click does.
    static void toggleRow(TForm6& dialog, int row) {
        clickRow(dialog, row);
        QTest::keyClick(dialog.ListView1, Qt::Key_Space);
    }

    std::vector<FileTypeItem> stored() {
        // Uses a Registry of its own on the same file, so the answer does not come from objects
        // the window holds.
        platform::Registry registry(registryFile());
        return settings::ReadFileTypeItems(registry);
    }

    // The names the file list shows.
    Names listed() const {
        Names names;
        const QAbstractItemModel* rows = fileList()->currentView()->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            names.push_back(rows->index(row, 0).data().toString().toStdString());
        }
        // Sorted so that the comparison does not depend on the order the view shows; expected
        // names have to be given in byte order.
        std::sort(names.begin(), names.end());
        return names;
    }

    filelist::ListViewControl* fileList() const {
        return apptest::Find<filelist::ListViewControl>(form_.get(), "ListView1");
    }

    // F5 in the file list lists the folder again.
    void refresh() const {
        QTest::keyClick(fileList()->currentView(), Qt::Key_F5);
        QCoreApplication::processEvents();
    }

    // The scan options as stored.
    std::vector<std::string> storedScanOptions() const {
        platform::Registry registry(registryFile());
        std::vector<std::string> values;
        // A missing key and a key without values both give an empty result, so a test that needs
        // the difference has to open the key itself.
        if (registry.OpenKeyReadOnly(settings::kScanOptionsKey)) {
            for (const std::string& name : registry.GetValueNames()) {
                values.push_back(registry.ReadString(name));
            }
        }
        return values;
    }

    std::string folder_;
};

// The order counts, since vectors are compared element by element and tests address rows by it:
// row 0 is exe, row 1 is ico.
const std::vector<FileTypeItem> kFirstRun = {{"exe", true}, {"ico", true}, {"dll", true},
                                             {"icl", true}, {"cur", true}, {"bmp", true},
                                             {"scr", true}, {"cpl", true}};

TEST_F(OptionsDialogTest, OpensWithTheStoredTypesAndGermanTexts) {
    start();
    withOptions([](TForm6& dialog) {
        EXPECT_EQ(dialog.Items(), kFirstRun);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Optionen");
        EXPECT_EQ(dialog.PageControl1->tabText(0).toStdString(), "Exploreransicht");
        EXPECT_EQ(dialog.Label1->text().toStdString(),
                  "Markieren Sie die Dateitypen, die der Browser in der Option "
                  "\"Benutzerdefiniert\" \nanzeigen soll");
        // text() returns the ampersand that marks the shortcut letter, so it is part of the
        // expected caption.
        EXPECT_EQ(dialog.Button3->text().toStdString(), "Hinzu&fügen");
        EXPECT_EQ(dialog.Button1->text().toStdString(), "&OK");
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(dialog.ListView1->isHeaderHidden());
        EXPECT_EQ(dialog.ListView1->headerItem()->text(0).toStdString(), "Dateitypen ");
    });
}

TEST_F(OptionsDialogTest, EnglishTexts) {
    // Written before start(), so the flag is already in place when the window comes up.
    writeLanguageFile("0\n");
    start();
    withOptions([](TForm6& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Options");
        EXPECT_EQ(dialog.PageControl1->tabText(0).toStdString(), "Explorer view");
        EXPECT_EQ(dialog.Label4->text().toStdString(), "User defined");
        EXPECT_EQ(dialog.Label1->text().toStdString(), "Select File Extentions");
        EXPECT_EQ(dialog.Button3->text().toStdString(), "Add");
        EXPECT_EQ(dialog.Button4->text().toStdString(), "Remove");
        EXPECT_EQ(dialog.Button2->text().toStdString(), "Cancel");
        // The column's caption has no English text of its own.
        EXPECT_EQ(dialog.ListView1->headerItem()->text(0).toStdString(), "Dateitypen ");
        QTest::mouseClick(dialog.Button3, Qt::LeftButton);
        TForm7* entry = dialog.findChild<TForm7*>();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->windowTitle().toStdString(), "File Extension");
        EXPECT_EQ(entry->Label1->text().toStdString(), "File extension (i.e. ICO)");
        // The button numbers are the other way round in the two dialogs: here Button1 cancels and
        // Button2 accepts, while in the options dialog Button1 is OK and Button2 is Cancel.
        EXPECT_EQ(entry->Button1->text().toStdString(), "Cancel");
        EXPECT_EQ(entry->Button2->text().toStdString(), "&OK");
    });
}

// In both languages: the frames show the whole titles; the entry dialog keeps
// its size and offers no maximise.
TEST_F(OptionsDialogTest, FramesShowTheWholeTitles) {
    for (const char* language : {"1\n", "0\n"}) {
        writeLanguageFile(language);
        start();
        withOptions([](TForm6& dialog) {
            apptest::ExpectFrameShowsTitle(dialog);
            QTest::mouseClick(dialog.Button3, Qt::LeftButton);
            TForm7* entry = dialog.findChild<TForm7*>();
            ASSERT_NE(entry, nullptr);
            apptest::ExpectFrameShowsTitle(*entry);
            apptest::ExpectFixedFrame(*entry);
        });
    }
}

TEST_F(OptionsDialogTest, AddedTypesAreStoredOnOkAndListedAtOnce) {
    {
        // This Registry lives only in the inner block, so the scan option is stored and the object
        // gone before the window starts.
        platform::Registry registry(registryFile());
        ASSERT_TRUE(registry.OpenKey(settings::kScanOptionsKey, true));
        registry.WriteString("0", "/home/me/icons|1");
        registry.CloseKey();
    }
    start();
    auto* filter = apptest::Find<QComboBox>(form_.get(), "ComboBox1");
    // Index 6 is the user-defined filter, which the first run selects. In this mode the list
    // follows the stored types, and the later checks rely on that.
    ASSERT_EQ(filter->currentIndex(), 6);
    // Starting up must leave the scan option alone; otherwise finding it gone after OK would prove
    // nothing.
    ASSERT_EQ(storedScanOptions(), std::vector<std::string>{"/home/me/icons|1"});
    EXPECT_EQ(listed(), (Names{"a.exe", "b.ico"}));
    withOptions([](TForm6& dialog) {
        std::string shown;
        add(dialog, "abcd", &shown);
        EXPECT_EQ(shown, "abc");  // the fourth character cannot be typed
        add(dialog, "ico");       // a duplicate is kept
        EXPECT_EQ(captions(dialog).back(), "ico");
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    std::vector<FileTypeItem> expected = kFirstRun;
    // New types go to the end and start out ticked: after the eight first-run entries, abc is
    // entry 8 and the second ico is entry 9.
    expected.push_back({"abc", true});
    expected.push_back({"ico", true});
    EXPECT_EQ(stored(), expected);
    // The type abc admits both d.abc and e.ABC, so types match without regard to case. The doubled
    // ico does not list b.ico twice.
    EXPECT_EQ(listed(), (Names{"a.exe", "b.ico", "d.abc", "e.ABC"}));
    EXPECT_EQ(filter->currentIndex(), 6);
    EXPECT_EQ(filter->currentText().toStdString(), "Benutzerdefiniert");
    // The list goes on applying the new types.
    refresh();
    EXPECT_EQ(listed(), (Names{"a.exe", "b.ico", "d.abc", "e.ABC"}));
    // OK also drops the stored scan options.
    EXPECT_TRUE(storedScanOptions().empty());
    platform::Registry registry(registryFile());
    // Opening without creating shows that the key itself is gone, not merely emptied.
    EXPECT_FALSE(registry.OpenKey(settings::kScanOptionsKey, false));
}

// An extension typed or pasted with its dot is stored without it, and the
// three characters it may have are counted after the dot.
TEST_F(OptionsDialogTest, ALeadingDotIsDroppedAndDoesNotCount) {
    start();
    withOptions([](TForm6& dialog) {
        struct Case {
            const char* typed;
            const char* shown;
        };
        // For ".abcd" the dot is dropped, a, b and c fill the three places and d is refused. In
        // "a.b" the dot is not leading, so it stays and takes one of the three places.
        for (const Case& c : {Case{".PNG", "PNG"}, Case{"..ico", "ico"}, Case{".abcd", "abc"},
                              Case{"a.b", "a.b"}}) {
            std::string shown;
            add(dialog, QString::fromLatin1(c.typed), &shown);
            EXPECT_EQ(shown, c.shown) << c.typed;
            EXPECT_EQ(captions(dialog).back(), c.shown) << c.typed;
        }
        // Pasted as a whole.
        QGuiApplication::clipboard()->setText(QStringLiteral(".BMP"));
        QTest::mouseClick(dialog.Button3, Qt::LeftButton);
        TForm7* entry = dialog.findChildren<TForm7*>().back();
        // A paste arrives as one change of four characters, so the dot has to go before the length
        // is limited: cutting ".BMP" to three first would leave only "BM".
        QTest::keyClick(entry->Edit1, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(entry->Edit1->text().toStdString(), "BMP");
        QTest::mouseClick(entry->Button2, Qt::LeftButton);
        EXPECT_EQ(captions(dialog).back(), "BMP");
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    std::vector<FileTypeItem> expected = kFirstRun;
    // Case is kept as typed, so BMP is stored beside the bmp of the first run, and ico appears a
    // second time.
    for (const char* caption : {"PNG", "ico", "abc", "a.b", "BMP"}) {
        expected.push_back({caption, true});
    }
    EXPECT_EQ(stored(), expected);
}

TEST_F(OptionsDialogTest, CancelLeavesSettingsAndListAsTheyWere) {
    start();
    withOptions([](TForm6& dialog) {
        // Two kinds of change are made so that either one leaking through Cancel would show: txt
        // would bring c.txt into the list, and unticking row 0, exe, would take a.exe out.
        add(dialog, "txt");
        toggleRow(dialog, 0);
        QTest::mouseClick(dialog.Button2, Qt::LeftButton);
    });
    EXPECT_EQ(stored(), kFirstRun);
    EXPECT_EQ(listed(), (Names{"a.exe", "b.ico"}));
    // The list goes on applying the types it had.
    refresh();
    EXPECT_EQ(listed(), (Names{"a.exe", "b.ico"}));
}

TEST_F(OptionsDialogTest, RemoveAsksAndDeletesOnlyOnYes) {
    start();
    withOptions([this](TForm6& dialog) {
        // Nothing selected: nothing asked, nothing removed.
        QTest::mouseClick(dialog.Button4, Qt::LeftButton);
        EXPECT_TRUE(dialogs_.messageRequests.empty());
        EXPECT_EQ(dialog.Items().size(), 8u);

        clickRow(dialog, 1);  // ico
        // The answer is scripted before the click, because the question is asked and answered
        // while the click is being handled.
        dialogs_.messageAnswers = {platform::MessageAnswer::No};
        QTest::mouseClick(dialog.Button4, Qt::LeftButton);
        ASSERT_EQ(dialogs_.messageRequests.size(), 1u);
        EXPECT_EQ(dialogs_.messageRequests[0].text, "Wollen Sie den Eintrag wirklich entfernen ?");
        EXPECT_EQ(dialogs_.messageRequests[0].caption, "Frage");
        EXPECT_EQ(dialogs_.messageRequests[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(dialogs_.messageRequests[0].icon, platform::MessageIcon::Question);
        EXPECT_EQ(dialog.Items().size(), 8u);

        dialogs_.messageAnswers = {platform::MessageAnswer::Yes};
        // The row is not clicked again: after No the selection is still on ico, and this second
        // question removes exactly that entry.
        QTest::mouseClick(dialog.Button4, Qt::LeftButton);
        EXPECT_EQ(captions(dialog), (Names{"exe", "dll", "icl", "cur", "bmp", "scr", "cpl"}));
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    EXPECT_EQ(stored().size(), 7u);
    // With ico no longer among the types, b.ico drops out and a.exe is the only file left.
    EXPECT_EQ(listed(), (Names{"a.exe"}));
    refresh();
    EXPECT_EQ(listed(), (Names{"a.exe"}));
}

TEST_F(OptionsDialogTest, UntickingEveryTypeStoresThemInactive) {
    start();
    withOptions([](TForm6& dialog) {
        for (int row = 0; row < dialog.ListView1->topLevelItemCount(); ++row) {
            toggleRow(dialog, row);
        }
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    // Unticked types stay in the settings with their flag off, in the same order, so they can be
    // ticked again later.
    std::vector<FileTypeItem> expected = kFirstRun;
    for (FileTypeItem& item : expected) {
        item.Checked = false;
    }
    EXPECT_EQ(stored(), expected);
    // A user-defined filter without an active type lists nothing; it does not fall back to showing
    // every file.
    EXPECT_EQ(listed(), Names{});
    refresh();
    EXPECT_EQ(listed(), Names{});

    // Ticking one again lists it again.
    withOptions([](TForm6& dialog) {
        // The dialog is opened a second time and has to show the stored, unticked state: one
        // toggle of row 0 then turns exe on. Had it come up ticked, the toggle would turn it off
        // and a.exe would stay missing.
        toggleRow(dialog, 0);
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    EXPECT_EQ(listed(), (Names{"a.exe"}));
    refresh();
    EXPECT_EQ(listed(), (Names{"a.exe"}));
}

}  // namespace
