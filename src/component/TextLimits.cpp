#include "component/TextLimits.h"

#include "data/Sql.h"

#include <QLineEdit>
#include <QPointer>
#include <algorithm>

namespace kv7jr208::textlimits {

namespace {

const char* const kLimitProperty = "typingLimit";

// True when position i of s lies between the two halves of a pair.
bool splitsPair(const QString& s, qsizetype i)
{
    return i > 0 && i < s.size() && s.at(i - 1).isHighSurrogate() && s.at(i).isLowSurrogate();
}

// Watches one field: remembers its text after every change, so that an edit
// can be told apart from the text before it, and the length of the text the
// program last put there; trims each edit to the limit.
class TypingLimit : public QObject {
public:
    TypingLimit(QLineEdit* box, int limit)
        : QObject(box), m_box(box), m_limit(limit), m_before(box->text()), m_programLength(characters(m_before))
    {
        // For the user's edits textEdited comes first, then textChanged;
        // the program's changes bring textChanged alone.
        connect(box, &QLineEdit::textEdited, this, [this](const QString& now) {
            m_editPending = true;
            edited(now);
        });
        connect(box, &QLineEdit::textChanged, this, [this] {
            m_before = m_box->text();
            if (m_trimming)
                return;
            if (m_editPending)
                m_editPending = false;
            else
                m_programLength = characters(m_before);
        });
    }

private:
    void edited(const QString& now)
    {
        // The part of `now` the edit put in: what lies between the longest
        // common start and end of the texts before and after, widened so
        // that no pair is split.
        const QString& before = m_before;
        qsizetype head = 0;
        const qsizetype shorter = std::min(before.size(), now.size());
        while (head < shorter && before.at(head) == now.at(head))
            ++head;
        while (splitsPair(now, head) || splitsPair(before, head))
            --head;
        qsizetype tail = 0;
        while (tail < shorter - head && before.at(before.size() - 1 - tail) == now.at(now.size() - 1 - tail))
            ++tail;
        while (tail > 0 && (splitsPair(now, now.size() - tail) || splitsPair(before, before.size() - tail)))
            --tail;
        QString inserted = now.mid(head, now.size() - head - tail);

        // The edit may use the limit, or the length of a longer text the
        // program put there (so that undoing a deletion in it works).
        const qsizetype allowed = std::max<qsizetype>(m_limit, m_programLength);
        const qsizetype kept = characters(now) - characters(inserted);
        if (characters(now) > allowed)
            inserted = leftCharacters(inserted, std::max<qsizetype>(0, allowed - kept));
        QString text = now.left(head) + inserted + now.right(tail);
        qsizetype cursor = head + inserted.size();

        const QString taken = input(text);
        cursor = std::max<qsizetype>(0, cursor - (text.size() - taken.size()));
        if (taken == now)
            return;
        m_trimming = true;
        m_box->setText(taken);
        m_trimming = false;
        m_box->setCursorPosition(int(cursor));
    }

    QPointer<QLineEdit> m_box;
    int m_limit;
    QString m_before;            // the text before the edit under way
    qsizetype m_programLength;   // characters of the text the program last put there
    bool m_editPending = false;  // textEdited came; its textChanged has not
    bool m_trimming = false;     // the edit is being replaced by its trimmed text
};

} // namespace

qsizetype characters(QStringView s)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!(s.at(i).isLowSurrogate() && i > 0 && s.at(i - 1).isHighSurrogate()))
            ++n;
    }
    return n;
}

QString leftCharacters(const QString& s, qsizetype n)
{
    qsizetype i = 0;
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
    return QStringView(s).mid(i).trimmed().toString();
}

QString refusal(const QString& s, int width, const QString& what)
{
    if (s.contains(QChar(0)))
        return sql::nulRefusal();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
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

void limitTyping(QLineEdit* box, int limit)
{
    // The box's own limit would cut text set by the program; the default is
    // far beyond any column.
    box->setMaxLength(32767);
    box->setProperty(kLimitProperty, limit);
    new TypingLimit(box, limit);
}

int typingLimit(const QLineEdit* box)
{
    return box->property(kLimitProperty).toInt();
}

} // namespace kv7jr208::textlimits
