#include "register/FrmMaster.h"

#include "component/basJournal.h"
#include "core/Sql.h"
#include "core/voucher/VoucherCommands.h"
#include "host/clsAuditTrail.h"
#include "host/clsFormTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace kv7jr208 {

namespace {
const QString kWindow = QStringLiteral("FrmMaster");
constexpr int kInterfaceId = 5004;
const QColor kCyan(0, 255, 255);   // several rows selected
} // namespace

FrmMaster::FrmMaster(QWidget* parent) : QDialog(parent), m_grid(new GridModel(this))
{
    setObjectName(kWindow);
    buildWindow();
}

FrmMaster::~FrmMaster()
{
    if (CurrentRegister() == this)
        SetModuleRegister(nullptr);
}

void FrmMaster::buildWindow()
{
    setWindowTitle(QStringLiteral("Journal"));
    setSizeGripEnabled(true);
    resize(920, 600);

    cmdDuplicate = Named(new QPushButton(QStringLiteral("D&uplicate"), this), "cmdDuplicate");
    cmdpreview = Named(new QPushButton(QStringLiteral("&Preview..."), this), "cmdpreview");
    fraBrowse = Named(new QGroupBox(QStringLiteral("Browse"), this), "fraBrowse");
    chkSearchAll = Named(new QCheckBox(QStringLiteral("Search &All"), fraBrowse), "chkSearchAll");
    chkSearchAll->setToolTip(QStringLiteral("Shortcut: Alt+A"));
    Picture1 = Named(new QWidget(fraBrowse), "Picture1");
    optDescend = Named(new QRadioButton(QStringLiteral("Descending"), Picture1), "optDescend");
    optAscend = Named(new QRadioButton(QStringLiteral("Ascending"), Picture1), "optAscend");
    cboColNames = Named(new QComboBox(fraBrowse), "cboColNames");
    txtsearch = Named(new QLineEdit(fraBrowse), "txtsearch");
    cboSearch = Named(new QComboBox(fraBrowse), "cboSearch");
    lblsearch = Named(new QLabel(QStringLiteral("&Search On:"), fraBrowse), "lblsearch");
    lblsearch->setBuddy(cboSearch);
    cmdUpdate = Named(new QPushButton(QStringLiteral("Cancel Postin&g"), this), "cmdUpdate");
    cmdNew = Named(new QPushButton(QStringLiteral("&New"), this), "cmdNew");
    CmdEdit = Named(new QPushButton(QStringLiteral("&Edit"), this), "CmdEdit");
    CmdDelete = Named(new QPushButton(QStringLiteral("&Delete"), this), "CmdDelete");
    CmdClose = Named(new QPushButton(QStringLiteral("&Close"), this), "CmdClose");
    GrdMaster = Named(new QTableView(this), "GrdMaster");

    for (QPushButton* b : {cmdDuplicate, cmdpreview, cmdUpdate, cmdNew, CmdEdit, CmdDelete, CmdClose}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
    }
    cmdpreview->setEnabled(false);
    cmdUpdate->setEnabled(false);
    cmdNew->setEnabled(false);
    cmdDuplicate->setEnabled(false);
    CmdEdit->setEnabled(false);
    CmdDelete->setEnabled(false);

    cboColNames->setEditable(true);
    cboColNames->setInsertPolicy(QComboBox::NoInsert);
    cboSearch->setEditable(true);
    cboSearch->setInsertPolicy(QComboBox::NoInsert);
    cboColNames->setMinimumWidth(130);
    cboSearch->setMinimumWidth(130);

    GrdMaster->setModel(m_grid);
    GrdMaster->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdMaster->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GrdMaster->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdMaster->setWordWrap(false);
    // Tab leaves the grid for the next control; the arrows move in it.
    GrdMaster->setTabKeyNavigation(false);
    GrdMaster->setMouseTracking(true);
    GrdMaster->verticalHeader()->hide();
    GrdMaster->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GrdMaster->verticalHeader()->setDefaultSectionSize(GrdMaster->fontMetrics().height() + 6);
    GrdMaster->horizontalHeader()->setHighlightSections(false);
    GrdMaster->horizontalHeader()->setSectionsClickable(false);
    GrdMaster->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    GrdMaster->installEventFilter(this);
    connectGridMenu();

    // Browse frame: order options, sort column, search column and text.
    auto* pic = new QHBoxLayout(Picture1);
    pic->setContentsMargins(0, 0, 0, 0);
    pic->addWidget(optAscend);
    pic->addWidget(optDescend);
    auto* browse = new QHBoxLayout(fraBrowse);
    browse->addWidget(chkSearchAll);
    browse->addSpacing(12);
    browse->addWidget(Picture1);
    browse->addWidget(cboColNames);
    browse->addSpacing(12);
    browse->addWidget(lblsearch);
    browse->addWidget(cboSearch);
    browse->addWidget(txtsearch, 1);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdNew, CmdEdit, CmdDelete, cmdDuplicate, cmdUpdate, cmdpreview})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(CmdClose);

    auto* body = new QHBoxLayout;
    body->addWidget(GrdMaster, 1);
    body->addLayout(buttons);
    auto* top = new QVBoxLayout(this);
    top->addWidget(fraBrowse);
    top->addLayout(body, 1);

    connect(CmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(CmdEdit, &QPushButton::clicked, this, [this] { CmdEdit_Click(); });
    connect(CmdDelete, &QPushButton::clicked, this, [this] { CmdDelete_Click(); });
    connect(cmdDuplicate, &QPushButton::clicked, this, [this] { cmdDuplicate_Click(); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdpreview, &QPushButton::clicked, this, [this] { cmdpreview_Click(); });
    connectSearch();

    // Tab follows the window from top left to bottom right (see
    // focusNextPrevChild).
    m_tabChain = {chkSearchAll, optAscend, optDescend, cboColNames, cboSearch, txtsearch, GrdMaster,
                  cmdNew, CmdEdit, CmdDelete, cmdDuplicate, cmdUpdate, cmdpreview, CmdClose};

    connect(GrdMaster, &QTableView::clicked, this, [this] {
        Trap(kWindow, QStringLiteral("GrdMaster_Click "), [&] {
            if (!blnGridLoading)
                EnableOrDisableButtons();
        });
    });
    connect(GrdMaster, &QTableView::doubleClicked, this, [this] {
        Trap(kWindow, QStringLiteral("GrdMaster_DblClick"), [&] {
            // Edit shows the wait pointer itself and drops it before the
            // entry window opens; one held here would stay up all the time
            // the voucher is being edited.
            if (CmdEdit->isEnabled())
                CmdEdit_Click();
        });
    });
    connect(GrdMaster->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                Trap(kWindow, QStringLiteral("GrdMaster_RowColChange"), [&] {
                    if (!blnGridLoading && cur.isValid())
                        EnableOrDisableButtons();
                });
            });
    connect(GrdMaster->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        Trap(kWindow, QStringLiteral("grdMaster_SelChange"), [&] {
            if (!blnGridLoading)
                grdMaster_SelChange();
        });
    });

    // Ctrl+D: to the grid when a voucher can be edited. Ctrl+Enter: New.
    auto* ctrlD = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    connect(ctrlD, &QShortcut::activated, this, [this] {
        Trap(kWindow, QStringLiteral("Form_KeyPress"), [&] {
            if (CmdEdit->isEnabled())
                GrdMaster->setFocus();
        });
    });
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* ctrlEnter = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        connect(ctrlEnter, &QShortcut::activated, this, [this] {
            Trap(kWindow, QStringLiteral("Form_KeyPress"), [&] {
                if (cmdNew->isEnabled())
                    cmdNew_Click();
            });
        });
    }
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        if (QFileInfo::exists(m_helpFile))
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFile));
    });
}

