// The voucher's lines list (lvwJournal) in the entry window: one journal
// line record per row, the sort by column header, the tool tips, the
// pop-up menu and its Add, Edit, Delete and Cancel, which open the line
// editor or remove a line.
#include "entry/frmJournal.h"

#include "component/ListSort.h"
#include "component/basJournal.h"
#include "core/Sql.h"
#include "core/voucher/JournalRules.h"
#include "lines/frmJournalDetails.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeView>
#include <optional>

namespace kv7jr208 {

namespace {
const QString kWindow = QStringLiteral("frmJournal");
// Add, Edit and Delete report under the window's name with a trailing blank.
const QString kMenuWindow = QStringLiteral("frmJournal ");

using Lines = lines::JournalLines;

// Where a header keeps the key of the sort icon it shows.
constexpr int kIconKeyRole = Qt::UserRole;
} // namespace

void frmJournal::buildLinesList()
{
    journalLines = new Lines(this);
    lvwJournal = new QTreeView(fraJournalDtls);
    lvwJournal->setObjectName(QStringLiteral("lvwJournal"));
    lvwJournal->setModel(journalLines);
    lvwJournal->setRootIsDecorated(false);
    lvwJournal->setItemsExpandable(false);
    lvwJournal->setUniformRowHeights(true);
    lvwJournal->setAllColumnsShowFocus(true);
    lvwJournal->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwJournal->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwJournal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sortingOff();
    lvwJournal->setTextElideMode(Qt::ElideRight);
    // The pop-up menu is shown by the list's own mouse and key handling.
    lvwJournal->setContextMenuPolicy(Qt::PreventContextMenu);
    QHeaderView* h = lvwJournal->header();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(0);
    lvwJournal->setColumnWidth(Lines::Serial, Twips(800));
    lvwJournal->setColumnWidth(Lines::AccountHead, Twips(3000));
    lvwJournal->setColumnWidth(Lines::Debit, Twips(1700));
    lvwJournal->setColumnWidth(Lines::Credit, Twips(1700));
    // The description takes the width the other columns leave; it narrows
    // by itself when the vertical scroll bar appears, so the amounts stay
    // in view however many lines there are.
    h->setSectionResizeMode(Lines::Description, QHeaderView::Stretch);
    lvwJournal->setColumnHidden(Lines::AccountId, true);
    lvwJournal->setColumnHidden(Lines::PayrollNo, true);
    // However narrow the window, the list keeps room for the serial,
    // account and amount columns and 1225 twips of description beside the
    // vertical scroll bar.
    lvwJournal->setMinimumWidth(Twips(800 + 3000 + 1700 + 1700 + 1225)
                                + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lvwJournal)
                                + 2 * lvwJournal->frameWidth());

    // The sort icons: "up" ascending, "down" descending.
    ImgSorted.insert(QStringLiteral("up"), style()->standardIcon(QStyle::SP_ArrowUp));
    ImgSorted.insert(QStringLiteral("down"), style()->standardIcon(QStyle::SP_ArrowDown));

