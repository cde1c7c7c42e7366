#include "lines/frmJournalDetails.h"

#include "core/Currency.h"
#include "core/Money.h"
#include "component/TypingLimit.h"
#include "component/basJournal.h"
#include "core/Procedures.h"
#include "core/Sql.h"
#include "core/VoucherStore.h"
#include "entry/frmJournal.h"
#include "host/clsAuditTrail.h"
#include "host/clsFormTheme.h"
#include "core/voucher/LineFigures.h"
#include "core/voucher/LineRules.h"
#include "register/FrmMaster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStyle>
#include <QTreeWidget>

namespace kv7jr208 {

namespace {
const QString kWindow = QStringLiteral("frmJournalDetails");
const char* const kTwipRect = "_twipRect";

// Columns of the journal line record (0-based columns of lvwJournal).
enum Column { ColSerial, ColAccountHead, ColDescription, ColDebit, ColCredit, ColAccountId, ColPayrollNo };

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

bool isEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

int selectedId(const QComboBox* combo)
{
    const int i = combo->currentIndex();
    if (i < 0)
        throw JournalError(kNoListEntry, kWindow, QStringLiteral("Invalid property array index: ")
                                                      + combo->objectName() + QStringLiteral(" has no entry selected"));
    return int(sql::toInt(combo->itemData(i)));
}
} // namespace

frmJournalDetails::frmJournalDetails(frmJournal* entry, QWidget* parent)
    : QDialog(parent ? parent : entry), m_entry(entry)
{
    Q_ASSERT(entry);
    setObjectName(kWindow);
    buildWindow();
}

frmJournalDetails::~frmJournalDetails()
{
    // Children are destroyed after this object; they must not reach the
    // filter any more (focus-out while closing).
    for (QObject* o : {static_cast<QObject*>(cboAccountID), static_cast<QObject*>(cboAccountID->lineEdit()),
                       static_cast<QObject*>(txtDescription), static_cast<QObject*>(txtAmount),
                       static_cast<QObject*>(txtBalance), static_cast<QObject*>(optDebit),
                       static_cast<QObject*>(optCredit)})
        if (o)
            o->removeEventFilter(this);
}

// ---------------------------------------------------------------- window

void frmJournalDetails::place(QWidget* w, int left, int top, int width, int height)
{
    // The model's position is kept so that moves stay exact in twips.
    w->setProperty(kTwipRect, QRect(left, top, width, height));
    w->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
}

void frmJournalDetails::moveUp(QWidget* w, int twips)
{
    QRect r = w->property(kTwipRect).toRect();
    r.translate(0, -twips);
    place(w, r.left(), r.top(), r.width(), r.height());
    if (auto* label = qobject_cast<QLabel*>(w))
        fitLabel(label);
}

// A label keeps its model position while its caption fits; a longer caption
// (the balance's "Dr Balance :", a long currency symbol) widens it to the
// left, so it still ends where its field begins.
void frmJournalDetails::fitLabel(QLabel* label)
{
    const QRect model = label->property(kTwipRect).toRect();
    const int need = label->fontMetrics().horizontalAdvance(label->text());
    QRect r(Twips(model.left()), Twips(model.top()), Twips(model.width()), Twips(model.height()));
    if (need > r.width())
        r.setLeft(std::max(0, r.right() + 1 - need));
    label->setGeometry(r);
}

void frmJournalDetails::buildWindow()
{
    setWindowTitle(QStringLiteral("Journal Entry"));
    // The model's positions are laid out for an 8-point face.
    QFont face = font();
    face.setPointSize(8);
    setFont(face);
    m_clientTwips = QSize(kClientWidth, kClientHeight);
    setFixedSize(Twips(kClientWidth), Twips(kClientHeight));

    fraJournal = Named(new QGroupBox(this), "fraJournal");
    lblSlNo = Named(new QLabel(QStringLiteral("SlNo :"), fraJournal), "lblSlNo");
    txtSlNo = Named(new QLineEdit(fraJournal), "txtSlNo");
    lblBalance = Named(new QLabel(QStringLiteral("Balance:"), fraJournal), "lblBalance");
    txtBalance = Named(new QLineEdit(fraJournal), "txtBalance");
    lblpayroll = Named(new QLabel(QStringLiteral("Payroll No :"), fraJournal), "lblpayroll");
    cbopayrollno = Named(new QComboBox(fraJournal), "cbopayrollno");
    ChkAll = Named(new QCheckBox(QStringLiteral("All"), fraJournal), "ChkAll");
    lblAccountID = Named(new QLabel(QStringLiteral("Account :"), fraJournal), "lblAccountID");
    cboAccountID = Named(new QComboBox(fraJournal), "cboAccountID");
    lblDescription = Named(new QLabel(QStringLiteral("Description :"), fraJournal), "lblDescription");
    txtDescription = Named(new QLineEdit(fraJournal), "txtDescription");
    lblAmount = Named(new QLabel(QStringLiteral("Amount :"), fraJournal), "lblAmount");
    txtAmount = Named(new QLineEdit(fraJournal), "txtAmount");
    fraJournalType = Named(new QGroupBox(fraJournal), "fraJournalType");
    Picture1 = Named(new QWidget(fraJournalType), "Picture1");
    optDebit = Named(new QRadioButton(QStringLiteral("&Debit"), Picture1), "optDebit");
    optCredit = Named(new QRadioButton(QStringLiteral("C&redit"), Picture1), "optCredit");
    cmdOK = Named(new QPushButton(QStringLiteral("&Ok"), this), "cmdOK");
    cmdCancel = Named(new QPushButton(QStringLiteral("&Close"), this), "cmdCancel");
    cmdFirst = Named(new QPushButton(this), "cmdFirst");
    cmdPrevious = Named(new QPushButton(this), "cmdPrevious");
    cmdNext = Named(new QPushButton(this), "cmdNext");
    cmdLast = Named(new QPushButton(this), "cmdLast");

    place(fraJournal, 90, 45, 6615, 3030);
    place(lblSlNo, 105, 330, 1080, 255);
    place(txtSlNo, 1200, 270, 600, 315);
    place(lblBalance, 3405, 330, 855, 255);
    place(txtBalance, 4275, 270, 1950, 315);
    place(lblpayroll, 120, 780, 1065, 255);
    place(cbopayrollno, 1200, 720, 4080, 315);
    place(ChkAll, 5640, 690, 735, 375);
    place(lblAccountID, 105, 1215, 1080, 255);
    place(cboAccountID, 1200, 1155, 5130, 315);
    place(lblDescription, 105, 1650, 1080, 255);
    place(txtDescription, 1200, 1605, 5100, 315);
    place(lblAmount, 105, 2085, 1080, 255);
    place(txtAmount, 1200, 2040, 2640, 315);
    place(fraJournalType, 3945, 1950, 2340, 425);
    place(Picture1, 30, 75, 2280, 300);
    place(optDebit, 270, 0, 1035, 300);
    place(optCredit, 1395, 0, 885, 300);
    place(cmdOK, 4230, 3165, 1170, 510);
    place(cmdCancel, 5445, 3150, 1170, 510);
    place(cmdFirst, 90, 3120, 540, 540);
    place(cmdPrevious, 630, 3120, 540, 540);
    place(cmdNext, 1140, 3120, 540, 540);
    place(cmdLast, 1710, 3120, 540, 540);

    for (QLabel* l : {lblSlNo, lblBalance, lblpayroll, lblAccountID, lblDescription, lblAmount})
        fitLabel(l);

    txtSlNo->setReadOnly(true);
    txtSlNo->setAlignment(Qt::AlignCenter);
    txtBalance->setReadOnly(true);
    txtBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Limits hold for typing only: a stored line's description longer than
    // 100 characters, an account's name, a long amount or balance are shown
    // whole and committed as they are. The balance is display only and has
    // no limit.
    textlimits::limitTyping(txtDescription, textlimits::kDescriptionTyped);
    textlimits::limitTyping(txtAmount, kAmountTypedLength);
    txtAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    optDebit->setChecked(true);

    // Both lists take typed text; typing that no longer names the selected
    // entry drops the selection, so "an entry is selected" always means the
    // text is that entry's.
    for (QComboBox* c : {cboAccountID, cbopayrollno}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMaxVisibleItems(12);
    }
    for (QWidget* w : {static_cast<QWidget*>(cboAccountID), static_cast<QWidget*>(txtDescription),
                       static_cast<QWidget*>(txtAmount)})
        w->setProperty("mandatory", true);

    const struct {
        QPushButton* button;
        QStyle::StandardPixmap icon;
        const char* tip;
    } nav[] = {{cmdFirst, QStyle::SP_MediaSkipBackward, "First line"},
               {cmdPrevious, QStyle::SP_MediaSeekBackward, "Previous line"},
               {cmdNext, QStyle::SP_MediaSeekForward, "Next line"},
               {cmdLast, QStyle::SP_MediaSkipForward, "Last line"}};
    for (const auto& n : nav) {
        n.button->setIcon(style()->standardIcon(n.icon));
        n.button->setToolTip(QString::fromLatin1(n.tip));
        n.button->setEnabled(false);
    }
    // No default button: Enter in a field moves on; Enter on a focused
    // button presses that button (keyPressEvent).
    for (QPushButton* b : {cmdOK, cmdCancel, cmdFirst, cmdPrevious, cmdNext, cmdLast})
        b->setAutoDefault(false);

    QWidget* order[] = {txtSlNo, txtBalance, cbopayrollno, ChkAll, cboAccountID, txtDescription, txtAmount,
                        optDebit, optCredit, cmdOK, cmdCancel, cmdFirst, cmdPrevious, cmdNext, cmdLast};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    for (QObject* o : {static_cast<QObject*>(cboAccountID), static_cast<QObject*>(cboAccountID->lineEdit()),
                       static_cast<QObject*>(txtDescription), static_cast<QObject*>(txtAmount),
                       static_cast<QObject*>(txtBalance), static_cast<QObject*>(optDebit),
                       static_cast<QObject*>(optCredit)})
        o->installEventFilter(this);

    connect(cboAccountID, &QComboBox::currentIndexChanged, this, [this] { cboAccountID_Click(); });
    connect(cbopayrollno, &QComboBox::currentIndexChanged, this, [this] { cbopayrollno_Click(); });
    for (QComboBox* c : {cboAccountID, cbopayrollno}) {
        connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, c](const QString& typed) {
            const int i = c->currentIndex();
            if (i >= 0 && c->itemText(i) != typed) {
                QLineEdit* le = c->lineEdit();
                const int cursor = le->cursorPosition();
                const QSignalBlocker block(c);
                c->setCurrentIndex(-1);
                c->setEditText(typed);
                le->setCursorPosition(cursor);
            }
            // Typing in the payroll list acts as its click.
            if (c == cbopayrollno)
                cbopayrollno_Click();
        });
    }
    connect(ChkAll, &QCheckBox::toggled, this, [this] { ChkAll_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdFirst, &QPushButton::clicked, this, [this] { cmdFirst_Click(); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { cmdLast_Click(); });
}

// ---------------------------------------------------------------- load

int frmJournalDetails::exec()
{
    load();
    return QDialog::exec();
}

void frmJournalDetails::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    Trap(kWindow, QStringLiteral("Form_Load"), [&] {
        adocon = m_entry->adocon;
        objDb.adocon = adocon;
        clsFormTheme ownTheme;
        (GObjFormTheme ? GObjFormTheme : &ownTheme)->Applyformcolor(this);
        blnFirstActivate = true;
        lblAmount->setText(QStringLiteral("Amount(") + m_entry->strcurrencyname + QStringLiteral("):"));
        fitLabel(lblAmount);
        fillAccountList();

        // A voucher that is cancelled or posted is closed to changes.
        const QString voucherId = GStrMasterNewEditFlag == QLatin1String("E") ? registerVoucherId() : QString();
        if (!voucherId.isEmpty()) {
            const std::optional<bool> isClosed = lines::voucherClosed(adocon, GIntCompanyID, voucherId.toLongLong());
            if (!isClosed)
                throw JournalError(kNoCurrentRecord, kWindow,
                                   QStringLiteral("No current record: voucher %1 has no header").arg(voucherId));
            const bool closed = *isClosed;
            m_voucherClosed = closed;
            if (closed) {
                setAccountListLocked(true);
                txtAmount->setReadOnly(true);
                fraJournalType->setEnabled(false);
                fraJournal->setEnabled(false);
            } else {
                setAccountListLocked(false);
                txtDescription->setReadOnly(false);
                txtAmount->setReadOnly(false);
                fraJournalType->setEnabled(true);
                cmdOK->setEnabled(true);
                fraJournal->setEnabled(true);
            }
        }

        const int count = m_entry->lineCount();
        if (count == 0) {
            txtSlNo->setText(QStringLiteral("1"));
        } else {
            txtSlNo->setText(QString::number(count + 1));
            if (!GBlnLineAdd)
                selectAccountByDescription(m_entry->line(selectedIndex()).accountHead);
        }
        BalanceAmount();

        if (m_entry->optPayments->isChecked()) {
            populatePayaccountDetails();
            cbopayrollno->setVisible(true);
            lblpayroll->setVisible(true);
            ChkAll->setVisible(true);
        } else {
            cbopayrollno->setVisible(false);
            lblpayroll->setVisible(false);
            ChkAll->setVisible(false);
            // Close the gap the payroll row leaves.
            for (QWidget* w : {static_cast<QWidget*>(lblAccountID), static_cast<QWidget*>(cboAccountID),
                               static_cast<QWidget*>(txtDescription), static_cast<QWidget*>(lblDescription),
                               static_cast<QWidget*>(fraJournalType), static_cast<QWidget*>(txtAmount),
                               static_cast<QWidget*>(lblAmount), static_cast<QWidget*>(cmdFirst),
                               static_cast<QWidget*>(cmdNext), static_cast<QWidget*>(cmdLast),
                               static_cast<QWidget*>(cmdPrevious), static_cast<QWidget*>(cmdOK),
                               static_cast<QWidget*>(cmdCancel)})
                moveUp(w, kPayrollRowHeight);
            const QRect frame = fraJournal->property(kTwipRect).toRect();
            place(fraJournal, frame.left(), frame.top(), frame.width(), frame.height() - kPayrollRowHeight);
            m_clientTwips.rheight() -= kPayrollRowHeight;
            setFixedSize(Twips(m_clientTwips.width()), Twips(m_clientTwips.height()));
        }

        if (!GBlnLineAdd && !GBlnLineEdit)
            GBlnLineAdd = true;
        offerAll();
        if (!GBlnLineAdd && count > 0) {
            for (QPushButton* b : {cmdFirst, cmdPrevious, cmdNext, cmdLast})
                b->setEnabled(true);
            ItemSelected(selectedIndex());
        }
    });
}

