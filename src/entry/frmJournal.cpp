// The voucher entry window: its controls, the load and the activation, the
// department choice, the journal-type options with their document lists,
// the keyboard shortcuts and the close question. The lines list's own
// behaviour is in frmJournalLines.cpp.
#include "entry/frmJournal.h"

#include "core/Currency.h"
#include "component/TypingLimit.h"
#include "component/basJournal.h"
#include "core/Sql.h"
#include "dialogs/frmExchangerate.h"
#include "core/voucher/JournalRules.h"
#include "host/clsAuditTrail.h"
#include "host/clsFormTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

namespace kv7jr208 {

namespace {
const QString kWindow = QStringLiteral("frmJournal");
// The load reports under the window's name with a trailing blank.
const QString kLoadWindow = QStringLiteral("frmJournal ");

bool isEnter(const QKeyEvent* k)
{
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
           && !(k->modifiers() & Qt::ControlModifier);
}
} // namespace

frmJournal::frmJournal(QWidget* parent) : QDialog(parent)
{
    setObjectName(kWindow);
    buildWindow();
}

frmJournal::~frmJournal() = default;

void frmJournal::buildWindow()
{
    setWindowTitle(QStringLiteral("Journal"));
    setSizeGripEnabled(true);

    lblDate = Named(new QLabel(QStringLiteral("Date :"), this), "lblDate");
    dtpJournalDate = Named(new QDateEdit(this), "dtpJournalDate");
    dtpJournalDate->setCalendarPopup(true);
    dtpJournalDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    lblDate->setBuddy(dtpJournalDate);

    lblJournalNo = Named(new QLabel(QStringLiteral("Journal No:"), this), "lblJournalNo");
    txtJournalNo = Named(new QLineEdit(this), "txtJournalNo");
    // The number is given by the save (new voucher) or the register.
    txtJournalNo->setReadOnly(true);
    txtJournalNo->setFocusPolicy(Qt::NoFocus);
    lblJournalNo->setBuddy(txtJournalNo);

    chkConfirmed = Named(new QCheckBox(QStringLiteral("Confirmed"), this), "chkConfirmed");

    lbldepartment = Named(new QLabel(QStringLiteral("Department:"), this), "lbldepartment");
    cbodepartment = Named(new QComboBox(this), "cbodepartment");
    cbodepartment->setMinimumContentsLength(24);
    lbldepartment->setBuddy(cbodepartment);

    fraTypeOptions = Named(new QGroupBox(this), "fraTypeOptions");
    Picture1 = Named(new QWidget(fraTypeOptions), "Picture1");
    optgeneral = Named(new QRadioButton(QStringLiteral("&General"), Picture1), "optgeneral");
    optJournal = Named(new QRadioButton(QStringLiteral("From &Journal"), Picture1), "optJournal");
    optPayments = Named(new QRadioButton(QStringLiteral("From &Payments"), Picture1), "optPayments");
    optReceipts = Named(new QRadioButton(QStringLiteral("From &Receipts"), Picture1), "optReceipts");
    optinvoice = Named(new QRadioButton(QStringLiteral("From &Invoice"), Picture1), "optinvoice");
    optBill = Named(new QRadioButton(QStringLiteral("From &Bills"), Picture1), "optBill");
    optgeneral->setChecked(true);

    lblrefno = Named(new QLabel(QStringLiteral("Ref &No:"), this), "lblrefno");
    cborefno = Named(new QComboBox(this), "cborefno");
    cborefno->setMinimumContentsLength(16);
    cborefno->setEnabled(false);
    lblrefno->setBuddy(cborefno);
    cmdreport = Named(new QPushButton(QStringLiteral("..."), this), "cmdreport");
    cmdreport->setEnabled(false);
    cmdreport->setFixedWidth(cmdreport->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    cmdreport->setToolTip(QStringLiteral("Print the reference document"));

    lblRemarks = Named(new QLabel(QStringLiteral("Remark&s :"), this), "lblRemarks");
    txtRemarks = Named(new QLineEdit(this), "txtRemarks");
    // Typing stops at the width of the remarks column.
    textlimits::limitTyping(txtRemarks, textlimits::kRemarksWidth);
    lblRemarks->setBuddy(txtRemarks);

    fraJournalDtls = Named(new QGroupBox(this), "fraJournalDtls");
    buildLinesList();

    cmdOK = Named(new QPushButton(QStringLiteral("&Ok"), this), "cmdOK");
    cmdCancel = Named(new QPushButton(QStringLiteral("&Close"), this), "cmdCancel");
    // Enter moves between fields; it never presses a button by itself.
    for (QPushButton* b : {cmdOK, cmdCancel, cmdreport})
        b->setAutoDefault(false);
    cmdOK->setMinimumWidth(Twips(1170));
    cmdCancel->setMinimumWidth(Twips(1170));

    // ---- layout: header fields, type options, remarks, lines, buttons
    auto* header = new QGridLayout;
    header->setHorizontalSpacing(8);
    header->addWidget(lblDate, 0, 0);
    header->addWidget(dtpJournalDate, 0, 1);
    header->addWidget(lblJournalNo, 0, 3);
    header->addWidget(txtJournalNo, 0, 4);
    header->addWidget(chkConfirmed, 0, 5);
    header->addWidget(lbldepartment, 1, 0);
    header->addWidget(cbodepartment, 1, 1, 1, 2);
    header->addWidget(lblrefno, 1, 3);
    auto* ref = new QHBoxLayout;
    ref->setSpacing(4);
    ref->addWidget(cborefno, 1);
    ref->addWidget(cmdreport);
    header->addLayout(ref, 1, 4, 1, 2);
    header->setColumnStretch(2, 1);
    header->setColumnStretch(4, 1);
    header->setColumnMinimumWidth(2, 12);

    auto* options = new QGridLayout(Picture1);
    options->setContentsMargins(0, 0, 0, 0);
    options->setHorizontalSpacing(24);
    options->addWidget(optgeneral, 0, 0);
    options->addWidget(optJournal, 0, 1);
    options->addWidget(optPayments, 0, 2);
    options->addWidget(optReceipts, 1, 0);
    options->addWidget(optinvoice, 1, 1);
    options->addWidget(optBill, 1, 2);
    // The options keep their own width: a click beside a caption is no click.
    options->setColumnStretch(3, 1);
    auto* frame = new QVBoxLayout(fraTypeOptions);
    frame->setContentsMargins(10, 6, 10, 6);
    frame->addWidget(Picture1);

    auto* remarks = new QHBoxLayout;
    remarks->addWidget(lblRemarks);
    remarks->addWidget(txtRemarks, 1);

    auto* lines = new QVBoxLayout(fraJournalDtls);
    lines->setContentsMargins(6, 6, 6, 6);
    lines->addWidget(lvwJournal);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* top = new QVBoxLayout(this);
    top->addLayout(header);
    top->addWidget(fraTypeOptions);
    top->addLayout(remarks);
    top->addWidget(fraJournalDtls, 1);
    top->addLayout(buttons);
    resize(760, 540);

    setTabOrder(dtpJournalDate, cbodepartment);
    setTabOrder(cbodepartment, optgeneral);
    setTabOrder(optgeneral, optJournal);
    setTabOrder(optJournal, optPayments);
    setTabOrder(optPayments, optReceipts);
    setTabOrder(optReceipts, optinvoice);
    setTabOrder(optinvoice, optBill);
    setTabOrder(optBill, cborefno);
    setTabOrder(cborefno, cmdreport);
    setTabOrder(cmdreport, txtRemarks);
    setTabOrder(txtRemarks, lvwJournal);
    setTabOrder(lvwJournal, chkConfirmed);
    setTabOrder(chkConfirmed, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // ---- events
    connect(cbodepartment, &QComboBox::currentIndexChanged, this, [this] { cbodepartment_Click(); });
    for (QRadioButton* opt : {optBill, optinvoice, optPayments, optReceipts, optgeneral, optJournal})
        connect(opt, &QRadioButton::clicked, this, [this, opt] { typeOption_Click(opt); });
    connect(txtRemarks, &QLineEdit::textChanged, this, [this] {
        Trap(kWindow, QStringLiteral("txtRemarks_Change"),
             [&] { txtRemarks->setProperty("Tag", QStringLiteral("Changed")); });
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        Trap(kWindow, QStringLiteral("cmdCancel_Click"), [&] { reject(); });
    });
    // The lines of a chosen document are taken over (cborefno) and the
    // document is printed (cmdreport) by the reference import and printing.
    // A pick in the open list (a click or Enter on an entry) imports; the
    // closed box's wheel and stepping keys are held off by its event filter
    // (cborefnoEvent), and filling the list or choosing an entry from code
    // imports nothing.
    connect(cborefno, &QComboBox::activated, this, [this] { cborefno_Click(); });
    cborefno->installEventFilter(this);
    connect(cmdreport, &QPushButton::clicked, this, [this] { cmdreport_Click(); });

    // Enter in these fields moves on as Tab would.
    for (QWidget* w : std::initializer_list<QWidget*>{cbodepartment, txtRemarks, optgeneral, optJournal,
                                                      optPayments, optReceipts, dtpJournalDate})
        w->installEventFilter(this);
    // The date's text field takes the keys while the date has the focus.
    if (auto* edit = dtpJournalDate->findChild<QLineEdit*>())
        edit->installEventFilter(this);

    // Shortcuts anywhere in the window.
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(f9, &QShortcut::activated, this, [this] {
        Trap(kWindow, QStringLiteral("Form_KeyDown"), [&] { openExchangeRates(); });
    });
    auto* ctrlS = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(ctrlS, &QShortcut::activated, this, [this] {
        Trap(kWindow, QStringLiteral("Form_KeyPress"), [&] {
            if (cmdOK->isEnabled())
                cmdOK_Click();
        });
    });
}

int frmJournal::exec()
{
    if (!m_loaded)
        load();
    return QDialog::exec();
}

void frmJournal::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    Trap(kLoadWindow, QStringLiteral("Form_Load "), [&] {
        dtpJournalDate->setDate(ProcessDate());
        objDb.adocon = adocon;
        if (GObjFormTheme)
            GObjFormTheme->Applyformcolor(this);
        blnFirstActivate = true;
        optLastType = optgeneral;

        // A new voucher starts from the company's current rates with the
        // company's and the user department's currencies present. An
        // existing voucher keeps the rates the register loaded with it.
        if (GStrMasterNewEditFlag == QLatin1String("N")) {
            GStrSavedExchangeRates = CompanyRates();
            GStrExchangeRates = GStrSavedExchangeRates;
            GStrExchangeRates = MergeRate(GStrExchangeRates, QStringLiteral("Z"), GIntCompanyID);
            GStrExchangeRates = MergeRate(GStrExchangeRates, QStringLiteral("D"), GIntDepartmentID);
        }

        // The departments the user's group may post to. GStrUserDepartments
        // is kept for the other windows; the list itself is read with the
        // user bound into a subquery on the group's departments.
        LoadUserDepartments();
        objDb.strTableName = entry::kDepartmentTable;
        objDb.populatecomboorlist(cbodepartment, QStringLiteral("DepartmentID"), QStringLiteral("DepartmentName"),
                                  entry::kDepartmentCondition, {GIntCompanyID, GIntUserID});

        // A user without a department of their own chooses one; otherwise
        // the user's department is chosen (its click runs) and locked. A
        // user whose department is not among the group's chooses one too,
        // rather than facing a locked, empty box that Add sends them to.
        if (GIntDepartmentID < 1) {
            cbodepartment->setEnabled(true);
        } else {
            objGen.SelectComboItemByValue(cbodepartment, QString::number(GIntDepartmentID));
            cbodepartment->setEnabled(cbodepartment->currentIndex() < 0);
        }
    });
}

void frmJournal::showEvent(QShowEvent* e)
{
    if (!m_loaded)
        load();
    QDialog::showEvent(e);
    if (blnFirstActivate)
        Form_Activate();
}

void frmJournal::Form_Activate()
{
    Trap(kWindow, QStringLiteral("Form_Activate"), [&] {
        if (blnFirstActivate) {
            Tag = QStringLiteral("Loaded");
            if (GObjAuditTrail)
                GObjAuditTrail->SaveInToTag(this);
            blnFirstActivate = false;
            if (GStrMasterNewEditFlag == QLatin1String("N")) {
                dtpJournalDate->setDate(ProcessDate());
                optgeneral->setFocus();
            } else if (!optgeneral->isChecked() && cborefno->currentIndex() >= 0) {
                // An existing voucher comes with the document it was raised
                // against (filled in by the register); that document can be
                // printed, also when the voucher itself is locked.
                cmdreport->setEnabled(true);
            }
            // With automatic confirmation there is nothing to confirm by
            // hand; otherwise only users with the "I" right may confirm.
            objDb.strTableName = QStringLiteral("apackagesettings");
            if (sql::flag(objDb.fnreturnfield(QStringLiteral("AutoConfirmAccTrans")))) {
                chkConfirmed->setChecked(false);
                chkConfirmed->setVisible(false);
            } else {
                chkConfirmed->setEnabled(HasRight(QStringLiteral("I")));
            }
        }
        if (cbodepartment->isEnabled() && !cbodepartment->isHidden())
            cbodepartment->setFocus();
        GBlnEntryEditable = cmdOK->isEnabled();
    });
}

void frmJournal::cbodepartment_Click()
{
    Trap(kWindow, QStringLiteral("cbodepartment_Click"), [&] {
        if (cbodepartment->currentIndex() < 0)
            return;
        const int department = int(sql::toInt(cbodepartment->currentData()));
        GStrExchangeRates = MergeRate(GStrExchangeRates, QStringLiteral("D"), department);

        // The amounts of the lines are in the department's currency.
        objDb.strTableName = QStringLiteral("adepartmentmaster a, aCurrencyMaster b");
        const int currency = int(sql::toInt(objDb.fnreturnfield(
            QStringLiteral("b.CurrencyID"),
            QStringLiteral("a.DepartmentID = ? AND a.depcurrencyid = b.CurrencyID "
                           "AND b.CompanyID = a.CompanyID AND b.CompanyID = ?"),
            {department, GIntCompanyID})));
        objDb.strTableName = QStringLiteral("acurrencymaster");
        strcurrencyname = sql::text(objDb.fnreturnfield(QStringLiteral("Symbol"),
                                                        QStringLiteral("CurrencyID = ? AND CompanyID = ?"),
                                                        {currency, GIntCompanyID}));
        if (!strcurrencyname.isEmpty()) {
            journalLines->setHeaderData(lines::JournalLines::Debit, Qt::Horizontal,
                                        entry::amountHeader(QStringLiteral("Debit"), strcurrencyname));
            journalLines->setHeaderData(lines::JournalLines::Credit, Qt::Horizontal,
                                        entry::amountHeader(QStringLiteral("Credit"), strcurrencyname));
        }
    });
}

void frmJournal::showVoucherDepartment(int departmentId)
{
    objGen.SelectComboItemByValue(cbodepartment, QString::number(departmentId));
    if (cbodepartment->currentIndex() >= 0 && sql::toInt(cbodepartment->currentData()) == departmentId)
        return;
    objDb.strTableName = QStringLiteral("adepartmentmaster");
    const QVariant name = objDb.fnreturnfield(QStringLiteral("DepartmentName"),
                                              QStringLiteral("CompanyID = ? AND DepartmentID = ?"),
                                              {GIntCompanyID, departmentId});
    // A department that no longer exists stays unchosen.
    if (!name.isValid() || name.isNull())
        return;
    cbodepartment->addItem(sql::text(name), departmentId);
    // Choosing it runs its click, as for a listed department.
    cbodepartment->setCurrentIndex(cbodepartment->count() - 1);
}

void frmJournal::chooseTypeOption(QRadioButton* option)
{
    if (!option)
        return;
    option->setChecked(true);
    typeOption_Click(option);
}

void frmJournal::typeOption_Click(QRadioButton* option)
{
    Trap(kWindow, option->objectName() + QStringLiteral("_Click"), [&] {
        // The type of an existing voucher is set by the register; only the
        // journal option clears the lines (the register loads them after).
        if (GStrMasterNewEditFlag != QLatin1String("N")) {
            if (option == optJournal)
                removeAllLines();
            return;
        }
        // The option already chosen changes nothing, with or without lines:
        // a second click must not empty the remarks, the chosen document or
        // the date typed since.
        if (option == optLastType)
            return;
        if (lineCount() > 0) {
            const auto answer = MsgBox(QStringLiteral("Previously entered data will lose.") + QStringLiteral("\r\n")
                                           + QStringLiteral("Do you want to continue?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Information,
                                       QMessageBox::No);
            if (answer != QMessageBox::Yes) {
                optLastType->setChecked(true);
                return;
            }
        }
        if (option == optgeneral) {
            removeAllLines();
            cmdreport->setEnabled(false);
            dtpJournalDate->setDate(ProcessDate());
            cborefno->clear();
            cborefno->setEnabled(false);
        } else if (const auto list = entry::referenceListFor(option->objectName())) {
            cmdreport->setEnabled(true);
            cborefno->setEnabled(true);
            // The documents of the user's department, not of the department
            // chosen in the combo.
            PopulateCombo(list->idColumn, list->numberColumn, list->view, list->condition,
                          {GIntCompanyID, GIntDepartmentID});
        }
        optLastType = option;
    });
}

void frmJournal::PopulateCombo(const QString& idColumn, const QString& descColumn, const QString& viewName,
                               const QString& condition, const QVariantList& binds)
{
    removeAllLines();
    txtRemarks->setText(QString());
    objDb.strTableName = viewName;
    // The views hold one row per control-account line; a document is listed once.
    objDb.populatecomboorlist(cborefno, QStringLiteral("DISTINCT ") + idColumn, descColumn, condition, binds);
}

void frmJournal::openExchangeRates()
{
    {
        frmExchangerate rates(this);
        rates.adoconaccounts = adocon;
        rates.load();
        // A voucher that cannot be saved shows its rates read-only.
        if (!cmdOK->isEnabled())
            rates.cmdOk->setEnabled(false);
        rates.exec();
    }
    Form_Activate();
}

// The save (cmdOK_Click) and the numbering (GenerateJournalNo) are in
// frmJournalSave.cpp.

bool frmJournal::Form_QueryUnload()
{
    bool allow = true;
    Trap(kWindow, QStringLiteral("Form_QueryUnload"), [&] {
        if (Tag.isEmpty() || !cmdOK->isEnabled())
            return;
        if (blnDetails || (GObjAuditTrail && GObjAuditTrail->DataChanged(this))) {
            const auto answer = MsgBox(QStringLiteral("Save Changes?"),
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                       QMessageBox::Question, QMessageBox::Yes);
            if (answer == QMessageBox::Cancel) {
                allow = false;
            } else if (answer == QMessageBox::Yes) {
                cmdOK_Click();
                // A save that did not go through keeps the window open.
                if (cmdOK->isEnabled())
                    allow = false;
            }
        }
        // The mark of committed lines goes with the window: while the
        // window stays open (Cancel, or a save that was refused) the lines
        // are still unsaved and the next close must ask again.
        if (allow)
            blnDetails = false;
    });
    return allow;
}

void frmJournal::done(int r)
{
    const bool wasVisible = isVisible();
    if (!Form_QueryUnload())
        return;
    // The save run by the question may have closed the window already.
    if (wasVisible && !isVisible())
        return;
    QDialog::done(r);
}

void frmJournal::keyPressEvent(QKeyEvent* e)
{
    // Escape does not close this window: only the close button, the close
    // box and the save do.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    // Enter presses the button that has the focus (there is no default
    // button: in the fields Enter moves on).
    if (isEnter(e) && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled()) {
            e->accept();
            b->click();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

bool frmJournal::eventFilter(QObject* o, QEvent* e)
{
    if (o == cborefno && cborefnoEvent(e))
        return true;
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (isEnter(k)) {
            QString procedure;
            if (o == cbodepartment)
                procedure = QStringLiteral("cboDepartment_KeyPress");
            else if (o == txtRemarks)
                procedure = QStringLiteral("txtremarks_KeyPress");
            else if (o == dtpJournalDate || o->parent() == dtpJournalDate)
                procedure = QStringLiteral("dtpJournalDate_KeyDown");
            else if (o == optgeneral || o == optJournal || o == optPayments || o == optReceipts)
                procedure = o->objectName() + QStringLiteral("_KeyPress");
            if (!procedure.isEmpty()) {
                Trap(kWindow, procedure, [&] { focusNextChild(); });
                return true;
            }
        }
    }
    if (o == lvwJournal || o == lvwJournal->viewport()) {
        switch (e->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (isEnter(k)) {
                Trap(kWindow, QStringLiteral("lvwJournal_KeyPress"), [&] { lvwJournal_DblClick(); });
                return true;
            }
            break;
        }
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->isAutoRepeat())
                break;
            if (k->key() == Qt::Key_Menu) {
                Trap(kWindow, QStringLiteral("lvwJournal_KeyUp"), [&] { showPopup(); });
                return true;
            }
            if (k->key() == Qt::Key_Delete) {
                Trap(kWindow, QStringLiteral("lvwJournal_KeyUp"), [&] { mnuDelete_Click(); });
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (o == lvwJournal->viewport()) {
                lvwJournal_MouseUp(static_cast<QMouseEvent*>(e)->button());
                return false;
            }
            break;
        case QEvent::MouseButtonDblClick:
            if (o == lvwJournal->viewport()) {
                Trap(kWindow, QStringLiteral("lvwJournal_DblClick"), [&] { lvwJournal_DblClick(); });
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace kv7jr208
