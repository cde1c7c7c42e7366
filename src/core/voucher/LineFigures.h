// Figures of the line editor on plain values: the voucher's balance over
// the lines' amount texts, the state of the navigation buttons for a row,
// and the amount texts the editor shows.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace kv7jr208::lines {

// The number a text starts with, in cents: read from its start (after
// blanks) up to the first character that cannot continue a number, so
// "12.5" gives 1250, "40.00abc" 4000 and "1,234.50" only 100; a text that
// does not start with a number gives 0. Past the second decimal the value is
// rounded half away from zero.
qint64 leadingCents(const QString& text);

// What the balance box and its label show. label is empty when the label
// keeps its caption (an empty list).
struct BalanceText {
    QString label;
    QString amount;
    bool operator==(const BalanceText&) const = default;
};

// The balance of the lines: debit texts against credit texts (one of each
// per line), summed in cents. A debit surplus reads "Dr Balance :", a credit
// surplus "Cr Balance :", both with the absolute difference; a tallied list
// "Balance :" and "0.00"; no lines at all "0.00" with the label unchanged.
BalanceText balanceText(const QStringList& debits, const QStringList& credits);

// The voucher's lines kept as running figures, so that the balance and the
// duplicate-account test of a commit do not read every line again: the
// debit and credit sums in cents and how many lines each account head has.
// The balance equals balanceText over the same lines; heads are compared
// exactly (case-sensitive), as the duplicate test compares them.
class LineTally {
public:
    void clear();
    void add(const QString& head, const QString& debit, const QString& credit);
    void remove(const QString& head, const QString& debit, const QString& credit);
    int rows() const { return m_rows; }
    int countOf(const QString& head) const { return m_heads.value(head); }
    BalanceText balance() const;

private:
    qint64 m_debit = 0, m_credit = 0;
    int m_rows = 0;
    QHash<QString, int> m_heads;
};

// Which navigation buttons are enabled while the 1-based row `index` of
// `count` rows is shown: the first row disables First and Previous, the last
// one (when not also the first) Next and Last, any other row enables all.
struct NavigationState {
    bool first = false, previous = false, next = false, last = false;
    bool operator==(const NavigationState&) const = default;
};
NavigationState navigationState(int index, int count);

// The amount a committed line takes from the amount field, in cents: a
// plain positive number ("12.5", " 40 ", "1,234.50") that the stored amount
// column can hold. nullopt for an empty text, zero, a negative amount, a
// text with anything besides the number ("12.5abc") and an amount beyond
// money::kMaxCents: the commit refuses all of these alike, so no line is
// ever written with a garbled or truncated amount.
std::optional<qint64> lineAmountCents(const QString& text);

// Whether an amount text keeps to the amount field's key filter, which
// takes at most two decimals: false when more than two digits follow the
// decimal point ("12.345"). Texts typed elsewhere (a file) are held to the
// same limit, instead of being rounded as lineAmountCents rounds them.
bool withinTwoDecimals(const QString& text);

// An amount text as the fields show it on leaving them: two decimals, no
// grouping ("12.5" -> "12.50"). A text that is not a number is kept as it is.
QString amountText(const QString& text);

// The tool tip of an amount field: the value grouped with two decimals
// ("2500.5" -> "2,500.50"); a text that is not a number is shown as it is.
QString amountTip(const QString& text);

} // namespace kv7jr208::lines