// The voucher's accounts: active, not in the company's bank or cash group
// (no cash group counts as group 0), in a group the company has, and not a
// control account of the voucher's department.
void frmJournalDetails::fillAccountList()
{
    const int department = selectedId(m_entry->cbodepartment);
    objDb.strTableName = QStringLiteral("AACCOUNTMASTER a, vwnoncontrolaccounts nca, agroupmaster g");
    objDb.populatecomboorlist(
        cboAccountID, QStringLiteral("a.AccountID"), QStringLiteral("a.AccountDesc"),
        QStringLiteral("a.CompanyID = ?"
                       " AND a.groupid <> (SELECT bankgroupID FROM asettings WHERE CompanyID = ?)"
                       " AND a.groupid <> (SELECT COALESCE(CashGroupID, 0) FROM asettings WHERE CompanyID = ?)"
                       " AND g.groupid = a.groupid AND g.companyid = a.CompanyID AND a.active = 1"
                       " AND nca.companyid = a.CompanyID AND nca.accountid = a.AccountID"
                       " AND nca.dadepartmentid = ?"
                       " ORDER BY a.AccountDesc"),
        {GIntCompanyID, GIntCompanyID, GIntCompanyID, department});
}

void frmJournalDetails::selectAccountByDescription(const QString& accountHead)
{
    objDb.adocon = adocon;
    objDb.strTableName = QStringLiteral("AACCOUNTMASTER");
    const QVariant id = objDb.fnreturnfield(QStringLiteral("AccountID"),
                                            QStringLiteral("AccountDesc = ? AND CompanyID = ?"),
                                            {accountHead, GIntCompanyID});
    objGen.SelectComboItemByValue(cboAccountID, id);
    // The selection above leaves the list as it was when the line's
    // account is not on it (a control account of the voucher's department,
    // say): the account chosen before would stay and OK would write it over
    // the line. Such a line shows no entry chosen, and OK refuses it as a
    // line without an account.
    const int chosen = cboAccountID->currentIndex();
    if (id.isNull() || chosen < 0
        || cboAccountID->itemData(chosen).toString().trimmed() != id.toString().trimmed()) {
        const QSignalBlocker block(cboAccountID);
        cboAccountID->setCurrentIndex(-1);
        cboAccountID->setEditText(accountHead);
    }
}

