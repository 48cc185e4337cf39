#include "filelist/RowTexts.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <optional>

#include "platform/shell/ShellLanguage.h"
#include "platform/shell/ShellTypes.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TextLocale.h"

namespace filelist {

namespace {

constexpr uint32_t kBytesPerKB = 1000;

// How dates are written in one language: its locale (the user's own when it
// is of that language) and the formats made from it. Made once per language,
// since a large folder formats a date per object.
struct DateFormats {
    QLocale locale;
    QString date;
    QString dateTime;
    bool showsFractions = false;
};

QString ShortDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // "yy" alone becomes "yyyy"; a two-digit year would read back in the 1900s.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(twoDigitYear, QStringLiteral("yyyy"));
}

QString LongTimeFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The time zone is not part of the time as the file list shows it.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    return format.replace(zone, QStringLiteral(" ")).trimmed();
}

DateFormats MakeDateFormats(bool german) {
    DateFormats formats;
    formats.locale = platform::TextLocale(german);
    formats.date = ShortDateFormat(formats.locale);
    formats.dateTime = formats.date + QLatin1Char(' ') + LongTimeFormat(formats.locale);
    formats.showsFractions = formats.dateTime.contains(QLatin1Char('z'));
    return formats;
}

// The formats of the shell's language, in which the rows' other texts are.
const DateFormats& Formats(bool german) {
    static const DateFormats germanFormats = MakeDateFormats(true);
    static const DateFormats englishFormats = MakeDateFormats(false);
    return german ? germanFormats : englishFormats;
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

std::string FormatModifiedText(int64_t msecs, const DateFormats& formats);

// The text of the last second formatted: files of a folder were often written
// in the same second (unpacked, copied), and formatting a date is slow. Only
// when the format shows no fractions of a second.
std::string CachedModifiedText(int64_t msecs, bool german) {
    const DateFormats& formats = Formats(german);
    if (formats.showsFractions) {
        return FormatModifiedText(msecs, formats);
    }
    // A time of exactly midnight shows the date alone; a fraction of a second
    // after it does not, so whole seconds are told apart.
    struct LastText {
        std::optional<int64_t> second;
        bool whole = false;
        bool german = false;
        std::string text;
    };
    thread_local LastText last;
    const int64_t second = msecs >= 0 ? msecs / 1000 : -((999 - msecs) / 1000);
    const bool whole = msecs % 1000 == 0;
    if (last.second != second || last.whole != whole || last.german != german) {
        last.text = FormatModifiedText(msecs, formats);
        last.second = second;
        last.whole = whole;
        last.german = german;
    }
    return last.text;
}

std::string FormatModifiedText(int64_t msecs, const DateFormats& formats) {
    QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    if (!local.isValid()) {
        return {};
    }
    if (local.time() == QTime(0, 0)) {
        return platform::ToUtf8(formats.locale.toString(local.date(), formats.date));
    }
    return platform::ToUtf8(formats.locale.toString(local, formats.dateTime));
}

}  // namespace

std::string ModifiedText(std::chrono::system_clock::time_point lastWrite) {
    if (lastWrite == std::chrono::system_clock::time_point{}) {
        return {};
    }
    auto msecs =
        std::chrono::duration_cast<std::chrono::milliseconds>(lastWrite.time_since_epoch()).count();
    return CachedModifiedText(msecs, platform::ShellGermanTexts());
}

std::optional<int64_t> ParseModifiedText(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const DateFormats& formats = Formats(platform::ShellGermanTexts());
    QString value = platform::ToQString(text);
    QDateTime time = formats.locale.toDateTime(value, formats.dateTime);
    if (!time.isValid()) {
        QDate date = formats.locale.toDate(value, formats.date);
        if (!date.isValid()) {
            return std::nullopt;
        }
        time = date.startOfDay();
    }
    return time.toMSecsSinceEpoch();
}

}  // namespace filelist