    mnuPopup = new QMenu(QStringLiteral("PopupMenu"), this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    mnuAdd = mnuPopup->addAction(QStringLiteral("&Add"));
    mnuAdd->setObjectName(QStringLiteral("mnuAdd"));
    mnuEdit = mnuPopup->addAction(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuPopup->addSeparator()->setObjectName(QStringLiteral("mnuSpace1"));
    mnuDelete = mnuPopup->addAction(QStringLiteral("&Delete"));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    mnuPopup->addSeparator()->setObjectName(QStringLiteral("mnuSpace2"));
    mnuCancel = mnuPopup->addAction(QStringLiteral("&Cancel"));
    mnuCancel->setObjectName(QStringLiteral("mnuCancel"));

    connect(mnuAdd, &QAction::triggered, this, [this] { mnuAdd_Click(); });
    connect(mnuEdit, &QAction::triggered, this, [this] { mnuEdit_Click(); });
    connect(mnuDelete, &QAction::triggered, this, [this] { mnuDelete_Click(); });
    connect(mnuCancel, &QAction::triggered, this, [this] { mnuCancel_Click(); });
    connect(h, &QHeaderView::sectionClicked, this, [this](int column) { lvwJournal_ColumnClick(column); });
    connect(lvwJournal, &QTreeView::clicked, this, [this](const QModelIndex& index) { lvwJournal_ItemClick(index); });
    // Whatever fills the list keeps every column in view.
    connect(journalLines, &QAbstractItemModel::rowsInserted, this, [this] { fitDescriptionColumn(); });

    lvwJournal->installEventFilter(this);
    lvwJournal->viewport()->installEventFilter(this);
}

// Qt's own sorting stays off (rows stay where they are put); the headers
// stay clickable for the sort by column, which turning it off would undo.
void frmJournal::sortingOff()
{
    lvwJournal->setSortingEnabled(false);
    lvwJournal->header()->setSectionsClickable(true);
}

// ---- the journal line record

int frmJournal::addLine(const Line& line)
{
    const int row = journalLines->append(line);
    // As in a report list, the first row is the selected one until the
    // user picks another.
    if (!lvwJournal->currentIndex().isValid())
        selectLine(row + 1);
    return row + 1;
}

frmJournal::Line frmJournal::line(int index1) const
{
    if (index1 < 1 || index1 > journalLines->count())
        return Line();
    return journalLines->line(index1 - 1);
}

int frmJournal::lineCount() const
{
    return journalLines->count();
}

int frmJournal::selectedLine() const
{
    const QModelIndex current = lvwJournal->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void frmJournal::selectLine(int index1)
{
    if (index1 >= 1 && index1 <= journalLines->count())
        lvwJournal->selectionModel()->setCurrentIndex(
            journalLines->index(index1 - 1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void frmJournal::fitDescriptionColumn()
{
    // With more than 8 rows the vertical scroll bar takes room. Only the
    // Description column gives it: it stays the one stretched section,
    // which the header fits to what the other columns leave whenever the
    // list's width changes (also when the window is first shown). The
    // serial, account and amount columns keep their widths; stretching
    // every section would share the width out among them all (before the
    // window is shown, a few pixels each).
    QHeaderView* h = lvwJournal->header();
    if (h->sectionResizeMode(Lines::Description) != QHeaderView::Stretch)
        h->setSectionResizeMode(Lines::Description, QHeaderView::Stretch);
}

void frmJournal::removeAllLines()
{
    journalLines->clear();
}

QString frmJournal::sortIconKey(int column1) const
{
    return journalLines->headerData(column1 - 1, Qt::Horizontal, kIconKeyRole).toString();
}

// ---- sorting and tool tips

void frmJournal::lvwJournal_ColumnClick(int column)
{
    Trap(kWindow, QStringLiteral("lvwJournal_ColumnClick"), [&] {
        for (int c = 0; c < Lines::ColumnCount; ++c) {
            if (c == column)
                continue;
            journalLines->setHeaderData(c, Qt::Horizontal, QVariant(), Qt::DecorationRole);
            journalLines->setHeaderData(c, Qt::Horizontal, QString(), kIconKeyRole);
        }
        const bool descending = sortIconKey(column + 1) == QLatin1String("up");
        const QString key = descending ? QStringLiteral("down") : QStringLiteral("up");
        journalLines->setHeaderData(column, Qt::Horizontal, ImgSorted.value(key), Qt::DecorationRole);
        journalLines->setHeaderData(column, Qt::Horizontal, key, kIconKeyRole);
        SortList(*journalLines, column + 1, descending ? 1 : 0, entry::sortKindOfColumn(column + 1));
    });
}

void frmJournal::lvwJournal_ItemClick(const QModelIndex& index)
{
    Trap(kWindow, QStringLiteral("lvwJournal_ItemClick"), [&] {
        // The clicked row's account, description and amounts show in full
        // as tool tips (the amounts grouped).
        if (index.isValid())
            journalLines->showToolTips(index.row());
    });
}

// ---- pop-up menu

void frmJournal::updateMenuItems()
{
    const bool rows = lineCount() > 0;
    mnuEdit->setEnabled(rows);
    mnuDelete->setEnabled(rows);
}

void frmJournal::lvwJournal_MouseUp(Qt::MouseButton button)
{
    Trap(kWindow, QStringLiteral("lvwJournal_MouseUp"), [&] {
        updateMenuItems();
        // A voucher that cannot be saved offers no menu to the mouse.
        if (button == Qt::RightButton && cmdOK->isEnabled())
            mnuPopup->popup(QCursor::pos());
    });
}

void frmJournal::showPopup()
{
    updateMenuItems();
    mnuPopup->popup(QCursor::pos());
}

void frmJournal::lvwJournal_DblClick()
{
    if (lineCount() > 0)
        mnuEdit_Click();
    else
        mnuAdd_Click();
}

void frmJournal::mnuCancel_Click()
{
    Trap(kWindow, QStringLiteral("mnuCancel_Click"), [&] {
        GBlnLineAdd = false;
        GBlnLineEdit = false;
    });
}

// ---- Add, Edit, Delete

LineEditorInput frmJournal::lineEditorInput()
{
    LineEditorInput in;
    in.lines = journalLines;
    in.selection = lvwJournal->selectionModel();
    in.parent = this;
    in.changed = [this] { blnDetails = true; };
    in.voucher = [this] {
        LineEditorVoucher v;
        v.db = adocon;
        v.currencyName = strcurrencyname;
        if (cbodepartment->currentIndex() >= 0)
            v.departmentId = int(sql::toInt(cbodepartment->itemData(cbodepartment->currentIndex())));
        for (QRadioButton* option : {optJournal, optPayments, optReceipts, optinvoice, optBill}) {
            if (option->isChecked()) {
                v.typeOption = option->objectName();
                break;
            }
        }
        if (cborefno->currentIndex() >= 0)
            v.referenceId = int(sql::toInt(cborefno->itemData(cborefno->currentIndex())));
        v.editedVoucherId = editedVoucherId;
        return v;
    };
    return in;
}

// The editor needs the voucher's department: without one the user is told
// (without the wait cursor) and sent to the department list.
bool frmJournal::departmentChosen(std::optional<WaitCursor>& wait)
{
    if (cbodepartment->currentIndex() >= 0)
        return true;
    wait.reset();
    MsgBox(QStringLiteral("Select department"), QMessageBox::Ok, QMessageBox::Information);
    cbodepartment->setFocus();
    return false;
}

void frmJournal::mnuAdd_Click()
{
    bool opened = false;
    Trap(kMenuWindow, QStringLiteral("mnuAdd_Click "), [&] {
        GBlnLineAdd = true;
        GBlnLineEdit = false;
        std::optional<WaitCursor> wait(std::in_place);
        if (!departmentChosen(wait))
            return;
        if (!optgeneral->isChecked() && cborefno->currentIndex() < 0) {
            wait.reset();
            MsgBox(QStringLiteral("Select Ref No."), QMessageBox::Ok, QMessageBox::Information);
            cborefno->setFocus();
            return;
        }
        // Rows stay where the editor adds them.
        sortingOff();
        frmJournalDetails details(lineEditorInput());
        details.adocon = adocon;
        details.ClearText();
        // The serial the line will be committed under: the next after the
        // rows already there ("1" on an empty list).
        details.txtSlNo->setText(QString::number(lineCount() + 1));
        wait.reset();
        opened = true;
        details.exec();
    });
    if (opened)
        Form_Activate();
}

void frmJournal::mnuEdit_Click()
{
    bool opened = false;
    Trap(kMenuWindow, QStringLiteral("mnuEdit_Click "), [&] {
        if (lineCount() == 0)
            return;
        GBlnLineAdd = false;
        GBlnLineEdit = true;
        std::optional<WaitCursor> wait(std::in_place);
        if (!departmentChosen(wait))
            return;
        sortingOff();
        // The editor opens on the selected row.
        frmJournalDetails details(lineEditorInput());
        details.adocon = adocon;
        wait.reset();
        opened = true;
        details.exec();
    });
    if (opened)
        Form_Activate();
}

void frmJournal::mnuDelete_Click()
{
    Trap(kMenuWindow, QStringLiteral("mnuDelete_Click "), [&] {
        if (lineCount() == 0)
            return;
        const int selected = selectedLine();
        if (selected == 0)
            return;
        const Line row = line(selected);

        // A line on a control account of the user's department belongs to
        // the document the voucher was raised against and stays.
        objDb.strTableName = QStringLiteral("adepcontrolaccounts");
        const qint64 controls = sql::toInt(objDb.fnreturnfield(
            QStringLiteral("count(*)"), QStringLiteral("companyid = ? AND maindepid = ? AND controlaccid = ?"),
            {GIntCompanyID, GIntDepartmentID, row.accountId.trimmed().toLongLong()}));
        if (controls > 0) {
            MsgBox(QStringLiteral("Detail can't Delete"), QMessageBox::Ok, QMessageBox::Information);
            return;
        }
        if (MsgBox(QStringLiteral("Do you want to remove transaction ") + row.accountHead
                       + QStringLiteral(" from the invoice"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Critical, QMessageBox::No)
            != QMessageBox::Yes)
            return;

        const int removed = entry::serialValue(row.serial);
        journalLines->remove(selected - 1);
        QStringList serials;
        for (int i = 0; i < lineCount(); ++i)
            serials << journalLines->text(i, Lines::Serial);
        const QStringList renumbered = entry::renumberAfterDelete(serials, removed);
        for (int i = 0; i < lineCount(); ++i) {
            if (journalLines->text(i, Lines::Serial) != renumbered[i])
                journalLines->setText(i, Lines::Serial, renumbered[i]);
        }
        // The voucher has changed: closing without saving asks first.
        blnDetails = true;
    });
}

} // namespace kv7jr208
