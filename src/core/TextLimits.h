// Limits on typed text and the checks a text passes before it is stored.
//
// A limit counts characters (Unicode code points), as PostgreSQL counts a
// varchar's width: an emoji is one character, though Qt holds it as two
// UTF-16 units. Text is never cut inside such a pair.
//
// A field's limit holds for typing and pasting only. Text the program puts
// into a field (a stored line, an account's name, a balance) is shown whole;
// the store then refuses, with a clear message, any text longer than its
// column. SQLite does not enforce column widths, so that check is what makes
// both backends keep or refuse the same texts.
#pragma once

#include <QString>
#include <QStringView>

namespace kv7jr208::textlimits {

// Widths, in characters, of the text columns the user types into.
constexpr int kRemarksWidth = 500;        // JournalTransHeader.Remarks
constexpr int kLineRemarksWidth = 500;    // JournalTransDetails.Remarks (a line's description)
constexpr int kCancelReasonWidth = 500;   // JournalTransHeader.CancelledRemarks
constexpr int kExchangeRatesWidth = 4000; // JournalTransHeader.exchangerates

// Typing limits of the window fields that are narrower than their column.
constexpr int kDescriptionTyped = 100;    // the line editor's description
constexpr int kAmountTyped = 12;          // the line editor's amount

// U+FEFF, the zero-width no-break space. SQLite's driver takes one at the
// start of a text for a byte-order mark and drops it while PostgreSQL keeps
// it, so a leading one is never stored.
constexpr char16_t kZeroWidthNoBreakSpace = 0xFEFF;

// The number of characters (code points) of s; a surrogate pair counts once.
qsizetype characters(QStringView s);

// True when position i of s lies between the two halves of a surrogate pair.
bool splitsPair(const QString& s, qsizetype i);

// The first n characters of s; a pair is kept whole or left out whole.
QString leftCharacters(const QString& s, qsizetype n);

// s as it is taken in: without the U+FEFF characters at its start.
QString input(const QString& s);

// s as a trimmed column stores it: without blanks or U+FEFF at the start
// and without blanks at the end.
QString stored(const QString& s);

// Why s cannot be stored in a column `width` characters wide, or an empty
// text when it can: it holds the NUL character, half of a surrogate pair
// (a character cut in two), or more than `width` characters. `what` names
// the text at the start of the message ("Remarks", "Description of line 3").
QString refusal(const QString& s, int width, const QString& what);

} // namespace kv7jr208::textlimits