void frmJournalDetails::offerAll()
{
    const bool offered = GBlnLineAdd && cbopayrollno->count() > 0;
    // Unticking raises the click, which gives the line's fields back.
    if (!offered)
        ChkAll->setChecked(false);
    ChkAll->setEnabled(offered);
}

void frmJournalDetails::Form_Activate()
{
    if (!blnFirstActivate)
        return;
    Trap(kWindow, QStringLiteral("Form_Activate"), [&] {
        Tag = QStringLiteral("Loaded");
        if (GObjAuditTrail)
            GObjAuditTrail->SaveInToTag(this);
        blnFirstActivate = false;
        LoadData();
        cboAccountID->setEnabled(GBlnEntryEditable);
        cmdOK->setEnabled(GBlnEntryEditable);
        // The window opens on the account, the first field the user fills:
        // the serial number and the balance before it are display only.
        if (cboAccountID->isEnabled())
            cboAccountID->setFocus(Qt::OtherFocusReason);
    });
}

// The first activation comes with the first showing: the window is modal,
// so it is active from then on until it closes.
void frmJournalDetails::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_loaded)
        Form_Activate();
}

// ---------------------------------------------------------------- routines

void frmJournalDetails::Enableds()
{
    // A line shown for editing is one line: "All" is for adding.
    offerAll();
    cboAccountID->setEnabled(GBlnEntryEditable);
    cmdOK->setEnabled(GBlnEntryEditable);
}

