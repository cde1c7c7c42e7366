/*
 * Keeps the module's register pointer and the small routines every window shares: the rights test,
 * the freeze date, the department filter, the register-row refresh, the wait cursor and the twips
 * conversions. FreezeDate, IsFrozen and LoadUserDepartments query RegisterConnection(), which
 * SetModuleRegister sets together with the pointer. UpdateEditedRow goes through that pointer and
 * does nothing while no register is set.
 */
#include "component/basJournal.h"

#include "core/voucher/VoucherCommands.h"

#include "core/Sql.h"
#include "host/clsCoreDb.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSqlQuery>

namespace kv7jr208 {

namespace {
// File-local; null until SetModuleRegister is called and again after it is given nullptr.
ModuleRegister* gRegister = nullptr;
}

ModuleRegister* CurrentRegister()
{
    return gRegister;
}

void SetModuleRegister(ModuleRegister* reg)
{
    gRegister = reg;
    // Sets the connection with the pointer, so the routines never query a register that has let
    // go; nullptr clears both.
    SetRegisterConnection(reg ? &reg->connection() : nullptr);
}

bool HasRight(const QString& letter)
{
    // An empty letter is refused because QString::contains of an empty string is true, which would
    // grant every such test.
    if (letter.isEmpty())
        return false;
    return GStrUserRights.contains(letter, Qt::CaseSensitive);
}

QVariant FreezeDate()
{
    const QDate d = commands::freezeDate(RegisterConnection());
    // An invalid date comes back as a null QVariant, so callers only need isValid().
    return d.isValid() ? QVariant(d) : QVariant();
}

bool IsFrozen(const QDate& d)
{
    const QVariant f = FreezeDate();
    if (!f.isValid())
        return false;
    // The freeze day itself counts as frozen, as does any earlier day.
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
    // Departments 3 and 7 give " IN (3,7)"; a group with no departments gives " IN (0)", so the
    // fragment stays valid SQL.
    GStrUserDepartments = QStringLiteral(" IN (") + (ids.isEmpty() ? QStringLiteral("0") : ids.join(QLatin1Char(',')))
                          + QLatin1Char(')');
}

void UpdateEditedRow(const QString& conditionColumn, int voucherId)
{
    // The refresh runs inside Trap under this module's and routine's names.
    Trap(QStringLiteral("basJournal"), QStringLiteral("UpdateEditedRow"), [&] {
        if (!gRegister)
            return;
        gRegister->refreshVoucherRow(conditionColumn, voucherId);
    });
}

// The constructor sets the override cursor and the destructor restores it, so each WaitCursor must
// be destroyed for the cursor to come back.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

namespace {
double dpi()
{
    // Falls back to 96 dots per inch when there is no primary screen or it reports a value of zero
    // or less.
    QScreen* s = QGuiApplication::primaryScreen();
    const double d = s ? s->logicalDotsPerInchX() : 96.0;
    return d > 0 ? d : 96.0;
}
} // namespace

// Rounds to the nearest pixel: at 96 dpi, 1440 twips are 96 pixels and 15 twips are 1.
// TwipsFromPixels inverts it, so 96 pixels are 1440 twips.
int Twips(int twips) { return int(twips * dpi() / 1440.0 + 0.5); }
int TwipsFromPixels(int pixels) { return int(pixels * 1440.0 / dpi() + 0.5); }

} // namespace kv7jr208
