// User auditing: who opened the journal screen and what they did to which
// voucher; and a snapshot of a window's inputs to tell whether it changed.
#pragma once

#include "core/AuditRecord.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

class QWidget;

namespace kv7jr208 {

class clsAuditTrail {
public:
    // Records the opening of the screen and keeps the login values for the
    // later records. The connection is kept as it is.
    void OpenObject(QSqlDatabase& db, int& companyId, int& userId, int& departmentId,
                    int interfaceId, const QDateTime& when);

    // Time stamped on the next records; set before a command that may change data.
    QDateTime LoggedTime;

    // Snapshot of the window's input controls (text boxes, combos, check and
    // option boxes, date pickers).
    void SaveInToTag(QWidget* window);
    // True when an input control's value differs from the last snapshot.
    bool DataChanged(QWidget* window) const;

    // Writes one audit record (audit::write) on the trail's connection:
    // voucher id and number, action "N", "E", "D", "C" ... Throws
    // JournalError when the record cannot be written, so that a save that
    // cannot be audited is rolled back with it.
    void SaveUserAuditingInfo(int voucherId, const QString& voucherNo, bool flag,
                              const QString& action, QWidget* window = nullptr);

    // The values a snapshot holds for a window.
    static QHash<QString, QString> snapshot(QWidget* window);

    // The login values the records carry (for a write made by the core).
    audit::Who who() const;
    int companyId() const { return m_company; }
    int userId() const { return m_user; }

private:
    // The connection is looked up by name at each write, so the trail never
    // keeps a closed connection alive.
    QSqlDatabase db() const;
    QString m_connection;
    int m_company = 0, m_user = 0, m_department = 0, m_interface = 0;
};

} // namespace kv7jr208