// The editable combo boxes' text fields are made after every other
// control, so creation order would put them last; Qt's own reordering of
// the focus chain mishandles such compound controls, so Tab and Shift+Tab
// walk an explicit list instead, skipping what cannot take the focus now.
bool FrmMaster::focusNextPrevChild(bool next)
{
    QWidget* current = QApplication::focusWidget();
    int at = -1;
    for (int i = 0; i < m_tabChain.size() && at < 0; ++i)
        if (current && (current == m_tabChain[i] || m_tabChain[i]->isAncestorOf(current)))
            at = i;
    if (at < 0)
        return QDialog::focusNextPrevChild(next);
    const int n = int(m_tabChain.size());
    for (int step = 1; step < n; ++step) {
        QWidget* w = m_tabChain[(at + (next ? step : n - step)) % n];
        // Of the two order options only the chosen one is a Tab stop; the
        // arrow keys move between them.
        auto* option = qobject_cast<QRadioButton*>(w);
        if (option && !option->isChecked() && (optAscend->isChecked() || optDescend->isChecked()))
            continue;
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

int FrmMaster::exec()
{
    if (!m_loaded)
        load();
    return QDialog::exec();
}

void FrmMaster::load()
{
    m_loaded = true;
    SetModuleRegister(this);
    Trap(kWindow, QStringLiteral("Form_Load "), [&] {
        static clsAuditTrail auditTrail;
        static clsFormTheme formTheme;
        GObjAuditTrail = &auditTrail;
        m_helpFile = QDir(QCoreApplication::applicationDirPath())
                         .filePath(QStringLiteral("help/Journals.html"));
        // The record of the opening is reported on its own when it cannot
        // be written (a read-only database, a full disk) and the register
        // still lists: it only reads, and every change made from it writes
        // its own audit record inside its transaction, so nothing can be
        // changed unaudited.
        Trap(kWindow, QStringLiteral("Form_Load "), [&] {
            int company = GIntCompanyID, user = GIntUserID, dept = GIntDepartmentID;
            GObjAuditTrail->OpenObject(adocon, company, user, dept, kInterfaceId, QDateTime::currentDateTime());
        });
        // Without a connection (none, or lost under that record) the
        // report has been made; the rest would only make it again.
        if (!adocon.isOpen())
            return;
        LoadUserRights();

        auto days = sql::scalar(adocon, QStringLiteral("SELECT NoOfPreviousDays FROM asettings WHERE CompanyID = ?"),
                                {GIntCompanyID});
        if (!days) {
            MsgBox(QStringLiteral("Data missing in ASETTINGS"), QMessageBox::Ok, QMessageBox::Critical);
            return;
        }
        GIntNoOfPreviousDays = int(sql::toInt(*days));
        objDb.adocon = adocon;
        GObjFormTheme = &formTheme;
        GObjFormTheme->Applyformcolor(this);

        const BoundQuery q = registerListQuery(GIntCompanyID, GIntFinancialID, GIntDepartmentID,
                                               registerWindowStart(ProcessDate(), GIntNoOfPreviousDays),
                                               GIntNoOfPreviousDays <= kFewDays);
        GridPopulate(q.sql, q.binds, QStringLiteral("JournalTransHeader"),
                     QStringLiteral("JournalTransDetails, AACCOUNTMASTER"));
        setWindowTitle(QStringLiteral("Journal"));
        EnableOrDisableButtons();
        grdMaster_SelChange();
    });
}

void FrmMaster::spreadSpareWidth()
{
    // Share the grid's spare width among the visible columns, rounded down
    // so that the columns never overflow the grid.
    const int cols = m_grid->columnCount();
    int sum = 0;
    for (int c = 1; c < cols; ++c)
        sum += GrdMaster->columnWidth(c);
    const int gridWidth = GrdMaster->viewport()->width();
    if (cols > 1 && gridWidth > sum) {
        const int share = (gridWidth - sum) / (cols - 1);
        for (int c = 1; c < cols; ++c)
            if (!GrdMaster->isColumnHidden(c))
                GrdMaster->setColumnWidth(c, GrdMaster->columnWidth(c) + share);
    }
}

void FrmMaster::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        // The grid has its real size only now: fit the columns to it and
        // bring the selected row into view.
        m_shown = true;
        QTimer::singleShot(0, this, [this] {
            spreadSpareWidth();
            GrdMaster->scrollTo(GrdMaster->currentIndex(), QAbstractItemView::PositionAtBottom);
        });
    }
}

