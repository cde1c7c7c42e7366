/*
 * Counts and cuts text by code points rather than UTF-16 units, strips leading U+FEFF, and decides
 * whether a text may be stored, checking NUL, then unpaired surrogates, then width.
 */
#include "core/TextLimits.h"

#include "core/Sql.h"

namespace kv7jr208::textlimits {

// True when position i of s lies between the two halves of a pair.
bool splitsPair(const QString& s, qsizetype i)
{
    return i > 0 && i < s.size() && s.at(i - 1).isHighSurrogate() && s.at(i).isLowSurrogate();
}

qsizetype characters(QStringView s)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A low surrogate after a high one closes a pair already counted: "a", high, low gives 2.
        if (!(s.at(i).isLowSurrogate() && i > 0 && s.at(i - 1).isHighSurrogate()))
            ++n;
    }
    return n;
}

QString leftCharacters(const QString& s, qsizetype n)
{
    qsizetype i = 0;
    // A whole pair advances i by two units, so n=1 on a leading pair gives i=2.
    for (qsizetype seen = 0; i < s.size() && seen < n; ++seen)
        i += splitsPair(s, i + 1) ? 2 : 1;
    return s.left(i);
}

QString input(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QChar(kZeroWidthNoBreakSpace))
        ++i;
    return i == 0 ? s : s.mid(i);
}

QString stored(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && (s.at(i).isSpace() || s.at(i) == QChar(kZeroWidthNoBreakSpace)))
        ++i;
    // The loop has removed leading blanks and U+FEFF, so trimmed() only drops trailing blanks.
    return QStringView(s).mid(i).trimmed().toString();
}

QString refusal(const QString& s, int width, const QString& what)
{
    if (s.contains(QChar(0)))
        return sql::nulRefusal();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            // Skips the low half of a whole pair.
            ++i;
            continue;
        }
        // Any other surrogate is unpaired; its position is the code points before it, plus one.
        if (c.isSurrogate())
            return QStringLiteral("%1: character %2 is half of a character (a broken surrogate pair), which "
                                  "cannot be stored. Remove it and try again.")
                .arg(what)
                .arg(characters(QStringView(s).left(i)) + 1);
    }
    const qsizetype n = characters(s);
    if (n > width)
        return QStringLiteral("%1: %2 characters, but at most %3 can be stored. Shorten the text and try again.")
            .arg(what)
            .arg(n)
            .arg(width);
    return QString();
}

} // namespace kv7jr208::textlimits