void frmJournalDetails::LoadData()
{
    Trap(kWindow, QStringLiteral("LoadData"), [&] {
        // A voucher from the register opens on its selected line, unless the
        // editor was opened to add one: that starts empty, on the next
        // serial, as on a new voucher.
        if (GStrMasterNewEditFlag == QLatin1String("E") && !registerVoucherId().isEmpty() && !GBlnLineAdd
            && m_entry->lineCount() > 0) {
            for (QPushButton* b : {cmdFirst, cmdPrevious, cmdNext, cmdLast})
                b->setEnabled(true);
            ItemSelected(selectedIndex());
        }
    });
}

void frmJournalDetails::ClearText()
{
    load();
    {
        // Emptying the account box is no choice of an account.
        const QSignalBlocker block(cboAccountID);
        cboAccountID->setCurrentIndex(-1);
        cboAccountID->setEditText(QString());
    }
    txtDescription->clear();
    txtAmount->setText(QStringLiteral("0.00"));
    BalanceAmount();
}

void frmJournalDetails::BalanceAmount()
{
    Trap(kWindow, QStringLiteral("BalanceAmount"), [&] {
        syncTally();
        const lines::BalanceText shown = m_tally.balance();
        txtBalance->setText(shown.amount);
        if (!shown.label.isEmpty()) {
            lblBalance->setText(shown.label);
            fitLabel(lblBalance);
        }
    });
}

void frmJournalDetails::syncTally()
{
    const int count = m_entry->lineCount();
    if (m_tallyBuilt && m_tally.rows() == count)
        return;
    m_tally.clear();
    for (int i = 0; i < count; ++i)
        tallyRow(m_entry->lvwJournal->topLevelItem(i), true);
    m_tallyBuilt = true;
}

void frmJournalDetails::tallyRow(const QTreeWidgetItem* item, bool add)
{
    const QString head = item->text(ColAccountHead), debit = item->text(ColDebit), credit = item->text(ColCredit);
    if (add)
        m_tally.add(head, debit, credit);
    else
        m_tally.remove(head, debit, credit);
}

void frmJournalDetails::ItemSelected(int intIndex)
{
    Trap(kWindow, QStringLiteral("ItemSelected"), [&] {
        const int count = m_entry->lineCount();
        if (intIndex <= 0 || intIndex > count)
            return;
        const frmJournal::Line row = m_entry->line(intIndex);
        txtSlNo->setText(row.serial);
        // On a payments voucher the payroll box and the account list are the
        // row's own before its account is chosen: the link chosen for
        // another line would otherwise stay, and OK would write it onto
        // this one.
        if (m_entry->optPayments->isChecked())
            showLinePayroll(row.payrollNo);
        // Selecting the account raises its click (rate, description, payroll amount).
        selectAccountByDescription(row.accountHead);
        if (QTreeWidgetItem* item = m_entry->lvwJournal->topLevelItem(intIndex - 1))
            item->setData(0, LineTagRole, row.accountHead);
        txtDescription->setText(row.description);
        const auto credit = money::parse(row.credit);
        if (!credit)
            throw JournalError(err::TypeMismatch, kWindow,
                               QStringLiteral("Type mismatch: credit amount '%1' of line %2 is not a number")
                                   .arg(row.credit)
                                   .arg(intIndex));
        if (*credit == 0) {
            txtAmount->setText(row.debit);
            optDebit->setChecked(true);
        } else {
            txtAmount->setText(row.credit);
            optCredit->setChecked(true);
        }
        m_entry->selectLine(intIndex);
        cmdOK->setEnabled(true);
        fraJournal->setEnabled(true);
        cboAccountID->setEnabled(true);

        // A line whose account occurs in the reference document the voucher
        // was raised from: OK and the account list are switched off (the
        // caller's enabling that follows decides in the end).
        for (QRadioButton* option :
             {m_entry->optJournal, m_entry->optPayments, m_entry->optReceipts, m_entry->optinvoice, m_entry->optBill}) {
            if (!option->isChecked())
                continue;
            // A voucher of this kind whose document is not chosen yet has
            // no document to look the account up in.
            if (m_entry->cborefno->currentIndex() < 0)
                break;
            if (lines::referenceHoldsAccount(adocon, option->objectName(), selectedId(m_entry->cborefno),
                                             sql::toInt(row.accountId), GIntCompanyID)) {
                cmdOK->setEnabled(false);
                cboAccountID->setEnabled(false);
            }
            break;
        }

        const lines::NavigationState nav = lines::navigationState(intIndex, count);
        cmdFirst->setEnabled(nav.first);
        cmdPrevious->setEnabled(nav.previous);
        cmdNext->setEnabled(nav.next);
        cmdLast->setEnabled(nav.last);
    });
}