void FrmMaster::LoadUserRights()
{
    const auto rights = commands::journalRights(adocon, GIntCompanyID, GIntUserID);
    if (!rights) {
        // No rights row: no rights, whatever an earlier user of the
        // component left behind (the buttons keep their disabled state).
        GStrUserRights.clear();
        return;
    }
    GStrUserRights = *rights;
    cmdNew->setEnabled(HasRight(QStringLiteral("N")));
    // Duplicate makes a new voucher: it needs the right to create one.
    cmdDuplicate->setEnabled(HasRight(QStringLiteral("N")));
    CmdEdit->setEnabled(HasRight(QStringLiteral("E")));
    CmdDelete->setEnabled(HasRight(QStringLiteral("D")));
    cmdUpdate->setEnabled(HasRight(QStringLiteral("U")));
    cmdpreview->setEnabled(HasRight(QStringLiteral("P")));
}

void FrmMaster::EnableOrDisableButtons()
{
    // A lost connection was reported by the action that found it. The
    // buttons are set again on every activation and row change, and the
    // closing of that very report activates the window: reporting it here
    // again would chain box after box. The buttons keep their state; each
    // command still says why it cannot run.
    if (sql::connectionLost(adocon))
        return;
    Trap(kWindow, QStringLiteral("EnableOrDisableButtons"), [&] {
        const int r = Row();
        const QString id = TextMatrix(r, 0);
        if (r <= 0 || id.isEmpty()) {
            CmdEdit->setEnabled(false);
            CmdDelete->setEnabled(false);
            cmdUpdate->setEnabled(false);
            cmdpreview->setEnabled(false);
            cmdDuplicate->setEnabled(false);
            return;
        }
        // A voucher row can be copied again by a user who may create one:
        // after an empty search result Duplicate would otherwise stay off
        // for as long as the window is open.
        cmdDuplicate->setEnabled(HasRight(QStringLiteral("N")));
        const auto row = sql::firstRow(adocon, QStringLiteral(
            "SELECT Cancelled, Posted, JournalTransDate FROM JournalTransHeader "
            "WHERE CompanyID = ? AND JournalTransID = ?"),
            {GIntCompanyID, id.toLongLong()}, 3);
        const bool cancelled = row && sql::flag(row->at(0));
        const bool posted = row && sql::flag(row->at(1));
        const QDate date = row ? sql::date(row->at(2)) : QDate();
        if (cancelled) {
            CmdDelete->setEnabled(false);
            cmdUpdate->setEnabled(false);
            return;
        }
        CmdEdit->setEnabled(HasRight(QStringLiteral("E")));
        cmdpreview->setEnabled(HasRight(QStringLiteral("P")));
        // Delete needs the "D" right, posted or not.
        CmdDelete->setEnabled(HasRight(QStringLiteral("D")));
        // Withdrawing the posting changes the period the voucher is dated
        // in: a frozen voucher keeps it.
        cmdUpdate->setEnabled(posted && HasRight(QStringLiteral("U")) && !(date.isValid() && IsFrozen(date)));
        if (CmdDelete->isEnabled() && Cols() >= 3) {
            const QDate d = GridTextDate(TextMatrix(r, 2));
            if (d.isValid() && IsFrozen(d))
                CmdDelete->setEnabled(false);
        }
    });
}

