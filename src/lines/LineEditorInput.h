// What the line editor is given by the window that opens it: the voucher's
// lines (the model it reads and writes), the selection of the list that
// shows them, the voucher values it needs, and whom to tell when a commit
// changes the voucher. The editor knows no window of the opener's.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

class QItemSelectionModel;
class QWidget;

namespace kv7jr208 {

namespace lines {
class JournalLines;
}

// The voucher the lines belong to, as it stands when the editor loads.
struct LineEditorVoucher {
    QSqlDatabase db;
    // Currency symbol of the voucher's department, for the amount caption.
    QString currencyName;
    // The department chosen for the voucher; none when none is chosen.
    std::optional<int> departmentId;
    // The control name of the chosen journal type that has reference
    // documents (optJournal, optPayments, optReceipts, optinvoice, optBill);
    // empty for a general voucher.
    QString typeOption;
    // The reference document chosen; none when none is chosen.
    std::optional<int> referenceId;
    // The voucher opened for editing; 0 for a new voucher.
    qint64 editedVoucherId = 0;

    bool payments() const { return typeOption == QLatin1String("optPayments"); }
};

struct LineEditorInput {
    lines::JournalLines* lines = nullptr;
    // The current row of the list is the line shown; the editor moves it.
    QItemSelectionModel* selection = nullptr;
    // Read when the editor loads.
    std::function<LineEditorVoucher()> voucher;
    // Called when a committed line changes the voucher (closing it unsaved
    // must ask first).
    std::function<void()> changed;
    // The editor's parent window.
    QWidget* parent = nullptr;
};

} // namespace kv7jr208
