/*
 * Builds the empty Reference dialog, setting only its object name and caption.
 */
#include "dialogs/frmReference.h"

namespace kv7jr208 {

frmReference::frmReference(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReference"));
    setWindowTitle(QStringLiteral("Reference"));
}

} // namespace kv7jr208
