#include "dialogs/frmExchangerate.h"

#include "core/Currency.h"
#include "component/basJournal.h"
#include "core/Sql.h"
#include "host/clsFormTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace kv7jr208 {

namespace {
const QString kWindow = QStringLiteral("frmExchangerate");

// Grid columns.
constexpr int kColSerial = 0;
constexpr int kColName = 1;
constexpr int kColRate = 2;
constexpr int kColId = 3;
constexpr int kColCount = 4;

struct Column {
    const char* header;
    int twips;
    Qt::Alignment align;
};
const Column kColumns[kColCount] = {
    {"Sl. No", 625, Qt::AlignRight | Qt::AlignVCenter},
    {"Currency Name", 2500, Qt::AlignLeft | Qt::AlignVCenter},
    {"Ex. Rate", 1250, Qt::AlignRight | Qt::AlignVCenter},
    {"Currencyid", 0, Qt::AlignLeft | Qt::AlignVCenter},
};

// Digits of a rate the key filter lets through: integer and decimal places.
constexpr int kRateDigits = 15;
constexpr int kRateDecimals = 8;

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
} // namespace

frmExchangerate::frmExchangerate(QWidget* parent) : QDialog(parent)
{
    setObjectName(kWindow);
    buildWindow();
}

frmExchangerate::~frmExchangerate() = default;

void frmExchangerate::buildWindow()
{
    setWindowTitle(QStringLiteral("Exchange Rates"));

    mfgitem = Named(new QTableWidget(1, kColCount, this), "mfgitem");
    cmdOk = Named(new QPushButton(QStringLiteral("&Ok"), this), "cmdOk");
    cmdCancel = Named(new QPushButton(QStringLiteral("&Close"), this), "cmdCancel");
    // The rate editor floats over the grid, outside the layout.
    txter = Named(new QLineEdit(this), "txter");
    txter->hide();
    txter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Enter belongs to the rate editor; Esc closes through QDialog::reject.
    for (QPushButton* b : {cmdOk, cmdCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    mfgitem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mfgitem->setSelectionMode(QAbstractItemView::SingleSelection);
    mfgitem->setSelectionBehavior(QAbstractItemView::SelectItems);
    mfgitem->setWordWrap(false);
    mfgitem->verticalHeader()->hide();
    mfgitem->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows tall enough for the editor that covers a rate cell.
    mfgitem->verticalHeader()->setDefaultSectionSize(
        std::max(mfgitem->fontMetrics().height() + 8, txter->sizeHint().height()));
    mfgitem->horizontalHeader()->setHighlightSections(false);
    mfgitem->horizontalHeader()->setSectionsClickable(false);
    mfgitem->horizontalHeader()->setStretchLastSection(false);
    int gridWidth = 2 * mfgitem->frameWidth() + mfgitem->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < kColCount; ++c) {
        mfgitem->setColumnWidth(c, Twips(kColumns[c].twips));
        gridWidth += Twips(kColumns[c].twips);
    }
    mfgitem->setColumnHidden(kColId, true);
    mfgitem->setMinimumWidth(gridWidth);
    mfgitem->installEventFilter(this);
    txter->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(mfgitem, 1);
    top->addLayout(buttons);
    resize(gridWidth + 2 * top->contentsMargins().left(), Twips(3600));

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdok_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(mfgitem, &QTableWidget::currentCellChanged, this, [this] {
        Trap(kWindow, QStringLiteral("mfgitem_RowColChange"), [&] { mfgitem_RowColChange(); });
    });
    for (QScrollBar* bar : {mfgitem->verticalScrollBar(), mfgitem->horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            Trap(kWindow, QStringLiteral("mfgitem_Scroll"), [&] { mfgitem_Scroll(); });
        });
    }
    // Whatever ends up in the editor is the rate, pasted text included (keys
    // that change it are stored again on release).
    connect(txter, &QLineEdit::textEdited, this, [this](const QString& text) {
        Trap(kWindow, QStringLiteral("txter_Change"), [&] {
            if (txter->isVisible() && Col() == kColRate && Row() >= 1)
                setTextMatrix(Row(), kColRate, text);
        });
    });
}

