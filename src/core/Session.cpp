/*
 * Keeps the register's connection pointer and turns the processing date-time into a date.
 */
#include "core/Session.h"

namespace kv7jr208 {

namespace {
QSqlDatabase* gConnection = nullptr;
}

QSqlDatabase& RegisterConnection()
{
    // An invalid connection, returned while none is set.
    static QSqlDatabase none;
    return gConnection ? *gConnection : none;
}

void SetRegisterConnection(QSqlDatabase* db)
{
    gConnection = db;
}

QDate ProcessDate()
{
    if (!GDtProcessDate.isValid())
        return QDate(1899, 12, 30);
    return GDtProcessDate.date();
}

} // namespace kv7jr208
