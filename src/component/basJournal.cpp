#include "component/basJournal.h"

#include "core/voucher/VoucherCommands.h"

#include "core/Sql.h"
#include "host/FaultDetails.h"
#include "host/clsCoreDb.h"
#include "register/FrmMaster.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSqlQuery>

namespace kv7jr208 {

void SetModuleRegister(FrmMaster* frm)
{
    GFrmMaster = frm;
    SetRegisterConnection(frm ? &frm->adocon : nullptr);
}

qint64 ReportedErrorNumber(qint64 number)
{
    const QString digits = QString::number(number);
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
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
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

bool HasRight(const QString& letter)
{
    if (letter.isEmpty())
        return false;
    return GStrUserRights.contains(letter, Qt::CaseSensitive);
}

QVariant FreezeDate()
{
    const QDate d = commands::freezeDate(RegisterConnection());
    return d.isValid() ? QVariant(d) : QVariant();
}

bool IsFrozen(const QDate& d)
{
    const QVariant f = FreezeDate();
    if (!f.isValid())
        return false;
    return f.toDate() >= d;
}

void LoadUserDepartments()
{
    clsCoreDb objDb;
    objDb.adocon = RegisterConnection();
    objDb.strTableName = QStringLiteral("Ausers");
    const qint64 group = sql::toInt(objDb.fnreturnfield(QStringLiteral("UserGroupID"),
                                                        QStringLiteral("userid = ?"), {GIntUserID}));
    QSqlQuery q = sql::run(RegisterConnection(), QStringLiteral(
        "SELECT DepartmentID, DepartmentName FROM adepartmentmaster WHERE DepartmentID IN "
        "(SELECT deptid FROM AuserGroupDeptDetails WHERE UserGroupID = ?) AND CompanyID = ? "
        "ORDER BY DepartmentID"), {group, GIntCompanyID});
    QStringList ids;
    while (q.next())
        ids << QString::number(sql::toInt(q.value(0)));
    q.finish();
    GStrUserDepartments = QStringLiteral(" IN (") + (ids.isEmpty() ? QStringLiteral("0") : ids.join(QLatin1Char(',')))
                          + QLatin1Char(')');
}

void UpdateEditedRow(const QString& conditionColumn, int voucherId)
{
    Trap(QStringLiteral("basJournal"), QStringLiteral("UpdateEditedRow"), [&] {
        if (!GFrmMaster)
            return;
        GFrmMaster->refreshVoucherRow(conditionColumn, voucherId);
    });
}

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

namespace {
double dpi()
{
    QScreen* s = QGuiApplication::primaryScreen();
    const double d = s ? s->logicalDotsPerInchX() : 96.0;
    return d > 0 ? d : 96.0;
}
} // namespace

int Twips(int twips) { return int(twips * dpi() / 1440.0 + 0.5); }
int TwipsFromPixels(int pixels) { return int(pixels * 1440.0 / dpi() + 0.5); }

} // namespace kv7jr208
