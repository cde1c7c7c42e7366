// The register's Browse frame: the search among the loaded rows, the
// search of the whole financial year in the database ("Search All"), and the
// re-sort of the grid by a chosen column in a chosen direction.
#include "register/FrmMaster.h"

#include "component/basJournal.h"
#include "core/Sql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <functional>

namespace kv7jr208 {

namespace {
const QString kWindow = QStringLiteral("FrmMaster");

// Hands the key presses and releases of one control to a handler; the
// control then handles the key as usual.
class KeyHook : public QObject {
public:
    using Handler = std::function<void(QKeyEvent*)>;
    KeyHook(QObject* parent, Handler press, Handler release)
        : QObject(parent), m_press(std::move(press)), m_release(std::move(release))
    {
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && m_press)
            m_press(static_cast<QKeyEvent*>(e));
        // One key-up per key, as a held key repeats only its presses.
        if (e->type() == QEvent::KeyRelease && m_release && !static_cast<QKeyEvent*>(e)->isAutoRepeat())
            m_release(static_cast<QKeyEvent*>(e));
        return QObject::eventFilter(o, e);
    }

private:
    Handler m_press, m_release;
};

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A UTF-16 unit with its letter case folded, as the case-blind comparison
// folds it (ASCII directly).
inline char16_t folded(char16_t ch)
{
    if (ch < 128)
        return ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch;
    return char16_t(QChar::toCaseFolded(ch));
}

// The cell's text without the blanks around it; most cells have none, and
// are taken as they are.
inline QStringView trimmedCell(QStringView cell)
{
    if (cell.isEmpty() || (!cell.front().isSpace() && !cell.back().isSpace()))
        return cell;
    return cell.trimmed();
}

// True when v begins with t, letter case ignored as QStringView::startsWith
// ignores it. ASCII units are compared here; at the first other unit that
// differs the whole comparison is left to Qt (a letter outside ASCII may
// fold to one inside it).
inline bool startsWithCaseBlind(QStringView v, QStringView t)
{
    if (v.size() < t.size())
        return false;
    for (qsizetype k = 0; k < t.size(); ++k) {
        const char16_t a = v[k].unicode(), b = t[k].unicode();
        if (a == b)
            continue;
        if (a < 128 && b < 128) {
            if (folded(a) != folded(b))
                return false;
            continue;
        }
        return v.startsWith(t, Qt::CaseInsensitive);
    }
    return true;
}

// The data row index (from 0) of the first row whose text in column c begins
// with t, in the rows' present order; -1 when none does. In numeric mode the
// leading number of a cell's first t.size() characters is compared with the
// leading number of t; in text mode the texts, letter case ignored. The
// cells are read in place; a cell shorter than t, or whose first letter
// differs from t's whatever the case, is passed over without the full
// comparison.
int firstRowStartingWith(const GridModel& grid, int c, const QString& t, bool numeric)
{
    if (numeric) {
        const double b = GridModel::leadingNumber(t);
        return grid.firstRowWhere(c, [&](QStringView cell) {
            return GridModel::leadingNumber(trimmedCell(cell).left(t.size())) == b;
        });
    }
    const char16_t first = t.front().unicode();
    const bool quick = !QChar::isSurrogate(first);
    const char16_t firstFolded = folded(first);
    return grid.firstRowWhere(c, [&](QStringView cell) {
        if (cell.size() < t.size())
            return false;
        const QStringView v = trimmedCell(cell);
        if (v.size() < t.size())
            return false;
        if (quick && !QChar::isSurrogate(v.front().unicode()) && folded(v.front().unicode()) != firstFolded)
            return false;
        return startsWithCaseBlind(v, t);
    });
}
} // namespace

void FrmMaster::connectSearch()
{
    // The rows come in ascending order; that is the direction offered first.
    optAscend->setChecked(true);
    // matchcomboitem completes what is typed in the column boxes; a second
    // completion of Qt's own would leave nothing selected to type over.
    cboColNames->setCompleter(nullptr);
    cboSearch->setCompleter(nullptr);

    txtsearch->installEventFilter(new KeyHook(this, nullptr, [this](QKeyEvent* k) {
        Trap(kWindow, QStringLiteral("txtsearch_KeyUp"), [&] { txtsearch_KeyUp(k->key()); });
    }));
    cboSearch->installEventFilter(new KeyHook(
        this,
        [this](QKeyEvent* k) {
            // Character keys only (those that type something), not Tab.
            if (!k->text().isEmpty() && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab)
                Trap(kWindow, QStringLiteral("cboSearch_KeyPress"), [&] { cboSearch_KeyPress(k->key()); });
        },
        [this](QKeyEvent* k) {
            Trap(kWindow, QStringLiteral("cboSearch_KeyUp"), [&] { cboSearch_KeyUp(k->key()); });
        }));
    cboColNames->installEventFilter(new KeyHook(this, nullptr, [this](QKeyEvent* k) {
        Trap(kWindow, QStringLiteral("cboColNames_KeyUp"), [&] { cboColNames_KeyUp(k->key()); });
    }));
    // The search among the rows sorts by its column on the first key: the
    // sort's order is worked out while the user goes on to type. Not for
    // the column boxes' filling during a load, nor for Search All, which
    // does not sort.
    connect(cboSearch, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && !blnGridLoading && !chkSearchAll->isChecked())
            m_grid->prepareTextOrder(cboSearch->itemData(index).toInt());
    });
    connect(cboColNames, &QComboBox::activated, this, [this] { cboColNames_Click(); });
    connect(optAscend, &QRadioButton::clicked, this, [this] { optAscend_Click(); });
    connect(optDescend, &QRadioButton::clicked, this, [this] { optDescend_Click(); });
}

