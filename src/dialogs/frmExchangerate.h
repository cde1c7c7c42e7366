// The exchange-rate dialog: shows the currencies of the open voucher's
// working rate list (all but the company's own currency) and lets the user
// type their rates. OK writes the grid back into GStrExchangeRates and
// GStrSavedExchangeRates; Close leaves both as they were.
#pragma once

#include "host/clsCoreDb.h"
#include "host/clsCoreGen.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv7jr208 {

class frmExchangerate : public QDialog {
    Q_OBJECT
public:
    explicit frmExchangerate(QWidget* parent = nullptr);
    ~frmExchangerate() override;

    // Runs the load on first use, then shows the window modally.
    int exec() override;
    // The load (Form_Load); exec() runs it once. Public so that a test can
    // look at the filled grid without showing the window.
    void load();

    // The connection, set by the opener before showing.
    QSqlDatabase adoconaccounts;
    clsCoreGen objGen;
    clsCoreDb objDb;

    // The company's own currency: first in the list, rate 1, not shown.
    int intBaseCurrencyID = 0;
    // Set while the window moves the grid's current cell itself: the next
    // cell change is ignored once.
    bool blnSkipCellChange = false;
    // Set when "Enter Exchange Rate" has just been shown, so that the Enter
    // that dismissed the box does not move the cell.
    bool blnMsgShown = false;

    // Grid addressing with the header as row 0: data rows are 1..Rows()-1.
    int Rows() const;
    int Row() const;   // current row, 0 when none
    int Col() const;   // current column, -1 when none
    void setCell(int row, int col);
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);

    // The buttons' clicks.
    void cmdok_Click();
    void cmdCancel_Click();

    // A rate cell's value: a plain decimal number (digits with at most one
    // point, no sign, no exponent). Anything else, the empty text included,
    // is 0 and so no rate.
    static double rateValue(const QString& text);
    // A rate written back as text: fixed notation, no trailing zeros.
    static QString rateText(double value);

    QTableWidget* mfgitem;
    QLineEdit* txter;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildWindow();
    void prepareGrid();
    void fillGrid();
    void showRateEditor(bool loadCell);
    void loadCellIntoEditor();
    // First row (1-based) whose rate counts as 0, or 0 when every rate is set.
    int firstMissingRate() const;
    // The rate of currencyId in the parsed list (first match), 0 when absent.
    static double lookupRate(const QStringList& ids, const QStringList& rates, int currencyId);

    void mfgitem_GotFocus();
    void mfgitem_RowColChange();
    void mfgitem_Scroll();
    bool txter_KeyPress(int& keyAscii);
    void txter_KeyUp(int key, Qt::KeyboardModifiers shift);

    bool m_loaded = false;
};

} // namespace kv7jr208