int frmExchangerate::exec()
{
    if (!m_loaded)
        load();
    return QDialog::exec();
}

void frmExchangerate::load()
{
    m_loaded = true;
    Trap(kWindow, QStringLiteral("Form_Load"), [&] {
        WaitCursor wait;
        objDb.adocon = adoconaccounts;
        if (GObjFormTheme)
            GObjFormTheme->Applyformcolor(this);
        // The base currency is the company's own currency.
        objDb.strTableName = QStringLiteral("acompanymaster");
        intBaseCurrencyID = int(sql::toInt(
            objDb.fnreturnfield(QStringLiteral("CurrencyID"), QStringLiteral("CompanyID = ?"), {GIntCompanyID})));
        prepareGrid();
        fillGrid();
    });
}

void frmExchangerate::prepareGrid()
{
    mfgitem->clearContents();
    mfgitem->setRowCount(1);
    for (int c = 0; c < kColCount; ++c) {
        auto* h = new QTableWidgetItem(QString::fromLatin1(kColumns[c].header));
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        h->setTextAlignment(kColumns[c].align);
        mfgitem->setHorizontalHeaderItem(c, h);
    }
}

void frmExchangerate::fillGrid()
{
    RateList list;
    if (!isBlankRateList(GStrExchangeRates))
        list = parseRateList(GStrExchangeRates);

    // One placeholder per distinct currency id; the list's ids are whole
    // numbers (parseRateList refuses anything else).
    QVariantList binds{GIntCompanyID};
    QStringList marks;
    QList<int> seen;
    for (const QString& id : list.ids) {
        bool ok = false;
        const int n = id.toInt(&ok);
        if (!ok)
            throw JournalError(err::TypeMismatch, kWindow,
                               QStringLiteral("The currency id \"%1\" is not a whole number.").arg(id));
        if (seen.contains(n))
            continue;
        seen.append(n);
        binds.append(n);
        marks.append(QStringLiteral("?"));
    }
    if (marks.isEmpty())
        throw JournalError(err::BadInput, kWindow, QStringLiteral("The exchange-rate list holds no currency."));

    // Currency id order: the order the currency master keeps them in.
    QSqlQuery q = sql::run(adoconaccounts,
                           QStringLiteral("SELECT currencyname, currencyid FROM acurrencymaster "
                                          "WHERE companyid = ? AND currencyid IN (")
                               + marks.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY currencyid"),
                           binds);
    QList<QPair<QString, int>> currencies;
    while (q.next())
        currencies.append({sql::text(q.value(0)), int(sql::toInt(q.value(1)))});
    q.finish();

    int n = 1;
    for (const auto& [name, id] : currencies) {
        if (id == intBaseCurrencyID)
            continue;
        mfgitem->insertRow(n - 1);
        setTextMatrix(n, kColSerial, QString::number(n));
        setTextMatrix(n, kColName, name);
        setTextMatrix(n, kColRate, rateText(lookupRate(list.ids, list.rates, id)));
        setTextMatrix(n, kColId, QString::number(id));
        ++n;
    }
    // The insertions pushed the prepared empty row to the end.
    if (Rows() >= 3)
        mfgitem->removeRow(mfgitem->rowCount() - 1);

    // Start on the first row's serial, away from the rate editor.
    blnSkipCellChange = true;
    setCell(1, kColSerial);
    blnSkipCellChange = false;
}

double frmExchangerate::lookupRate(const QStringList& ids, const QStringList& rates, int currencyId)
{
    const qsizetype n = std::min(ids.size(), rates.size());
    for (qsizetype i = 0; i < n; ++i) {
        bool ok = false;
        if (ids[i].toInt(&ok) == currencyId && ok) {
            const double v = rates[i].toDouble(&ok);
            if (!ok || !std::isfinite(v))
                throw JournalError(err::TypeMismatch, kWindow,
                                   QStringLiteral("The rate \"%1\" is not a number.").arg(rates[i]));
            return v;
        }
    }
    return 0.0;
}

