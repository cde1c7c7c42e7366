/*
 * Implements the error reporting and the message box that every window uses: ErrorReporter
 * shortens the error number, looks up the user's name on the register connection and hands the
 * report to FaultDetails, which stores and shows it.
 */
#include "host/ErrorTrap.h"

#include "core/Sql.h"
#include "host/FaultDetails.h"
#include "host/clsCoreDb.h"

#include <QApplication>

namespace kv7jr208 {

qint64 ReportedErrorNumber(qint64 number)
{
    const QString digits = QString::number(number);
    // Texts of five characters or fewer pass unchanged, so -9999 stays; 1234567 keeps its last
    // five characters, 34567, and -2147217900 becomes 17900.
    if (digits.size() <= 5)
        return number;
    return digits.right(5).toLongLong();
}

void ErrorReporter(const QString& window, int userId, const QString& procedure, qint64& number,
                   const QString& source, const QString& description, const QString& newEditFlag,
                   bool show)
{
    Q_UNUSED(show);
    number = ReportedErrorNumber(number);
    FaultDetails fault;
    QString userName;
    try {
        QSqlDatabase& db = RegisterConnection();
        // With no valid, open register connection the fault log's connection stays unset, so the
        // report is only warned about and shown.
        if (db.isValid() && db.isOpen()) {
            fault.adocon = db;
            clsCoreDb objDb;
            objDb.adocon = db;
            objDb.strTableName = QStringLiteral("ausers");
            userName = sql::text(objDb.fnreturnfield(QStringLiteral("username"),
                                                     QStringLiteral("userid = ?"), {userId}));
        }
    } catch (...) {
        // The user name is a courtesy; the report goes on without it.
    }
    fault.ErrorTrack(window, userName, procedure, number, source, description, newEditFlag, true);
}

QMessageBox::StandardButton MsgBox(const QString& text, QMessageBox::StandardButtons buttons,
                                   QMessageBox::Icon icon, QMessageBox::StandardButton defaultButton,
                                   const QString& title)
{
    // The box's parent is the active modal dialog, else the active window, else none.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    // Only a null title falls back to the caption; an empty but non-null title is shown empty.
    QMessageBox box(icon, title.isNull() ? GStrMsgboxCaption : title, text, buttons, parent);
    box.setObjectName(QStringLiteral("msgbox"));
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // A box with one button, or with Cancel, closes with Esc as that button.
    if (buttons.testFlag(QMessageBox::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons == QMessageBox::Ok)
        box.setEscapeButton(QMessageBox::Ok);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace kv7jr208
