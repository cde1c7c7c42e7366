/*
 * Keeps the login values and connection name given to OpenObject, which also records the opening
 * with action "O", and uses them for each later audit record written through audit::write.
 * Separately, snapshot reads each named input control of a window into text, SaveInToTag stores
 * that snapshot as a dynamic property of the window, and DataChanged compares a fresh snapshot
 * with it.
 */
#include "host/clsAuditTrail.h"

#include "core/Sql.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace kv7jr208 {

namespace {
const char* const kTagProperty = "_auditSnapshot";
}

QSqlDatabase clsAuditTrail::db() const
{
    // Passing false never opens the connection; a name with no registered connection gives an
    // invalid database.
    return QSqlDatabase::database(m_connection, false);
}

void clsAuditTrail::OpenObject(QSqlDatabase& db, int& companyId, int& userId, int& departmentId,
                               int interfaceId, const QDateTime& when)
{
    // Only the name is kept; db() looks it up again at each write.
    m_connection = db.connectionName();
    m_company = companyId;
    m_user = userId;
    m_department = departmentId;
    m_interface = interfaceId;
    LoggedTime = when;
    sql::exec(db, QStringLiteral(
        "INSERT INTO auseraudit (audittime, companyid, userid, departmentid, interfaceid, action) "
        "VALUES (?,?,?,?,?,?)"),
        {when, companyId, userId, departmentId, interfaceId, QStringLiteral("O")});
}

QHash<QString, QString> clsAuditTrail::snapshot(QWidget* window)
{
    QHash<QString, QString> values;
    if (!window)
        return values;
    // findChildren searches the whole tree; when two controls share a name, the later one in the
    // list overwrites the earlier.
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* w : children) {
        const QString name = w->objectName();
        if (name.isEmpty())
            continue;
        if (auto* le = qobject_cast<QLineEdit*>(w)) {
            if (qobject_cast<QComboBox*>(le->parentWidget()) || qobject_cast<QDateTimeEdit*>(le->parentWidget()))
                continue;  // part of a combo or date box, recorded with it
            values.insert(name, le->text());
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            // A combo is stored as index and text, e.g. "2|Sales"; a date picker as ISO text; a
            // checkable button as "0" or "1"; other buttons are not recorded.
            values.insert(name, QString::number(cb->currentIndex()) + QLatin1Char('|') + cb->currentText());
        } else if (auto* dt = qobject_cast<QDateTimeEdit*>(w)) {
            values.insert(name, dt->dateTime().toString(Qt::ISODate));
        } else if (auto* te = qobject_cast<QTextEdit*>(w)) {
            values.insert(name, te->toPlainText());
        } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
            values.insert(name, pe->toPlainText());
        } else if (auto* ab = qobject_cast<QAbstractButton*>(w)) {
            if (ab->isCheckable())
                values.insert(name, QString::number(int(ab->isChecked())));
        }
    }
    return values;
}

audit::Who clsAuditTrail::who() const
{
    return {m_company, m_user, m_department, m_interface};
}

void clsAuditTrail::SaveInToTag(QWidget* window)
{
    if (!window)
        return;
    const auto values = snapshot(window);
    QVariantHash h;
    for (auto it = values.begin(); it != values.end(); ++it)
        h.insert(it.key(), it.value());
    window->setProperty(kTagProperty, h);
}

bool clsAuditTrail::DataChanged(QWidget* window) const
{
    if (!window)
        return false;
    // Without an earlier SaveInToTag the saved hash is empty, so any window with at least one
    // recorded control counts as changed.
    const QVariantHash saved = window->property(kTagProperty).toHash();
    const auto now = snapshot(window);
    // A control that appeared or vanished changes the count and counts as a change.
    if (saved.size() != now.size())
        return true;
    for (auto it = now.begin(); it != now.end(); ++it) {
        auto s = saved.find(it.key());
        if (s == saved.end() || s.value().toString() != it.value())
            return true;
    }
    return false;
}

void clsAuditTrail::SaveUserAuditingInfo(int voucherId, const QString& voucherNo, bool flag,
                                         const QString& action, QWidget* window)
{
    Q_UNUSED(flag);
    Q_UNUSED(window);
    audit::write(db(), who(), voucherId, voucherNo, action);
}

} // namespace kv7jr208