double frmExchangerate::rateValue(const QString& text)
{
    // No sign: a "-" inside the list text would split it in the wrong place.
    static const QRegularExpression plain(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!plain.match(t).hasMatch())
        return 0.0;
    const double v = t.toDouble();
    return std::isfinite(v) ? v : 0.0;
}

QString frmExchangerate::rateText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// ---------------------------------------------------------------- grid

int frmExchangerate::Rows() const { return mfgitem->rowCount() + 1; }

int frmExchangerate::Row() const
{
    const int r = mfgitem->currentRow();
    return r < 0 ? 0 : r + 1;
}

int frmExchangerate::Col() const { return mfgitem->currentColumn(); }

void frmExchangerate::setCell(int row, int col)
{
    if (row < 1 || row >= Rows() || col < 0 || col >= kColCount)
        return;
    mfgitem->setCurrentCell(row - 1, col);
}

QString frmExchangerate::TextMatrix(int row, int col) const
{
    if (row == 0) {
        const QTableWidgetItem* h = mfgitem->horizontalHeaderItem(col);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem* it = mfgitem->item(row - 1, col);
    return it ? it->text() : QString();
}

void frmExchangerate::setTextMatrix(int row, int col, const QString& text)
{
    if (row < 1 || row >= Rows() || col < 0 || col >= kColCount)
        return;
    QTableWidgetItem* it = mfgitem->item(row - 1, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(kColumns[col].align);
        mfgitem->setItem(row - 1, col, it);
    }
    it->setText(text);
}

// ---------------------------------------------------------------- rate editor

void frmExchangerate::showRateEditor(bool loadCell)
{
    const QRect cell = mfgitem->visualRect(mfgitem->model()->index(Row() - 1, kColRate));
    const QPoint at = mfgitem->viewport()->mapTo(this, cell.topLeft());
    txter->setGeometry(at.x(), at.y(), cell.width() + Twips(10), cell.height() + Twips(10));
    if (loadCell)
        loadCellIntoEditor();
    txter->raise();
    txter->show();
    txter->setFocus();
}

void frmExchangerate::loadCellIntoEditor()
{
    txter->clear();
    const QString cell = TextMatrix(Row(), kColRate).trimmed();
    if (!cell.isEmpty())
        txter->setText(rateText(rateValue(cell)));
    // Typing replaces the rate shown.
    txter->selectAll();
}

// A rate can be typed only on a row that holds a currency: the empty row
// left when the list names no other currency has nothing to rate.
static bool holdsCurrency(const frmExchangerate* w, int row)
{
    return row >= 1 && !w->TextMatrix(row, kColId).trimmed().isEmpty();
}

void frmExchangerate::mfgitem_GotFocus()
{
    if (Col() == kColRate && holdsCurrency(this, Row()))
        showRateEditor(false);
}

void frmExchangerate::mfgitem_RowColChange()
{
    if (blnSkipCellChange) {
        blnSkipCellChange = false;
        return;
    }
    if (Col() == kColRate && holdsCurrency(this, Row())) {
        showRateEditor(true);
    } else {
        // Keep the keyboard in the grid when the editor goes away.
        if (txter->hasFocus())
            mfgitem->setFocus();
        txter->hide();
    }
    blnSkipCellChange = false;
}

void frmExchangerate::mfgitem_Scroll()
{
    if (Row() < 1 || Col() == kColSerial)
        return;
    // Leaving the rate column hides the editor, which would float over the
    // wrong cell once the grid has scrolled. The move must not scroll back.
    const bool autoScroll = mfgitem->hasAutoScroll();
    mfgitem->setAutoScroll(false);
    setCell(Row(), kColSerial);
    mfgitem->setAutoScroll(autoScroll);
}

bool frmExchangerate::txter_KeyPress(int& keyAscii)
{
    objGen.TextValidateNum(txter, keyAscii, kRateDigits, kRateDecimals);
    return keyAscii != 0;
}

void frmExchangerate::txter_KeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    if (isEnter(key)) {
        if (modifiers & Qt::ShiftModifier)
            setCell(Row(), kColName);
        else if (!blnMsgShown)
            setCell(Row(), kColId);
    }
    if (Col() == kColRate && Row() >= 1)
        setTextMatrix(Row(), kColRate, txter->text());
    blnMsgShown = false;
}

