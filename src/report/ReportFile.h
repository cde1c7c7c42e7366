// A report file: its title, its parameters, the read-only queries that fill
// it and the rich-text template they fill.
//
// The file is JSON:
//   {
//     "format": "kv7jr208-report/1",
//     "title": "Journal Voucher",
//     "parameters": [ {"name": "CompanyID", "type": "integer"}, ... ],
//     "queries": [ {"name": "header", "sql": "SELECT ... WHERE x = :CompanyID",
//                   "formats": {"journaldate": "date", "debit": "amount"}} ],
//     "template": "<html>...{{header.journalno}}...{{#lines}}<tr>..</tr>{{/lines}}"
//   }
//   (the template may also be a list of lines, joined with newlines).
//
// Parameter types: integer, number, text, date. Column formats: text (the
// default), date (the locale's short date), money (two decimals, grouped),
// amount (as money, blank for zero).
//
// Queries are one SELECT (or WITH ... SELECT) each, without comments or a
// second statement; values reach them only as declared parameters (:Name),
// bound, never written into the text. They run with the connection held
// read-only, so a file cannot change data even through a function call.
//
// Template placeholders:
//   {{q.col}}            column col of the first row of query q (empty if none)
//   {{#q}}...{{/q}}      the part repeated for each row of q; inside it
//                        {{col}} is the row's column
//   {{^q}}...{{/q}}      the part shown only when q has no row
//   {{sum:q.col}}        the exact total of a money column, formatted as money
//   {{count:q}}          the number of rows of q
//   {{param:Name}}       a parameter's value
//   {{today}}            today's date
// Every value is escaped for rich text.
#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace kv7jr208::report {

struct ReportParameter {
    QString name;
    QString type;  // integer, number, text, date
};

struct ReportQuery {
    QString name;
    QString sql;                       // as written, with :Name parameters
    QHash<QString, QString> formats;   // lower-case column -> format
};

// One query's rows, column names lower-case (PostgreSQL folds unquoted
// aliases, SQLite keeps them: the template does not care).
struct QueryRows {
    QStringList columns;
    QVector<QVector<QVariant>> rows;
    int column(const QString& name) const { return columns.indexOf(name.toLower()); }
};

class ReportFile {
public:
    // Reads and checks a report file. Throws JournalError with a message
    // naming the file and what is wrong: missing, unreadable, not a report,
    // an unknown parameter, a query that is not a single read-only SELECT.
    static ReportFile load(const QString& path);
    // Checks a report file's content as load does; path names it in the
    // messages.
    static ReportFile parse(const QByteArray& content, const QString& path);

    QString path;
    QString title;
    QVector<ReportParameter> parameters;
    QVector<ReportQuery> queries;
    QString templ;

    int parameterIndex(const QString& name) const;  // 0-based, -1 when none

    // Runs the queries on db with the parameter values (by position, one
    // per declared parameter) and fills the template. Returns rich text.
    QString render(const QSqlDatabase& db, const QVariantList& values) const;
};

// Throws JournalError unless sql is one SELECT/WITH statement without
// comments, further statements or words that write or change the session.
void checkReadOnlyQuery(const QString& sql, const QString& where);

// The statement with each :Name replaced by a positional placeholder, and
// the names in the order they occur (a name may occur more than once).
QString positional(const QString& sql, QStringList& names);

// A parameter value converted to the declared type; throws JournalError
// naming the parameter when it does not convert.
QVariant convertParameter(const ReportParameter& p, const QVariant& value, const QString& reportName);

// Fills a template from query results (no database needed).
QString fillTemplate(const QString& templ, const QHash<QString, QueryRows>& data,
                     const QHash<QString, QHash<QString, QString>>& formats,
                     const QHash<QString, QVariant>& params, const QString& reportName);

} // namespace kv7jr208::report