QColor FrmMaster::selectedTextColor() const
{
    return GrdMaster->palette().color(QPalette::Active, QPalette::HighlightedText);
}

void FrmMaster::grdMaster_SelChange()
{
    QItemSelectionModel* sm = GrdMaster->selectionModel();
    QColor c;
    if (sm->selectedRows().size() > 1) {
        c = kCyan;
    } else {
        const QModelIndex cur = GrdMaster->currentIndex();
        const QColor cell = cur.isValid() ? m_grid->textColor(cur.row(), cur.column()) : QColor();
        if (cell.isValid() && cell != QColor(Qt::black) && cell != palette().color(QPalette::WindowText))
            c = cell;
        else
            c = QApplication::palette(GrdMaster).color(QPalette::Active, QPalette::HighlightedText);
    }
    QPalette p = GrdMaster->palette();
    p.setColor(QPalette::Active, QPalette::HighlightedText, c);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, c);
    GrdMaster->setPalette(p);
}

int FrmMaster::firstShownColumn() const
{
    for (int c = 0; c < Cols(); ++c)
        if (!GrdMaster->isColumnHidden(c))
            return c;
    return 0;
}

int FrmMaster::Rows() const { return m_grid->rowCount() + 1; }
int FrmMaster::Cols() const { return m_grid->columnCount(); }

