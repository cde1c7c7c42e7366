// An empty window captioned "Reference", kept for the module's window set;
// nothing in the module opens it.
#pragma once

#include <QDialog>

namespace kv7jr208 {

class frmReference : public QDialog {
    Q_OBJECT
public:
    explicit frmReference(QWidget* parent = nullptr);
};

} // namespace kv7jr208
