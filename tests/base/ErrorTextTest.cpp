// The words for system error numbers in both languages, the same on every
// machine for the common reasons.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "base/AtomicFile.h"
#include "base/ErrorText.h"

namespace {

TEST(ErrorText, CommonReasonsHaveTheirWordsInBothLanguages) {
    struct Case {
        int code;
        const char* german;
        const char* english;
    };
    const Case cases[] = {
        {ENOENT, "Datei oder Ordner nicht gefunden", "No such file or directory"},
        {EACCES, "Zugriff verweigert", "Permission denied"},
        {EPERM, "Vorgang nicht erlaubt", "Operation not permitted"},
        {ENOSPC, "Kein freier Speicherplatz auf dem Datenträger", "No space left on device"},
        {EROFS, "Schreibgeschütztes Dateisystem", "Read-only file system"},
        {EEXIST, "Datei oder Ordner existiert bereits", "File exists"},
        {ENOTDIR, "Kein Ordner", "Not a directory"},
        {EISDIR, "Ist ein Ordner", "Is a directory"},
    };
    for (const Case& c : cases) {
        // The number is added to each message because the texts alone would not say which row's
        // code failed.
        EXPECT_EQ(pix::ErrnoText(c.code, true), c.german) << c.code;
        EXPECT_EQ(pix::ErrnoText(c.code, false), c.english) << c.code;
        EXPECT_EQ(pix::ErrnoText(c.code), c.english) << c.code;
    }
}

// ENOEXEC has no row in the table above, and both languages are held to the same text, so the flag
// makes no difference here. The expected words are fetched at run time because strerror's wording
// depends on the C library and the locale.
TEST(ErrorText, OtherNumbersTakeTheSystemsWords) {
    EXPECT_EQ(pix::ErrnoText(ENOEXEC, true), std::strerror(ENOEXEC));
    EXPECT_EQ(pix::ErrnoText(ENOEXEC, false), std::strerror(ENOEXEC));
}

TEST(ErrorText, WriteResultGivesItsReasonInTheLanguage) {
    // The path appears in neither expected text: reason() gives the words for the error number
    // alone, in English unless true is passed.
    const pix::WriteResult failed = pix::WriteResult::failed("/x/y.ico", ENOSPC);
    EXPECT_EQ(failed.reason(), "No space left on device");
    EXPECT_EQ(failed.reason(true), "Kein freier Speicherplatz auf dem Datenträger");
}

}  // namespace
