// What the line editor's source files share: the window's name, its
// model sizes and a few small helpers. Only
// for src/lines/frmJournalDetails*.cpp.
#pragma once

#include "component/TypingLimit.h"
#include "core/JournalError.h"
#include "core/Sql.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QString>
#include <optional>

namespace kv7jr208::journaldetails {

inline const QString kWindow = QStringLiteral("frmJournalDetails");
inline const char* const kTwipRect = "_twipRect";


// Raised when a list's selected entry is read while none is selected.
constexpr qint64 kNoListEntry = 381;
// Raised when the voucher being edited has no header row.
constexpr qint64 kNoCurrentRecord = 3021;

// The client area of the window, in twips; the payroll row takes 500 of its
// height.
constexpr int kClientWidth = 6795;
constexpr int kClientHeight = 3780;
constexpr int kPayrollRowHeight = 500;

// The amount field takes at most 12 typed characters. The field itself
// holds more: an amount the window puts there (a line being edited, a
// payroll amount, the two decimals added on leaving) is shown whole, never
// cut to the typing limit (textlimits::limitTyping).
constexpr int kAmountTypedLength = textlimits::kAmountTyped;

inline bool isEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// The id chosen for a voucher value the opener's list holds; raised as
// reading that list's selected entry while none is selected.
inline int chosenId(const std::optional<int>& id, const char* control)
{
    if (!id)
        throw JournalError(kNoListEntry, kWindow, QStringLiteral("Invalid property array index: ")
                                                      + QLatin1String(control)
                                                      + QStringLiteral(" has no entry selected"));
    return *id;
}
} // namespace kv7jr208::journaldetails
