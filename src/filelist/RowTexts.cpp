#include "filelist/RowTexts.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <optional>

#include "platform/shell/ShellTypes.h"
#include "platform/ui/QtText.h"

namespace filelist {

namespace {

constexpr uint32_t kBytesPerKB = 1000;

// The user's locale as it was at the first listing; asked once, since a
// large folder formats a date per object.
const QLocale& UserLocale() {
    static const QLocale locale = QLocale::system();
    return locale;
}

QString ShortDateFormat() {
    QString format = UserLocale().dateFormat(QLocale::ShortFormat);
    // "yy" alone becomes "yyyy"; a two-digit year would read back in the 1900s.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(twoDigitYear, QStringLiteral("yyyy"));
}

QString LongTimeFormat() {
    QString format = UserLocale().timeFormat(QLocale::LongFormat);
    // The time zone is not part of the time as the file list shows it.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    return format.replace(zone, QStringLiteral(" ")).trimmed();
}

const QString& DateFormat() {
    static const QString format = ShortDateFormat();
    return format;
}

const QString& DateTimeFormat() {
    static const QString format = ShortDateFormat() + QLatin1Char(' ') + LongTimeFormat();
    return format;
}

}  // namespace

uint32_t SizeInKB(uint32_t sizeLow) {
    uint32_t kb = sizeLow / kBytesPerKB;
    return kb == 0 ? 1 : kb;
}

std::string SizeText(uint32_t sizeKB) {
    return std::to_string(sizeKB) + "KB";
}

std::string AttributeText(uint32_t attributes) {
    std::string text;
    if (attributes & platform::FILE_ATTRIBUTE_READONLY) {
        text += 'R';
    }
    if (attributes & platform::FILE_ATTRIBUTE_HIDDEN) {
        text += 'H';
    }
    if (attributes & platform::FILE_ATTRIBUTE_SYSTEM) {
        text += 'S';
    }
    if (attributes & platform::FILE_ATTRIBUTE_ARCHIVE) {
        text += 'A';
    }
    return text;
}

namespace {

std::string FormatModifiedText(int64_t msecs);

// The text of the last second formatted: files of a folder were often written
// in the same second (unpacked, copied), and formatting a date is slow. Only
// when the format shows no fractions of a second.
std::string CachedModifiedText(int64_t msecs) {
    static const bool showsFractions = DateTimeFormat().contains(QLatin1Char('z'));
    if (showsFractions) {
        return FormatModifiedText(msecs);
    }
    // A time of exactly midnight shows the date alone; a fraction of a second
    // after it does not, so whole seconds are told apart.
    struct LastText {
        std::optional<int64_t> second;
        bool whole = false;
        std::string text;
    };
    thread_local LastText last;
    const int64_t second = msecs >= 0 ? msecs / 1000 : -((999 - msecs) / 1000);
    const bool whole = msecs % 1000 == 0;
    if (last.second != second || last.whole != whole) {
        last.text = FormatModifiedText(msecs);
        last.second = second;
        last.whole = whole;
    }
    return last.text;
}

std::string FormatModifiedText(int64_t msecs) {
    QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    if (!local.isValid()) {
        return {};
    }
    const QLocale& locale = UserLocale();
    if (local.time() == QTime(0, 0)) {
        return platform::ToUtf8(locale.toString(local.date(), DateFormat()));
    }
    return platform::ToUtf8(locale.toString(local, DateTimeFormat()));
}

}  // namespace

std::string ModifiedText(std::chrono::system_clock::time_point lastWrite) {
    if (lastWrite == std::chrono::system_clock::time_point{}) {
        return {};
    }
    auto msecs =
        std::chrono::duration_cast<std::chrono::milliseconds>(lastWrite.time_since_epoch()).count();
    return CachedModifiedText(msecs);
}

std::optional<int64_t> ParseModifiedText(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const QLocale& locale = UserLocale();
    QString value = platform::ToQString(text);
    QDateTime time = locale.toDateTime(value, DateTimeFormat());
    if (!time.isValid()) {
        QDate date = locale.toDate(value, DateFormat());
        if (!date.isValid()) {
            return std::nullopt;
        }
        time = date.startOfDay();
    }
    return time.toMSecsSinceEpoch();
}

}  // namespace filelist