void FrmMaster::txtsearch_KeyUp(int key)
{
    if (key == Qt::Key_Up)
        GrdMaster->setFocus();
    if (!chkSearchAll->isChecked() && cboSearch->currentIndex() >= 0 && !txtsearch->text().trimmed().isEmpty()) {
        SearchTheWordInGrid();
    } else if (chkSearchAll->isChecked() && isEnter(key) && cboSearch->currentIndex() >= 0) {
        // The reload fills the combo boxes again: the chosen column stays.
        const int index = cboSearch->currentIndex();
        SearchTheWordFromTable();
        if (index < cboSearch->count())
            cboSearch->setCurrentIndex(index);
    }
}

void FrmMaster::SearchTheWordInGrid()
{
    const int index = cboSearch->currentIndex();
    if (index < 0)
        return;
    const int c = cboSearch->itemData(index).toInt();
    if (c < 0 || c >= Cols())
        return;
    m_grid->sortRows(c, GridModel::SortKind::TextAscending);
    const int rows = m_grid->rowCount();
    // The text as typed, without the blanks around it: a blank typed last
    // does not make every row fail to match.
    const QString t = txtsearch->text().trimmed();
    if (rows == 0 || t.isEmpty())
        return;
    // The middle row decides, once, whether the column is compared as
    // numbers or as texts.
    const bool numeric = GridModel::isNumeric(m_grid->text((rows + 1) / 2 - 1, c));
    // The rows are in case-sensitive text order while the comparison ignores
    // letter case, so the rows are read in order rather than halved: the
    // first match in the grid's order is found whatever the letter case.
    const int found = firstRowStartingWith(*m_grid, c, t, numeric);
    if (found >= 0)
        setRow(found + 1);
}

void FrmMaster::SearchTheWordFromTable()
{
    Trap(kWindow, QStringLiteral("SearchTheWordFromTable"), [&] {
        // The column is recognised by its exact header; its SQL is fixed in
        // registerSearchQuery and the typed text is only ever a bound value.
        const auto q = registerSearchQuery(GIntCompanyID, GIntFinancialID, GIntDepartmentID,
                                           registerWindowStart(ProcessDate(), GIntNoOfPreviousDays),
                                           searchColumnOfHeader(cboSearch->currentText()), txtsearch->text(),
                                           sql::isPostgres(adocon), schema::textSearch(adocon));
        if (!q)
            return;  // a yes/no column searched with neither Y nor N: nothing changes
        // The query lists the vouchers oldest id first, the grid's usual
        // order, and GridPopulate selects the newest.
        GridPopulate(q->sql, q->binds, QStringLiteral("JournalTransHeader"));
        EnableOrDisableButtons();
        grdMaster_SelChange();
    });
}

void FrmMaster::cboColNames_Click()
{
    Trap(kWindow, QStringLiteral("cboColNames_Click"), [&] {
        WaitCursor wait;
        const int index = cboColNames->currentIndex();
        if (index < 0)
            return;
        const QString text = cboColNames->itemText(index);
        // Numbers and dates follow the voucher id: sort by that.
        const int col = text.contains(QLatin1String("JournalNo"), Qt::CaseInsensitive)
                                || text.contains(QLatin1String("date"), Qt::CaseInsensitive)
                            ? 0
                            : cboColNames->itemData(index).toInt();
        if (col < 0 || col >= Cols())
            return;
        const bool numeric = GridModel::isNumeric(TextMatrix(Row(), col));
        if (optAscend->isChecked())
            m_grid->sortRows(col, numeric ? GridModel::SortKind::NumericAscending
                                          : GridModel::SortKind::TextAscending);
        else if (optDescend->isChecked())
            m_grid->sortRows(col, numeric ? GridModel::SortKind::NumericDescending
                                          : GridModel::SortKind::TextDescending);
        else
            return;
        // The selected voucher stays selected; keep it in sight.
        GrdMaster->scrollTo(GrdMaster->currentIndex());
    });
}

void FrmMaster::cboColNames_KeyUp(int key)
{
    const int before = cboColNames->currentIndex();
    clsCoreGen::matchcomboitem(cboColNames, key);
    // Choosing a column by typing its name sorts as a click on it does.
    if (cboColNames->currentIndex() != before && cboColNames->currentIndex() >= 0)
        cboColNames_Click();
}

void FrmMaster::cboSearch_KeyPress(int key)
{
    Q_UNUSED(key);
    // Once the key has been handled, the column typed is chosen and the
    // focus moves on to the control after the search column, its text.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!cboSearch->hasFocus())
                return;
            int tab = Qt::Key_Tab;
            clsCoreGen::matchcomboitem(cboSearch, tab);
            txtsearch->setFocus(Qt::TabFocusReason);
        },
        Qt::QueuedConnection);
}

void FrmMaster::cboSearch_KeyUp(int key)
{
    clsCoreGen::matchcomboitem(cboSearch, key);
}

void FrmMaster::optAscend_Click()
{
    Trap(kWindow, QStringLiteral("optAscend_Click"), [&] { cboColNames->setCurrentIndex(-1); });
}

void FrmMaster::optDescend_Click()
{
    Trap(kWindow, QStringLiteral("optDescend_Click"), [&] { cboColNames->setCurrentIndex(-1); });
}

} // namespace kv7jr208
