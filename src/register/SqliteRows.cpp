#include "register/SqliteRows.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QTime>

#ifdef JOURNAL_SQLITE_C_API
#include <sqlite3.h>
#endif

namespace kv7jr208 {

#ifdef JOURNAL_SQLITE_C_API

namespace {
sqlite3_stmt* stmt(void* p) { return static_cast<sqlite3_stmt*>(p); }

// Binds a text in UTF-8, the database's own encoding. The driver binds
// UTF-16, which gives the same value, but a UTF-16 value compared with a
// column's text is converted to UTF-8 again on every comparison: the
// register's date window compares it with every voucher of the year the
// index passes over.
bool bindText(sqlite3_stmt* st, int i, const QString& s)
{
    if (s.contains(QChar(0)))
        return false;  // refused with the SQL helper's message
    const QByteArray utf8 = s.toUtf8();
    return sqlite3_bind_text(st, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}
} // namespace

bool SqliteRows::builtIn() { return true; }

SqliteRows::~SqliteRows()
{
    if (m_stmt)
        sqlite3_finalize(stmt(m_stmt));
}

bool SqliteRows::open(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    if (!db.isOpen() || !db.driver() || db.driverName() != QLatin1String("QSQLITE"))
        return false;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.data());
    if (!handle)
        return false;
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        return false;
    }
    m_stmt = st;
    if (sqlite3_bind_parameter_count(st) != binds.size())
        return false;
    // The values bound as the Qt SQLite driver binds them: numbers as
    // numbers, dates and times as ISO text, texts as text.
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& v = binds[i];
        const int at = i + 1;
        bool ok = false;
        if (v.isNull()) {
            ok = sqlite3_bind_null(st, at) == SQLITE_OK;
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
                ok = sqlite3_bind_int64(st, at, v.toLongLong()) == SQLITE_OK;
                break;
            case QMetaType::Double:
                ok = sqlite3_bind_double(st, at, v.toDouble()) == SQLITE_OK;
                break;
            case QMetaType::QDate:
            case QMetaType::QString:
                ok = bindText(st, at, v.toString());
                break;
            case QMetaType::QDateTime:
                ok = bindText(st, at, v.toDateTime().toString(Qt::ISODateWithMs));
                break;
            default:
                ok = false;  // left to the driver
            }
        }
        if (!ok)
            return false;
    }
    return true;
}

int SqliteRows::columns() const { return m_stmt ? sqlite3_column_count(stmt(m_stmt)) : 0; }

QString SqliteRows::columnName(int column) const
{
    return m_stmt ? QString::fromUtf8(sqlite3_column_name(stmt(m_stmt), column)) : QString();
}

int SqliteRows::next()
{
    if (!m_stmt)
        return -1;
    const int rc = sqlite3_step(stmt(m_stmt));
    if (rc == SQLITE_ROW)
        return 1;
    return rc == SQLITE_DONE ? 0 : -1;
}

SqliteRows::Cell SqliteRows::cell(int column, qint64& integer, const char*& data, int& size) const
{
    sqlite3_stmt* st = stmt(m_stmt);
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL:
        return Cell::Null;
    case SQLITE_INTEGER:
        integer = sqlite3_column_int64(st, column);
        return Cell::Integer;
    case SQLITE_TEXT:
        data = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        size = sqlite3_column_bytes(st, column);
        return Cell::Text;
    default:
        return Cell::Other;
    }
}

#else // no direct read in this build: every caller reads through QSqlQuery

bool SqliteRows::builtIn() { return false; }
SqliteRows::~SqliteRows() = default;
bool SqliteRows::open(const QSqlDatabase&, const QString&, const QVariantList&) { return false; }
int SqliteRows::columns() const { return 0; }
QString SqliteRows::columnName(int) const { return QString(); }
int SqliteRows::next() { return -1; }
SqliteRows::Cell SqliteRows::cell(int, qint64&, const char*&, int&) const { return Cell::Other; }

#endif

} // namespace kv7jr208