void frmExchangerate::keyPressEvent(QKeyEvent* e)
{
    // Enter presses the button that has the focus; there is no default
    // button (Enter in the rate editor moves the cell).
    if (isEnter(e->key()) && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled()) {
            e->accept();
            b->click();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

// Tab and Shift+Tab walk grid, Ok, Close and round again, the rate editor
// standing for the grid. Qt's own order would take the editor (made last)
// as a control after Close, and Tab out of it would wrap to the grid, whose
// focus on a rate cell gives the editor the focus straight back.
bool frmExchangerate::focusNextPrevChild(bool next)
{
    const QList<QWidget*> chain{mfgitem, cmdOk, cmdCancel};
    QWidget* current = focusWidget();
    if (current == txter)
        current = mfgitem;
    const int at = int(chain.indexOf(current));
    if (at < 0)
        return QDialog::focusNextPrevChild(next);
    const int n = int(chain.size());
    for (int step = 1; step < n; ++step) {
        QWidget* w = chain[(at + (next ? step : n - step)) % n];
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

bool frmExchangerate::eventFilter(QObject* o, QEvent* e)
{
    if (o == mfgitem && e->type() == QEvent::FocusIn) {
        Trap(kWindow, QStringLiteral("mfgitem_GotFocus"), [&] { mfgitem_GotFocus(); });
        return false;
    }
    if (o != txter)
        return QDialog::eventFilter(o, e);
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString typed = k->text();
        // Ctrl combinations (copy, paste, select all) are editing commands,
        // not typed characters: they pass like the other control keys.
        const bool command = (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
                             && !(k->modifiers() & Qt::AltModifier);
        bool discard = false;
        if (!typed.isEmpty() && !command) {
            int keyAscii = typed.at(0).unicode();
            Trap(kWindow, QStringLiteral("txter_KeyPress"), [&] { discard = !txter_KeyPress(keyAscii); });
        }
        // Enter is handled on release; it must not reach the dialog.
        return discard || isEnter(k->key());
    }
    if (e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (!k->isAutoRepeat())
            Trap(kWindow, QStringLiteral("txter_KeyUp"), [&] { txter_KeyUp(k->key(), k->modifiers()); });
        return false;
    }
    return QDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------- buttons

int frmExchangerate::firstMissingRate() const
{
    for (int r = 1; r < Rows(); ++r) {
        if (rateValue(TextMatrix(r, kColRate)) == 0.0)
            return r;
    }
    return 0;
}

void frmExchangerate::cmdok_Click()
{
    Trap(kWindow, QStringLiteral("cmdok_Click"), [&] {
        if (const int row = firstMissingRate()) {
            blnMsgShown = true;
            MsgBox(QStringLiteral("Enter Exchange Rate"), QMessageBox::Ok, QMessageBox::Information);
            setCell(row, kColRate);
            mfgitem->setFocus();
            return;
        }
        // The base currency leads the list with rate 1.
        QString ids = QString::number(intBaseCurrencyID) + QLatin1Char(':');
        QString rates = QStringLiteral("1:");
        for (int r = 1; r < Rows(); ++r) {
            ids += TextMatrix(r, kColId).trimmed() + QLatin1Char(':');
            rates += TextMatrix(r, kColRate).trimmed() + QLatin1Char(':');
        }
        GStrExchangeRates = ids + QLatin1Char('-') + rates;
        GStrSavedExchangeRates = GStrExchangeRates;
        accept();
    });
}

void frmExchangerate::cmdCancel_Click()
{
    Trap(kWindow, QStringLiteral("cmdCancel_Click"), [&] { reject(); });
}

} // namespace kv7jr208