int FrmMaster::Row() const
{
    const QModelIndex cur = GrdMaster->currentIndex();
    return cur.isValid() ? cur.row() + 1 : 0;
}

void FrmMaster::setRow(int row)
{
    if (row < 1 || row >= Rows() || Cols() == 0)
        return;
    // The whole row is selected; the current cell sits in the first shown
    // column, since the view neither shows nor scrolls to a hidden one.
    const QModelIndex idx = m_grid->index(row - 1, firstShownColumn());
    GrdMaster->selectionModel()->setCurrentIndex(
        idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    GrdMaster->scrollTo(idx, QAbstractItemView::PositionAtTop);
}

QString FrmMaster::TextMatrix(int row, int col) const
{
    if (row == 0)
        return m_grid->header(col);
    return m_grid->text(row - 1, col);
}

void FrmMaster::setTextMatrix(int row, int col, const QString& text)
{
    if (row == 0)
        m_grid->setHeader(col, text);
    else
        m_grid->setText(row - 1, col, text);
}

int FrmMaster::ColWidth(int col) const { return TwipsFromPixels(GrdMaster->columnWidth(col)); }

void FrmMaster::setColWidth(int col, int twips)
{
    if (twips <= 0) {
        GrdMaster->setColumnWidth(col, 0);
        GrdMaster->setColumnHidden(col, true);
        return;
    }
    GrdMaster->setColumnHidden(col, false);
    GrdMaster->setColumnWidth(col, Twips(twips));
}

void FrmMaster::Form_Activate()
{
    Trap(kWindow, QStringLiteral("Form_Activate"), [&] {
        EnableOrDisableButtons();
        if (cmdNew->isVisible() && cmdNew->isEnabled())
            cmdNew->setFocus();
    });
}

void FrmMaster::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded)
        Form_Activate();
}

bool FrmMaster::eventFilter(QObject* o, QEvent* e)
{
    if (o == GrdMaster && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            Trap(kWindow, QStringLiteral("GrdMaster_KeyPress"), [&] {
                if (CmdEdit->isEnabled())
                    CmdEdit_Click();
            });
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void FrmMaster::keyPressEvent(QKeyEvent* e)
{
    // Escape does not close the register: only the Close button and the
    // close box do.
    if (e->matches(QKeySequence::Cancel)) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void FrmMaster::CmdClose_Click()
{
    Trap(kWindow, QStringLiteral("CmdClose_Click"), [&] { accept(); });
}

} // namespace kv7jr208
