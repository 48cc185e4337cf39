/*
 * Looks an error number up in a fixed bilingual table and falls back on the C library for numbers
 * the table lacks.
 */
#include "base/ErrorText.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace pix {

namespace {

// Both views point at string literals, which live as long as the program, so a row owns nothing.
struct ErrnoWords {
    int code;
    std::string_view german;
    std::string_view english;
};

// The English words are the C library's, so that English messages read as
// the system's do.
constexpr ErrnoWords kErrnoWords[] = {
    {ENOENT, "Datei oder Ordner nicht gefunden", "No such file or directory"},
    {EACCES, "Zugriff verweigert", "Permission denied"},
    {EPERM, "Vorgang nicht erlaubt", "Operation not permitted"},
    {ENOSPC, "Kein freier Speicherplatz auf dem Datenträger", "No space left on device"},
    {EDQUOT, "Speicherkontingent überschritten", "Disk quota exceeded"},
    {EROFS, "Schreibgeschütztes Dateisystem", "Read-only file system"},
    {EEXIST, "Datei oder Ordner existiert bereits", "File exists"},
    {ENOTDIR, "Kein Ordner", "Not a directory"},
    {EISDIR, "Ist ein Ordner", "Is a directory"},
    {ENOTEMPTY, "Ordner ist nicht leer", "Directory not empty"},
    {EBUSY, "Gerät oder Datei wird benutzt", "Device or resource busy"},
    {EXDEV, "Verschieben zwischen Dateisystemen nicht möglich", "Invalid cross-device link"},
    {ENAMETOOLONG, "Dateiname zu lang", "File name too long"},
    {ELOOP, "Zu viele Ebenen symbolischer Verknüpfungen", "Too many levels of symbolic links"},
    {EIO, "Ein-/Ausgabefehler", "Input/output error"},
    {EINVAL, "Ungültiges Argument", "Invalid argument"},
    {kNotRegularFile, "Keine reguläre Datei, bleibt unverändert",
     "Not a regular file, left as it is"},
};

}  // namespace

std::string ErrnoText(int code, bool german) {
    // The first matching row wins, so a second row for the same code would never be reached.
    // ENOENT with german set gives "Datei oder Ordner nicht gefunden".
    for (const ErrnoWords& words : kErrnoWords) {
        if (words.code == code) {
            return std::string(german ? words.german : words.english);
        }
    }
    // The german flag has no effect here, as strerror follows the process's locale. Its text is
    // copied into the returned string at once, because a later strerror call may overwrite it.
    // kNotRegularFile needs its table row, being no number the system knows.
    return std::strerror(code);
}

}  // namespace pix
