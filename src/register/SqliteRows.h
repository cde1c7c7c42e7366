// A SELECT's rows read straight from SQLite through its C API, on the
// handle of the Qt connection itself: no QVariant per value, no copy of a
// row the reader does not keep. Built in only where the Qt SQLite driver
// uses the same libsqlite3 as this library (checked when the build is
// configured); elsewhere open() always declines and the caller reads
// through QSqlQuery.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace kv7jr208 {

class SqliteRows {
public:
    SqliteRows() = default;
    ~SqliteRows();
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    // True when this build reads SQLite directly.
    static bool builtIn();

    // Prepares sql on db's handle and binds the values as the Qt driver
    // binds them. False, with nothing run, when db is not an open SQLite
    // connection, the statement does not prepare or a value is of a kind
    // not bound here (or a text holds NUL); the caller then runs the
    // statement through the SQL helper, which reports what is wrong.
    bool open(const QSqlDatabase& db, const QString& sql, const QVariantList& binds);

    int columns() const;
    QString columnName(int column) const;

    // Steps to the next row: 1 on a row, 0 after the last, -1 on an error.
    int next();

    // What a cell of the current row holds. Integer: its value in
    // `integer`; Text: its UTF-8 bytes in data and size; Other: a real
    // number or a blob, whose text the caller leaves to the driver.
    enum class Cell { Null, Integer, Text, Other };
    Cell cell(int column, qint64& integer, const char*& data, int& size) const;

private:
    void* m_stmt = nullptr;  // sqlite3_stmt
};

} // namespace kv7jr208
