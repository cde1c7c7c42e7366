// User-interface helpers shared by the windows.
#pragma once

#include <QVariant>

class QComboBox;
class QLineEdit;

namespace kv7jr208 {

class clsCoreGen {
public:
    // Selects the item whose data equals value (compared as text); selecting
    // raises the combo's currentIndexChanged ("click"). Nothing changes when
    // no item matches.
    static void SelectComboItemByValue(QComboBox* combo, const QVariant& value);

    // Called on key release: selects the first item whose text starts with
    // what has been typed in the combo (case-insensitive).
    static void matchcomboitem(QComboBox* combo, int& keyCode);

    // Numeric key filter: keyAscii is the typed character's code. It is set
    // to 0 (discarded) when the key would make the text something other than
    // digits with at most one point, at most `digits` integer digits and
    // `decimals` decimals. Editing keys (backspace, control characters) pass.
    static void TextValidateNum(QLineEdit* box, int& keyAscii, int digits, int decimals);

    // The rule TextValidateNum applies, on plain values: would inserting the
    // character at cursor (replacing [selStart, selStart+selLen)) be accepted?
    static bool acceptsNumericKey(const QString& text, int selStart, int selLen, QChar ch,
                                  int digits, int decimals);
};

} // namespace kv7jr208
