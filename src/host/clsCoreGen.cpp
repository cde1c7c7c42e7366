/*
 * Helpers for combo boxes and numeric line edits: selecting an item by its data, completing an
 * editable combo's text from its items, and filtering keys typed into a numeric field.
 * TextValidateNum works out where the key would go and hands the plain values to
 * acceptsNumericKey, which holds the rule.
 */
#include "host/clsCoreGen.h"

#include <QComboBox>
#include <QLineEdit>

namespace kv7jr208 {

void clsCoreGen::SelectComboItemByValue(QComboBox* combo, const QVariant& value)
{
    if (!combo)
        return;
    const QString want = value.toString().trimmed();
    for (int i = 0; i < combo->count(); ++i) {
        // Both sides are compared as trimmed text, so an int 5 matches item data "5 "; the first
        // match wins.
        if (combo->itemData(i).toString().trimmed() == want) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void clsCoreGen::matchcomboitem(QComboBox* combo, int& keyCode)
{
    // The key is ignored: completion depends only on the combo's current text.
    Q_UNUSED(keyCode);
    if (!combo || !combo->isEditable())
        return;
    const QString typed = combo->currentText();
    if (typed.isEmpty())
        return;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).startsWith(typed, Qt::CaseInsensitive)) {
            if (combo->currentIndex() != i)
                combo->setCurrentIndex(i);
            // Keep what the user typed and select the completed rest.
            if (QLineEdit* le = combo->lineEdit()) {
                le->setText(combo->itemText(i));
                // Example: typed "ca" and item "Cash" gives the text "Cash" with "sh" (start 2,
                // length 2) selected, so the next key overwrites the completion.
                le->setSelection(typed.size(), combo->itemText(i).size() - typed.size());
            }
            return;
        }
    }
}

bool clsCoreGen::acceptsNumericKey(const QString& text, int selStart, int selLen, QChar ch,
                                   int digits, int decimals)
{
    if (!ch.isDigit() && ch != QLatin1Char('.'))
        return false;
    if (ch == QLatin1Char('.') && decimals <= 0)
        return false;
    // The clamps keep left() and mid() within the text, whatever cursor values arrive.
    selStart = qBound(0, selStart, int(text.size()));
    selLen = qBound(0, selLen, int(text.size()) - selStart);
    const QString next = text.left(selStart) + ch + text.mid(selStart + selLen);
    const int point = next.indexOf(QLatin1Char('.'));
    if (point >= 0 && next.indexOf(QLatin1Char('.'), point + 1) >= 0)
        return false;
    const QString intPart = point >= 0 ? next.left(point) : next;
    const QString decPart = point >= 0 ? next.mid(point + 1) : QString();
    // Example: text "12.5", cursor 4, key '6', digits 3, decimals 2 gives "12.56": 2 integer
    // digits and 2 decimals, accepted; a further '7' would make 3 decimals and is refused.
    return intPart.size() <= digits && decPart.size() <= decimals;
}

void clsCoreGen::TextValidateNum(QLineEdit* box, int& keyAscii, int digits, int decimals)
{
    // Codes below 32 and DEL (127) are not filtered.
    if (!box || keyAscii < 32 || keyAscii == 127)
        return;  // editing and control keys pass
    const QChar ch(keyAscii);
    int selStart = box->cursorPosition();
    int selLen = 0;
    // With a selection, the typed key replaces the selected text rather than being inserted at the
    // cursor.
    if (box->hasSelectedText()) {
        selStart = box->selectionStart();
        selLen = int(box->selectedText().size());
    }
    if (!acceptsNumericKey(box->text(), selStart, selLen, ch, digits, decimals))
        keyAscii = 0;
}

} // namespace kv7jr208