// The payroll list: on a new line, the payroll transactions of the user's
// department in the login company (department ids repeat across companies);
// on an existing line, only the line's own transaction, chosen
// and locked.
void frmJournalDetails::populatePayaccountDetails()
{
    if (!GBlnLineAdd) {
        const int sel = selectedIndex();
        showLinePayroll(sel > 0 ? m_entry->line(sel).payrollNo : QString());
        return;
    }
    objDb.strTableName = QStringLiteral("vwPayrollLinkwithjournal");
    const QVariant n = objDb.fnreturnfield(QStringLiteral("COUNT(*)"), QStringLiteral("companyid = ? AND departmentid = ?"),
                                           {GIntCompanyID, GIntDepartmentID});
    if (sql::toInt(n) > 0)
        objDb.populatecomboorlist(cbopayrollno, QStringLiteral("DISTINCT transid"), QStringLiteral("transno"),
                                  QStringLiteral("companyid = ? AND departmentid = ? ORDER BY transno"),
                                  {GIntCompanyID, GIntDepartmentID});
}

void frmJournalDetails::showLinePayroll(const QString& payrollNo)
{
    // The list is filled and chosen quietly; the account list is set once,
    // below, for what it ends up showing.
    m_lineLinkOffList = false;
    {
        const QSignalBlocker block(cbopayrollno);
        // A row's payroll link is the leading number of its Payrollno, as
        // the save reads it; "" and "0" are no link.
        const qint64 transId = store::leadingNumber(payrollNo);
        if (transId > 0) {
            objDb.strTableName = QStringLiteral("papayacclinkheader");
            objDb.populatecomboorlist(cbopayrollno, QStringLiteral("DISTINCT TransId"), QStringLiteral("TransNo"),
                                      QStringLiteral("companyid = ? AND departmentid = ? AND TransId = ?"),
                                      {GIntCompanyID, GIntDepartmentID, transId});
            if (cbopayrollno->count() > 0) {
                cbopayrollno->setCurrentIndex(0);
            } else {
                // Another department's link, or one whose header is gone:
                // the list does not offer it, but the line holds it, and
                // the commit writes it back. It is shown as text so that
                // the user sees what the line holds.
                const QVariant number = objDb.fnreturnfield(QStringLiteral("TransNo"),
                                                            QStringLiteral("companyid = ? AND TransId = ?"),
                                                            {GIntCompanyID, transId});
                const QString text = sql::text(number).trimmed();
                cbopayrollno->setEditText(!number.isNull() && !text.isEmpty()
                                              ? text
                                              : QString::number(transId) + QStringLiteral(" (no longer on file)"));
                m_lineLinkOffList = true;
            }
        } else {
            cbopayrollno->clear();
            cbopayrollno->setEditText(QString());
        }
    }
    // The link of an existing line cannot be changed.
    cbopayrollno->setEnabled(false);
    fillPayrollAccounts();
}

// ---------------------------------------------------------------- events

void frmJournalDetails::cboAccountID_Click()
{
    Trap(kWindow, QStringLiteral("cboAccountID_Click"), [&] { accountChosen(); });
}

void frmJournalDetails::accountChosen()
{
    const int i = cboAccountID->currentIndex();
    if (i >= 0) {
        GStrExchangeRates = MergeRate(GStrExchangeRates, QStringLiteral("A"),
                                      int(sql::toInt(cboAccountID->itemData(i))));
        txtDescription->setText(cboAccountID->itemText(i));
    }
    const int payroll = cbopayrollno->currentIndex();
    if (m_entry->optPayments->isChecked() && i >= 0 && payroll >= 0) {
        // The payroll link's amount still open for this account.
        const qint64 transId = sql::toInt(cbopayrollno->itemData(payroll));
        txtAmount->setText(money::format(
            payrollOpenCents(transId, sql::toInt(cboAccountID->itemData(i)), listedPayrollCents(transId))));
        optDebit->setChecked(true);
        fraJournalType->setEnabled(false);
    } else if (payroll < 0) {
        optDebit->setChecked(true);
        // A line that keeps a link the list does not offer is a payroll
        // line all the same: a debit, its side locked.
        enableSide(!m_lineLinkOffList);
    }
}

void frmJournalDetails::cbopayrollno_Click()
{
    Trap(kWindow, QStringLiteral("cbopayrollno_Click"), [&] { fillPayrollAccounts(); });
}

void frmJournalDetails::fillPayrollAccounts()
{
    const int i = cbopayrollno->currentIndex();
    if (m_entry->optPayments->isChecked() && i >= 0) {
        // Only the accounts of the chosen payroll link.
        objDb.strTableName = QStringLiteral("vwPayrollLinkwithjournal a, AACCOUNTMASTER c");
        objDb.populatecomboorlist(cboAccountID, QStringLiteral("a.accountid"), QStringLiteral("c.AccountDesc"),
                                  QStringLiteral("a.accountid = c.AccountID AND c.CompanyID = ?"
                                                 " AND a.companyid = c.CompanyID"
                                                 " AND a.transid = ? AND a.departmentid = ?"
                                                 " ORDER BY c.AccountDesc"),
                                  {GIntCompanyID, sql::toInt(cbopayrollno->itemData(i)), GIntDepartmentID});
    } else {
        fillAccountList();
    }
}

