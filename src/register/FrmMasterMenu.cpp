// The register grid's context menu (a right click, or the menu key):
// "Export..." writes the vouchers of the rows the grid shows to a CSV file
// or an XLSX workbook, chosen by the file's name; "Reverse..." makes the
// reversing voucher of the selected one at a date the user gives.
#include "register/FrmMaster.h"

#include "component/basJournal.h"
#include "core/Session.h"
#include "core/voucher/Reversal.h"
#include "host/clsAuditTrail.h"
#include "io/Export.h"

#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

namespace kv7jr208 {

namespace {

const QString kWindow = QStringLiteral("FrmMaster");

// Opens the menu on a context-menu event of the grid or its viewport.
class GridMenuHook : public QObject {
public:
    // The hook is parented to the window, so it is deleted with the window; the one object serves
    // both the grid and its viewport.
    GridMenuHook(FrmMaster* window) : QObject(window), m_window(window) {}

protected:
    // Only context-menu events are taken here; every other event goes on to the base filter
    // unchanged.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::ContextMenu)
            return QObject::eventFilter(o, e);
        auto* c = static_cast<QContextMenuEvent*>(e);
        QTableView* grid = m_window->GrdMaster;
        QPoint at = c->globalPos();
        // The window counts its rows from 1, while the model counts from 0: a right click on the
        // third shown row gives index.row() 2 and setRow(3). The selection handler runs only when
        // the row really changes, so a right click on the current row does not run it again.
        if (c->reason() == QContextMenuEvent::Mouse) {
            // A right click on a row selects it first, as a left click would.
            const QModelIndex index = grid->indexAt(grid->viewport()->mapFromGlobal(at));
            if (index.isValid() && index.row() + 1 != m_window->Row()) {
                m_window->setRow(index.row() + 1);
                m_window->grdMaster_SelChange();
            }
        } else {
            // From the keyboard: below the current row's first shown cell.
            const QModelIndex current = grid->currentIndex();
            // If there is no current cell, the menu opens at the viewport's top-left corner.
            const QRect cell = current.isValid() ? grid->visualRect(current) : QRect();
            at = grid->viewport()->mapToGlobal(cell.isValid() ? cell.bottomLeft() : QPoint(0, 0));
        }
        m_window->showGridMenu(at);
        // Returning true consumes the event, so neither the grid nor its viewport goes on to
        // handle it.
        return true;
    }

private:
    FrmMaster* m_window;
};

// Gives nullopt when there is no audit trail object; reverseSelected hands the result to
// reversal::reverse.
std::optional<audit::Who> menuAuditor()
{
    if (!GObjAuditTrail)
        return std::nullopt;
    return GObjAuditTrail->who();
}

// Asks for the reversal's date, offering the processing date.
std::optional<QDate> askReversalDate(QWidget* parent, const QString& number)
{
    // The dialog is on the stack and owns its label, date edit and buttons, so all of them are
    // freed when the function returns.
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("dlgReversalDate"));
    dlg.setWindowTitle(GStrMsgboxCaption.isEmpty() ? QStringLiteral("Journal") : GStrMsgboxCaption);
    auto* label = new QLabel(QStringLiteral("Reverse voucher %1 at the date:").arg(number), &dlg);
    auto* date = Named(new QDateEdit(&dlg), "dtpReversalDate");
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The date offered is the processing date when that is valid, and today otherwise.
    date->setDate(ProcessDate().isValid() ? ProcessDate() : QDate::currentDate());
    label->setBuddy(date);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(label);
    layout->addWidget(date);
    layout->addWidget(buttons);
    date->setFocus();
    // Cancel or closing the dialog gives nullopt, and reverseSelected then stops without doing
    // anything.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return date->date();
}

} // namespace

void FrmMaster::connectGridMenu()
{
    auto* hook = new GridMenuHook(this);
    GrdMaster->installEventFilter(hook);
    GrdMaster->viewport()->installEventFilter(hook);
}

QMenu* FrmMaster::gridMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuGrid"));
    // A new menu is built on each opening, so its enabled states match the current selection; it
    // deletes itself on closing, so menus do not pile up.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* exportRows = menu->addAction(QStringLiteral("E&xport…"), this, [this] { exportGridRows(); });
    exportRows->setObjectName(QStringLiteral("mnuExport"));
    // Something to export: a voucher row (not the grid's empty row).
    exportRows->setEnabled(Rows() > 2 || !TextMatrix(1, 0).trimmed().isEmpty());
    QAction* reverse = menu->addAction(QStringLiteral("&Reverse…"), this, [this] { reverseSelected(); });
    reverse->setObjectName(QStringLiteral("mnuReverse"));
    // A reversal is a new voucher: it needs the right to create one.
    reverse->setEnabled(selectedVoucherId() != 0 && HasRight(QStringLiteral("N")));
    return menu;
}

