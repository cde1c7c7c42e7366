#include "component/TypingLimit.h"

#include <QLineEdit>
#include <QPointer>
#include <algorithm>

namespace kv7jr208::textlimits {

namespace {

const char* const kLimitProperty = "typingLimit";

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