void frmJournalDetails::ChkAll_Click()
{
    Trap(kWindow, QStringLiteral("ChkAll_Click"), [&] {
        if (ChkAll->isChecked()) {
            // Every account of the payroll link at once: nothing to pick.
            for (QWidget* w : {static_cast<QWidget*>(cboAccountID), static_cast<QWidget*>(txtAmount),
                               static_cast<QWidget*>(txtDescription), static_cast<QWidget*>(txtBalance)})
                w->setEnabled(false);
            optDebit->setChecked(true);
            fraJournalType->setEnabled(false);
        } else {
            // One line again: its account, description and amount are the
            // user's to fill.
            for (QWidget* w : {static_cast<QWidget*>(txtAmount), static_cast<QWidget*>(txtDescription),
                               static_cast<QWidget*>(txtBalance)})
                w->setEnabled(true);
            cboAccountID->setEnabled(GBlnEntryEditable);
            optDebit->setChecked(true);
            enableSide(true);
        }
    });
}

void frmJournalDetails::cmdOK_Click()
{
    Trap(kWindow, QStringLiteral("cmdOK_Click"), [&] {
        if (ChkAll->isChecked() && cbopayrollno->currentIndex() >= 0)
            payrollBulkAdd();
        else
            commitLine();
    });
}

void frmJournalDetails::refuse(const QString& message, QWidget* field)
{
    MsgBox(message, QMessageBox::Ok, QMessageBox::Information);
    if (field && field->isEnabled() && field->isVisible())
        field->setFocus();
}

lines::LineDraft frmJournalDetails::draft() const
{
    lines::LineDraft d;
    const int account = cboAccountID->currentIndex();
    d.accountChosen = account >= 0;
    d.accountHead = cboAccountID->currentText();
    if (account >= 0)
        d.accountId = int(sql::toInt(cboAccountID->itemData(account)));
    d.description = txtDescription->text();
    d.amount = txtAmount->text();
    d.debit = optDebit->isChecked();
    return d;
}

// The line's checks (lines::checkCommit: account, description, amount,
// budget, duplicate account), then the row written into the entry window's
// list: appended when adding, over the row shown when editing.
void frmJournalDetails::commitLine()
{
    syncTally();
    const int count = m_entry->lineCount();
    const int selected = GBlnLineAdd ? 0 : selectedIndex();
    QTreeWidget* list = m_entry->lvwJournal;
    const lines::LineDraft line = draft();
    lines::CommitPlace place;
    place.companyId = GIntCompanyID;
    place.financialId = GIntFinancialID;
    place.editedVoucherId = editedVoucherId();
    place.lines = &m_tally;
    if (GBlnLineEdit && selected > 0)
        place.rewrittenHead = list->topLevelItem(selected - 1)->text(ColAccountHead);
    lines::LineVerdict verdict = lines::checkCommit(adocon, line, place);
    if (verdict.kind == lines::LineVerdict::Kind::Ask) {
        if (MsgBox(verdict.message, QMessageBox::Yes | QMessageBox::No, QMessageBox::Critical, QMessageBox::Yes)
            != QMessageBox::Yes)
            return;
        verdict = lines::checkCommit(adocon, line, place, /*budgetAccepted*/ true);
    }
    if (verdict.kind == lines::LineVerdict::Kind::Refuse) {
        QWidget* const fields[] = {nullptr, cboAccountID, txtDescription, txtAmount};
        refuse(verdict.message, fields[int(verdict.focus)]);
        return;
    }

    // Editing with nothing to edit (a First click on an empty list) adds
    // the line instead of losing it.
    if (!GBlnLineAdd && count == 0) {
        GBlnLineAdd = true;
        GBlnLineEdit = false;
    }
    const bool adding = GBlnLineAdd;
    const int shown = adding ? 0 : selectedIndex();

    if (adding) {
        intRow = count;
        // The row goes in whole and is selected before its tag is set: each
        // change to a row of a list just grown lays the whole list out again.
        QTreeWidgetItem* item = m_entry->addLine(lineRecord(QString::number(count + 1)));
        m_entry->selectLine(count + 1);
        item->setData(0, LineTagRole, QStringLiteral("Add"));
        tallyRow(item, true);
    } else {
        intRow = shown;
        QTreeWidgetItem* item = list->topLevelItem(intRow - 1);
        // A line being edited keeps its own payroll link: the box is locked
        // then, and may not offer the line's link at all (another
        // department's, or one whose header is gone), so the box would
        // write none. Only a line being added takes its link from the box.
        frmJournal::Line line = lineRecord(txtSlNo->text());
        line.payrollNo = item->text(ColPayrollNo);
        tallyRow(item, false);
        writeRow(item, line);
        tallyRow(item, true);
        if (item->data(0, LineTagRole).toString().isEmpty())
            item->setData(0, LineTagRole, QStringLiteral("Edit"));
    }
    m_entry->fitDescriptionColumn();

    if (adding) {
        const int sel = m_entry->selectedLine();
        txtSlNo->setText(sel > 0 ? QString::number(sel + 1) : QStringLiteral("1"));
    }
    BalanceAmount();

    // The account's currency joins the voucher's rates; a control account
    // that links the user's department to another one brings that
    // department's currency as well. (MergeRate falls back on the working
    // list, so each merge is stored before the next.)
    const int accountId = int(line.accountId);
    GStrExchangeRates = MergeRate(GStrExchangeRates, QStringLiteral("A"), accountId);
    const int otherDepartment = lines::controlledDepartment(adocon, GIntCompanyID, GIntDepartmentID, accountId);
    if (otherDepartment != 0)
        GStrExchangeRates = MergeRate(GStrExchangeRates, QStringLiteral("D"), otherDepartment);

    markEntryChanged();
    if (cboAccountID->isEnabled())
        cboAccountID->setFocus();
    for (QPushButton* b : {cmdFirst, cmdPrevious, cmdNext, cmdLast})
        b->setEnabled(true);

    if (adding) {
        ClearText();
        // Adding again after a commit that turned an edit into an add.
        offerAll();
        cboAccountID->setFocus();
        return;
    }
    if (m_entry->selectedLine() < m_entry->lineCount()) {
        if (cmdNext->isEnabled())
            cmdNext_Click();
        cmdOK->setEnabled(true);
    } else {
        QDialog::accept();
    }
}