void FrmMaster::showGridMenu(const QPoint& globalPos)
{
    // Trap runs the body under this window's name and the given procedure name.
    Trap(kWindow, QStringLiteral("GrdMaster_ContextMenu"), [&] { gridMenu()->popup(globalPos); });
}

void FrmMaster::exportGridRows()
{
    Trap(kWindow, QStringLiteral("mnuExport_Click"), [&] {
        io::ExportFilter filter;
        filter.companyId = GIntCompanyID;
        // The id list is made present even though it starts empty. The ids come from column 0 of
        // rows 1 to Rows()-1, and a cell that is empty or not a number parses to 0 and is skipped:
        // cells "12", "" and "x" give just [12].
        filter.voucherIds.emplace();
        for (int r = 1; r < Rows(); ++r) {
            const qint64 id = TextMatrix(r, 0).trimmed().toLongLong();
            if (id > 0)
                filter.voucherIds->push_back(id);
        }
        // When no id was found, the user gets a message and no file dialog opens.
        if (filter.voucherIds->empty()) {
            MsgBox(QStringLiteral("There are no vouchers in the list to export."));
            return;
        }
        QFileDialog dlg(this, QStringLiteral("Export vouchers"));
        dlg.setObjectName(QStringLiteral("dlgExport"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        const QStringList filters{QStringLiteral("CSV files (*.csv)"), QStringLiteral("Excel workbooks (*.xlsx)")};
        dlg.setNameFilters(filters);
        dlg.setDefaultSuffix(QStringLiteral("csv"));
        // A name typed without an ending takes the chosen kind's.
        connect(&dlg, &QFileDialog::filterSelected, &dlg, [&](const QString& f) {
            // The filter's text is compared with the second entry exactly; any other filter goes
            // back to "csv".
            dlg.setDefaultSuffix(f == filters[1] ? QStringLiteral("xlsx") : QStringLiteral("csv"));
        });
        dlg.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        dlg.selectFile(QStringLiteral("vouchers.csv"));
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return;
        const QString path = dlg.selectedFiles().constFirst();
        // The optional lets the wait cursor be dropped before any message box opens.
        std::optional<WaitCursor> wait(std::in_place);
        // The format comes from the path's ending through formatFor; the chosen filter only sets
        // the default suffix.
        const io::ExportResult r = io::exportToFile(adocon, filter, path, io::formatFor(path));
        wait.reset();
        if (!r.ok()) {
            MsgBox(QStringLiteral("The vouchers were not exported: %1.").arg(r.error), QMessageBox::Ok,
                   QMessageBox::Critical);
            return;
        }
        MsgBox(QStringLiteral("%1 voucher(s), %2 line(s) exported to %3.")
                   .arg(r.vouchers)
                   .arg(r.lines)
                   .arg(QDir::toNativeSeparators(path)));
    });
}

void FrmMaster::reverseSelected()
{
    Trap(kWindow, QStringLiteral("mnuReverse_Click"), [&] {
        // An id of 0 means no voucher is selected.
        const qint64 v = selectedVoucherId();
        if (v == 0)
            return;
        // The right is checked again here, since the menu's enabled state was worked out when the
        // menu opened.
        if (!HasRight(QStringLiteral("N"))) {
            MsgBox(reversal::kNoRightToCreate);
            return;
        }
        // Column 1 of the current row is the number shown in the dialog's label.
        const auto date = askReversalDate(this, TextMatrix(Row(), 1).trimmed());
        if (!date)
            return;
        if (GObjAuditTrail)
            GObjAuditTrail->LoggedTime = QDateTime::currentDateTime();
        voucher::Answers answers;
        reversal::Result r;
        // Each pass calls reverse again with the answers so far. When it returns a question, a Yes
        // sets pastOpenYear and the loop tries again; a No returns without reversing.
        for (;;) {
            WaitCursor wait;
            r = reversal::reverse(adocon, v, *date, answers, menuAuditor());
            if (!r.question)
                break;
            if (MsgBox(r.question->text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Information)
                != QMessageBox::Yes)
                return;
            answers.pastOpenYear = true;
        }
        // A non-empty refusal means nothing was saved; it is shown and the method stops.
        if (!r.refusal.isEmpty()) {
            MsgBox(r.refusal);
            return;
        }
        // The new voucher joins the list when it falls within it.
        GStrMasterNewEditFlag = QStringLiteral("N");
        UpdateEditedRow(QStringLiteral("JournalTransID"), int(r.saved.id));
        // The selection handler and the button states are refreshed after the edited row is
        // updated.
        grdMaster_SelChange();
        EnableOrDisableButtons();
        MsgBox(QStringLiteral("Voucher %1 reversed by voucher %2.").arg(r.originalNumber, r.saved.number));
    });
}

} // namespace kv7jr208