// "All" on a payroll link: one debit row for every account of the link
// that the list does not hold yet and that the link still has an amount
// open for, that amount on it, numbered on from the list; then the editor
// closes. With no such account it says so and stays open.
void frmJournalDetails::payrollBulkAdd()
{
    syncTally();
    int serial = m_entry->lineCount() + 1;
    const qint64 payrollId = sql::toInt(cbopayrollno->itemData(cbopayrollno->currentIndex()));
    const QHash<qint64, qint64> listed = listedPayrollCents(payrollId);
    {
        const QSignalBlocker block(cboAccountID);
        cboAccountID->setCurrentIndex(-1);
    }
    int added = 0;
    for (int i = 0; i < cboAccountID->count(); ++i) {
        // One line per account: an account the list holds is left as it is
        // (the same comparison as the commit's duplicate check).
        if (m_tally.countOf(cboAccountID->itemText(i)) > 0)
            continue;
        if (payrollOpenCents(payrollId, sql::toInt(cboAccountID->itemData(i)), listed) <= 0)
            continue;
        {
            const QSignalBlocker block(cboAccountID);
            cboAccountID->setCurrentIndex(i);
        }
        // Rate, description and the open amount, as a pick of the account
        // does; an error stops here and keeps the rows already written.
        accountChosen();
        intRow = m_entry->lineCount();
        frmJournal::Line line = lineRecord(QString::number(serial));
        line.description = cboAccountID->itemText(i);
        line.payrollNo = QString::number(payrollId);
        QTreeWidgetItem* item = m_entry->addLine(line);
        m_entry->selectLine(intRow + 1);
        item->setData(0, LineTagRole, QStringLiteral("Add"));
        tallyRow(item, true);
        ++serial;
        ++added;
    }
    if (added == 0) {
        {
            const QSignalBlocker block(cboAccountID);
            cboAccountID->setCurrentIndex(-1);
            cboAccountID->setEditText(QString());
        }
        MsgBox(QStringLiteral("No line to add: every account of payroll link ") + cbopayrollno->currentText()
                   + QStringLiteral(" is in the list already or has no amount left open."),
               QMessageBox::Ok, QMessageBox::Information);
        return;
    }
    m_entry->fitDescriptionColumn();
    // The rows are the voucher's new lines: closing the entry window
    // without saving must ask first.
    m_entry->blnDetails = true;
    QDialog::accept();
}

qint64 frmJournalDetails::payrollOpenCents(qint64 transId, qint64 accountId, const QHash<qint64, qint64>& listed)
{
    return lines::payrollOpenCents(adocon, GIntCompanyID, GIntDepartmentID, transId, accountId, editedVoucherId(),
                                   listed);
}

QHash<qint64, qint64> frmJournalDetails::listedPayrollCents(qint64 transId) const
{
    return lines::listedPayrollCents(lineRecords(), transId, GBlnLineAdd ? 0 : selectedIndex());
}

QList<lines::LineRecord> frmJournalDetails::lineRecords() const
{
    QList<lines::LineRecord> rows;
    const int count = m_entry->lineCount();
    rows.reserve(count);
    for (int r = 1; r <= count; ++r) {
        const frmJournal::Line l = m_entry->line(r);
        rows.append({l.serial, l.accountHead, l.description, l.debit, l.credit, l.accountId, l.payrollNo});
    }
    return rows;
}

qint64 frmJournalDetails::editedVoucherId() const
{
    return GStrMasterNewEditFlag == QLatin1String("E") ? registerVoucherId().toLongLong() : 0;
}

frmJournal::Line frmJournalDetails::lineRecord(const QString& serial) const
{
    frmJournal::Line line;
    const int account = cboAccountID->currentIndex();
    const QString amount = lines::amountText(txtAmount->text());
    const QString zero = QStringLiteral("0.00");
    const bool debit = optDebit->isChecked();
    const int payroll = cbopayrollno->currentIndex();
    line.serial = serial;
    if (account >= 0) {
        line.accountHead = cboAccountID->itemText(account);
        line.accountId = QString::number(sql::toInt(cboAccountID->itemData(account)));
    }
    line.description = txtDescription->text();
    line.debit = debit ? amount : zero;
    line.credit = debit ? zero : amount;
    line.payrollNo = payroll >= 0 ? QString::number(sql::toInt(cbopayrollno->itemData(payroll))) : QStringLiteral("0");
    return line;
}

// Rewrites a row; without an account chosen the row keeps its account.
void frmJournalDetails::writeRow(QTreeWidgetItem* item, const frmJournal::Line& line)
{
    item->setText(ColSerial, line.serial);
    if (!line.accountHead.isEmpty()) {
        item->setText(ColAccountHead, line.accountHead);
        item->setText(ColAccountId, line.accountId);
    }
    item->setText(ColDescription, line.description);
    item->setText(ColDebit, line.debit);
    item->setText(ColCredit, line.credit);
    item->setText(ColPayrollNo, line.payrollNo);
}

void frmJournalDetails::markEntryChanged()
{
    if (Tag.isEmpty() || !cmdOK->isEnabled())
        return;
    // Without the shared auditing component there is no record of what was
    // shown; a snapshot-less window counts as changed.
    const clsAuditTrail own;
    if ((GObjAuditTrail ? GObjAuditTrail : &own)->DataChanged(this))
        m_entry->blnDetails = true;
}

void frmJournalDetails::cmdCancel_Click()
{
    // Closes without writing anything back.
    Trap(kWindow, QStringLiteral("cmdCancel_Click"), [&] { QDialog::reject(); });
}

void frmJournalDetails::reject() { cmdCancel_Click(); }

void frmJournalDetails::cmdFirst_Click()
{
    Trap(kWindow, QStringLiteral("cmdFirst_Click"), [&] {
        GBlnLineAdd = false;
        GBlnLineEdit = true;
        ItemSelected(1);
        if (GObjAuditTrail)
            GObjAuditTrail->SaveInToTag(this);
        Enableds();
    });
}

void frmJournalDetails::cmdPrevious_Click()
{
    Trap(kWindow, QStringLiteral("cmdPrevious_Click"), [&] {
        if (m_entry->lineCount() == 0)
            return;
        GBlnLineAdd = false;
        GBlnLineEdit = true;
        ItemSelected(selectedIndex() - 1);
        if (GObjAuditTrail)
            GObjAuditTrail->SaveInToTag(this);
        Enableds();
    });
}

void frmJournalDetails::cmdNext_Click()
{
    Trap(kWindow, QStringLiteral("cmdNext_Click"), [&] {
        if (m_entry->lineCount() == 0)
            return;
        // After a line is added its row is the last one: there is no next
        // line to show, and the editor keeps adding, so that the next
        // commit adds the line being typed instead of writing it over the
        // last row.
        if (GBlnLineAdd && selectedIndex() >= m_entry->lineCount())
            return;
        GBlnLineAdd = false;
        GBlnLineEdit = true;
        ItemSelected(selectedIndex() + 1);
        if (GObjAuditTrail)
            GObjAuditTrail->SaveInToTag(this);
        Enableds();
    });
}

void frmJournalDetails::cmdLast_Click()
{
    Trap(kWindow, QStringLiteral("cmdLast_Click"), [&] {
        const int count = m_entry->lineCount();
        if (count == 0)
            return;
        GBlnLineAdd = false;
        GBlnLineEdit = true;
        ItemSelected(count);
        if (GObjAuditTrail)
            GObjAuditTrail->SaveInToTag(this);
        Enableds();
    });
}

// ---------------------------------------------------------------- helpers

// The row the entry window has selected; with rows but none selected, the
// first row (the list's selection starts on its first row).
int frmJournalDetails::selectedIndex() const
{
    const int sel = m_entry->selectedLine();
    if (sel > 0)
        return sel;
    return m_entry->lineCount() > 0 ? 1 : 0;
}

QString frmJournalDetails::registerVoucherId() const
{
    if (!GFrmMaster)
        return QString();
    const int r = GFrmMaster->Row();
    return r > 0 ? GFrmMaster->TextMatrix(r, 0).trimmed() : QString();
}

void frmJournalDetails::enableSide(bool on) { fraJournalType->setEnabled(on && !m_voucherClosed); }

void frmJournalDetails::setAccountListLocked(bool locked)
{
    m_accountLocked = locked;
    cboAccountID->lineEdit()->setReadOnly(locked);
}

bool frmJournalDetails::isAccountListLocked() const { return m_accountLocked; }

bool frmJournalDetails::enterMovesOn(QObject* o) const
{
    return o == cboAccountID || o == cboAccountID->lineEdit() || o == txtDescription || o == txtAmount
           || o == optDebit || o == optCredit;
}

void frmJournalDetails::keyPressEvent(QKeyEvent* e)
{
    // Enter presses the focused button and nothing else: the window has no
    // default button.
    if (isEnter(e) && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled())
            b->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool frmJournalDetails::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type type = e->type();
    const bool accountBox = o == cboAccountID || o == cboAccountID->lineEdit();

    if (type == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (isEnter(k) && enterMovesOn(o)) {
            Trap(kWindow, o->objectName() + QStringLiteral("_KeyPress"), [&] {
                // A typed text that names an account picks it before moving on.
                if (accountBox && !m_accountLocked && cboAccountID->currentIndex() < 0) {
                    const int match = cboAccountID->findText(cboAccountID->currentText(), Qt::MatchFixedString);
                    if (match >= 0)
                        cboAccountID->setCurrentIndex(match);
                }
                focusNextChild();
            });
            return true;
        }
        if (accountBox && m_accountLocked) {
            switch (k->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Escape:
                return false;
            default:
                return true;  // no key picks another account
            }
        }
        if (o == txtAmount && !k->text().isEmpty()) {
            int keyAscii = k->text().at(0).unicode();
            // Past the typing limit a character is dropped unless it
            // replaces selected text.
            if (keyAscii >= 32 && keyAscii != 127
                && txtAmount->text().size() - txtAmount->selectedText().size() >= kAmountTypedLength)
                return true;
            bool drop = false;
            Trap(kWindow, QStringLiteral("txtAmount_KeyPress"), [&] {
                objGen.TextValidateNum(txtAmount, keyAscii, 18, 2);
                drop = keyAscii == 0;
            });
            return drop;
        }
        return false;
    }
    if (accountBox && m_accountLocked
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::Wheel))
        return true;

    if (type == QEvent::FocusIn && (o == txtAmount || o == txtDescription || o == txtBalance)) {
        static_cast<QLineEdit*>(o)->selectAll();
        // A click that brings the focus places the cursor after this; the
        // text is selected again when the button comes up.
        m_selectOnRelease = static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason
                                ? static_cast<QLineEdit*>(o)
                                : nullptr;
        return false;
    }
    if (type == QEvent::MouseButtonRelease && o == m_selectOnRelease) {
        auto* box = static_cast<QLineEdit*>(o);
        m_selectOnRelease = nullptr;
        // A part the user dragged over stays selected.
        if (!box->hasSelectedText())
            box->selectAll();
        return false;
    }
    if (type == QEvent::FocusOut && o == txtAmount) {
        Trap(kWindow, QStringLiteral("txtAmount_LostFocus"),
             [&] { txtAmount->setText(lines::amountText(txtAmount->text())); });
        return false;
    }
    if (type == QEvent::ToolTip && (o == txtAmount || o == txtBalance)) {
        auto* box = static_cast<QLineEdit*>(o);
        box->setToolTip(lines::amountTip(box->text()));
        return false;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace kv7jr208
