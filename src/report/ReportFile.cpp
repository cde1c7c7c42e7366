/*
 * Reads and checks JSON report files, then fills them. load reads the file and hands its bytes to
 * parse, which checks the format tag, the parameters, each query and the template. render converts
 * the caller's values to the declared types and runs each query with them bound while
 * ReadOnlyGuard holds the connection read-only. It then collects the rows under lower-case query
 * names and hands them to fillTemplate. checkReadOnlyQuery and positional both work on a copy with
 * quoted text blanked by withoutQuoted, so a keyword, semicolon or colon inside a literal or
 * quoted name is neither refused nor taken for a parameter. Every refusal goes through fail, which
 * throws JournalError naming the report file.
 */
#include "report/ReportFile.h"

#include "core/JournalError.h"
#include "core/Money.h"
#include "core/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QStringView>

#include <cmath>

namespace kv7jr208::report {

namespace {

// Error number carried by every JournalError this file throws, together with the source name set
// in fail.
constexpr qint64 kReportError = 20500;
// The value the "format" member of a report file must hold exactly; any other value, or none, is
// refused by parse.
const QString kFormat = QStringLiteral("kv7jr208-report/1");

[[noreturn]] void fail(const QString& reportName, const QString& what)
{
    throw JournalError(kReportError, QStringLiteral("kv7jr208.Report"),
                       QStringLiteral("Report %1: %2").arg(reportName, what));
}

// The statement with string literals and quoted names blanked out, so that
// words and signs inside them are not taken for SQL. Throws on an
// unterminated quote.
QString withoutQuoted(const QString& sql, const QString& where)
{
    // Works on a copy of the same length: quoted characters become spaces but the quote signs
    // stay, so an index into the result is also an index into sql, which positional relies on.
    QString out = sql;
    for (int i = 0; i < out.size(); ++i) {
        const QChar q = out[i];
        if (q != QLatin1Char('\'') && q != QLatin1Char('"'))
            continue;
        int j = i + 1;
        for (;;) {
            if (j >= out.size())
                fail(where, QStringLiteral("a quote in a query is not closed."));
            if (out[j] == q) {
                // A doubled quote inside a literal is an escaped quote, not its end: in 'it''s'
                // the scan blanks i, t, both inner quotes and s, and stops at the last quote.
                if (j + 1 < out.size() && out[j + 1] == q) {  // doubled quote
                    out[j] = out[j + 1] = QLatin1Char(' ');
                    j += 2;
                    continue;
                }
                break;
            }
            out[j] = QLatin1Char(' ');
            ++j;
        }
        // The loop's ++i then resumes after the closing quote, so the next quote sign opens a new
        // literal.
        i = j;
    }
    return out;
}

QString escaped(const QString& s) { return s.toHtmlEscaped(); }

// Turns a cell into text by the column's format: money always formats, amount gives an empty
// string for zero, date gives an empty string when the value is no valid date, and any other or
// unknown format falls back to sql::text.
QString formatted(const QVariant& v, const QString& format)
{
    if (format == QLatin1String("money"))
        return money::formatGrouped(money::fromVariant(v));
    if (format == QLatin1String("amount")) {
        const qint64 c = money::fromVariant(v);
        return c == 0 ? QString() : money::formatGrouped(c);
    }
    if (format == QLatin1String("date")) {
        const QDate d = sql::date(v);
        return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString();
    }
    return sql::text(v);
}

// Fills one template against the fetched rows; its references live only as long as the
// fillTemplate call that builds it.
struct Filler {
    const QHash<QString, QueryRows>& data;
    const QHash<QString, QHash<QString, QString>>& formats;
    const QHash<QString, QVariant>& params;
    QString reportName;

    const QueryRows& rowsOf(const QString& q) const
    {
        // Names are looked up lower-case, so {{#Lines}} and {{#lines}} find the same rows.
        auto it = data.constFind(q.toLower());
        if (it == data.constEnd())
            fail(reportName, QStringLiteral("the template names the query \"%1\", which the report does not have.").arg(q));
        return *it;
    }

    QString cell(const QString& q, int row, const QString& col) const
    {
        const QueryRows& r = rowsOf(q);
        const int c = r.column(col);
        // A misspelt column is refused even when the query has no rows, so a template fault shows
        // on an empty report too.
        if (c < 0)
            fail(reportName, QStringLiteral("the query \"%1\" has no column \"%2\".").arg(q, col));
        // A row past the end, as with {{q.col}} on a query with no rows, gives an empty cell
        // rather than a refusal.
        if (row < 0 || row >= r.rows.size())
            return QString();
        return escaped(formatted(r.rows[row][c], formats.value(q.toLower()).value(col.toLower())));
    }

    // Resolves one placeholder in this order: today, param:, count:, sum:, then q.col for the
    // first row of q, and last a bare column of the current repeated query. Inside {{#lines}},
    // {{lines.debit}} still reads the first row; only {{debit}} reads the current one.
    QString tag(const QString& t, const QString& rowQuery, int row) const
    {
        if (t == QLatin1String("today"))
            return escaped(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        if (t.startsWith(QLatin1String("param:"))) {
            const QString name = t.mid(6);
            // Parameter names match case-insensitively, as in parameterIndex; params holds only
            // declared parameters, so an undeclared name is refused.
            for (auto it = params.constBegin(); it != params.constEnd(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    return escaped(sql::text(it.value()));
            fail(reportName, QStringLiteral("the template names the parameter \"%1\", which the report does not declare.").arg(name));
        }
        if (t.startsWith(QLatin1String("count:")))
            return QString::number(rowsOf(t.mid(6)).rows.size());
        if (t.startsWith(QLatin1String("sum:"))) {
            const QString ref = t.mid(4);
            const int dot = ref.indexOf(QLatin1Char('.'));
            // dot <= 0 also refuses "sum:.col", which names no query.
            if (dot <= 0)
                fail(reportName, QStringLiteral("\"{{%1}}\" needs query.column.").arg(t));
            const QueryRows& r = rowsOf(ref.left(dot));
            const int c = r.column(ref.mid(dot + 1));
            if (c < 0)
                fail(reportName, QStringLiteral("the query \"%1\" has no column \"%2\".").arg(ref.left(dot), ref.mid(dot + 1)));
            // Sums the integer values money::fromVariant gives, not doubles, so no rounding builds
            // up across rows before the one final format.
            qint64 total = 0;
            for (const auto& values : r.rows)
                total += money::fromVariant(values[c]);
            return escaped(money::formatGrouped(total));
        }
        const int dot = t.indexOf(QLatin1Char('.'));
        // dot > 0: a name with a dot at its start is not taken for query.column and falls through
        // to the bare-column case.
        if (dot > 0)
            return cell(t.left(dot), 0, t.mid(dot + 1));
        if (rowQuery.isEmpty())
            fail(reportName, QStringLiteral("\"{{%1}}\" stands outside a repeated part; write query.column.").arg(t));
        return cell(rowQuery, row, t);
    }

    // Copies text up to each {{, resolves what stands before the next }}, and recurses for
    // repeated parts; rowQuery and row name the row that bare column names read, empty and -1 at
    // the top level.
    QString fill(QStringView text, const QString& rowQuery, int row) const
    {
        QString out;
        qsizetype pos = 0;
        while (pos < text.size()) {
            const qsizetype open = text.indexOf(QLatin1String("{{"), pos);
            if (open < 0) {
                out += text.mid(pos);
                break;
            }
            out += text.mid(pos, open - pos);
            const qsizetype close = text.indexOf(QLatin1String("}}"), open + 2);
            if (close < 0)
                fail(reportName, QStringLiteral("a \"{{\" in the template is not closed."));
            // Spaces inside the braces are ignored: {{ header.journalno }} is the same as
            // {{header.journalno}}.
            const QString t = text.mid(open + 2, close - open - 2).toString().trimmed();
            pos = close + 2;
            if (t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char('^'))) {
                const QString q = t.mid(1).trimmed();
                // The closing tag is matched as written, so {{#lines}} must be closed by exactly
                // {{/lines}}, with no spaces inside the braces.
                const QString endTag = QStringLiteral("{{/") + q + QStringLiteral("}}");
                const qsizetype end = text.indexOf(endTag, pos);
                if (end < 0)
                    fail(reportName, QStringLiteral("the part \"%1\" of the template is not closed by %2.").arg(t, endTag));
                const QStringView inner = text.mid(pos, end - pos);
                const QueryRows& r = rowsOf(q);
                if (t.startsWith(QLatin1Char('#'))) {
                    // Each row of q fills the inner part once, with q as the row query; with three
                    // rows the part appears three times, with none not at all.
                    for (int i = 0; i < r.rows.size(); ++i)
                        out += fill(inner, q, i);
                } else if (r.rows.isEmpty()) {
                    // An {{^q}} part keeps the surrounding row context, so inside a repeated part
                    // of another query its bare columns still read that query's row.
                    out += fill(inner, rowQuery, row);
                }
                // Skips past the closing tag so the inner part is not read a second time at the
                // outer level.
                pos = end + endTag.size();
            } else if (t.startsWith(QLatin1Char('/'))) {
                // A {{/q}} reached here had no opener before it, since each matched closer is
                // skipped above.
                fail(reportName, QStringLiteral("\"{{%1}}\" closes a part that was not opened.").arg(t));
            } else {
                out += tag(t, rowQuery, row);
            }
        }
        return out;
    }
};

// Holds the connection read-only while a report's queries run and gives
// it back as it was, whatever happens.
class ReadOnlyGuard {
public:
    explicit ReadOnlyGuard(const QSqlDatabase& db) : m_db(db)
    {
        switch (sql::backend(db)) {
        case sql::Backend::SQLite:
            sql::exec(db, QStringLiteral("PRAGMA query_only = 1"));
            m_undo = QStringLiteral("PRAGMA query_only = 0");
            break;
        case sql::Backend::PostgreSQL:
            sql::exec(db, QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
            m_undo = QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE");
            break;
        case sql::Backend::Other:
            break;
        }
    }
    // Runs the statement that undoes the constructor; exceptions are swallowed because a
    // destructor that throws while another exception unwinds the stack ends the program.
    ~ReadOnlyGuard()
    {
        if (m_undo.isEmpty())
            return;
        try {
            sql::exec(m_db, m_undo);
        } catch (...) {
            // The connection is gone; nothing is left to give back.
        }
    }
    // Not copyable, so the undo statement runs once.
    ReadOnlyGuard(const ReadOnlyGuard&) = delete;
    ReadOnlyGuard& operator=(const ReadOnlyGuard&) = delete;

private:
    QSqlDatabase m_db;
    QString m_undo;
};

} // namespace

// Refuses anything but a single SELECT or WITH statement: comments, a second statement, and any
// word from the list wherever it appears, even as a column or alias name. Because quoted text is
// blanked first, a literal such as 'delete' passes, while an unquoted column named set is refused.
void checkReadOnlyQuery(const QString& sql, const QString& where)
{
    const QString bare = withoutQuoted(sql, where);
    if (bare.contains(QLatin1String("--")) || bare.contains(QLatin1String("/*")))
        fail(where, QStringLiteral("a query holds a comment, which report queries may not."));
    QString body = bare.trimmed();
    // One trailing semicolon is allowed: "SELECT 1;" passes, "SELECT 1; SELECT 2" is refused.
    if (body.endsWith(QLatin1Char(';')))
        body.chop(1);
    if (body.contains(QLatin1Char(';')))
        fail(where, QStringLiteral("a query holds more than one statement."));
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    static const QStringList refused = {
        QStringLiteral("insert"),  QStringLiteral("update"),   QStringLiteral("delete"),
        QStringLiteral("merge"),   QStringLiteral("upsert"),   QStringLiteral("drop"),
        QStringLiteral("alter"),   QStringLiteral("create"),   QStringLiteral("truncate"),
        QStringLiteral("attach"),  QStringLiteral("detach"),   QStringLiteral("pragma"),
        QStringLiteral("exec"),    QStringLiteral("execute"),  QStringLiteral("call"),
        QStringLiteral("grant"),   QStringLiteral("revoke"),   QStringLiteral("vacuum"),
        QStringLiteral("copy"),    QStringLiteral("into"),     QStringLiteral("lock"),
        QStringLiteral("set"),     QStringLiteral("begin"),    QStringLiteral("commit"),
        QStringLiteral("rollback"), QStringLiteral("savepoint"), QStringLiteral("release"),
        QStringLiteral("reindex"), QStringLiteral("analyze"),  QStringLiteral("do"),
        QStringLiteral("listen"),  QStringLiteral("notify"),   QStringLiteral("load"),
        QStringLiteral("load_extension"), QStringLiteral("nextval"), QStringLiteral("setval"),
        QStringLiteral("set_config"), QStringLiteral("dblink"), QStringLiteral("lo_import"),
        QStringLiteral("lo_export"), QStringLiteral("pg_sleep"), QStringLiteral("writefile"),
        QStringLiteral("for"),     // FOR UPDATE / FOR SHARE take row locks
    };
    bool first = true;
    auto it = word.globalMatch(body);
    while (it.hasNext()) {
        const auto m = it.next();
        // A word right after ':' is a parameter name, not SQL.
        if (m.capturedStart() > 0 && body[m.capturedStart() - 1] == QLatin1Char(':'))
            continue;
        // Words are compared lower-case, so Select and DELETE count as select and delete.
        const QString w = m.captured().toLower();
        // Only the first word must be select or with; every word, the first included, is then
        // looked up in the refused list.
        if (first) {
            if (w != QLatin1String("select") && w != QLatin1String("with"))
                fail(where, QStringLiteral("a query must start with SELECT (or WITH), not \"%1\".").arg(m.captured()));
            first = false;
        }
        if (refused.contains(w))
            fail(where, QStringLiteral("a query uses \"%1\"; report queries may only read.").arg(m.captured()));
    }
    // first still true means no word was found outside quotes and parameter names, as with an
    // empty or blank statement.
    if (first)
        fail(where, QStringLiteral("a query is empty."));
}

// Builds the statement for positional binding: each :Name outside quotes becomes ? and Name is
// appended to names in order, so "a = :Id OR b = :Id" gives "a = ? OR b = ?" and the names Id, Id.
// A :: cast is copied as is, and a ':' followed by a digit or by no word character stays in the
// text.
QString positional(const QString& sql, QStringList& names)
{
    const QString bare = withoutQuoted(sql, QStringLiteral("query"));
    QString out;
    for (int i = 0; i < sql.size(); ++i) {
        // The test reads bare, so a colon inside a literal such as '12:30' is never taken for a
        // parameter; the copy reads sql, so the literal's own text is kept.
        if (bare[i] == QLatin1Char(':') && i + 1 < sql.size()) {
            if (bare[i + 1] == QLatin1Char(':')) {  // a cast, ::type
                out += QStringLiteral("::");
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            // j > i + 1 requires at least one name character; :1 is left alone because a name may
            // not start with a digit.
            if (j > i + 1 && !sql[i + 1].isDigit()) {
                names << sql.mid(i + 1, j - i - 1);
                out += QLatin1Char('?');
                i = j - 1;
                continue;
            }
        }
        out += sql[i];
    }
    return out;
}

// Integer and number values are converted through their string form, so a QVariant int and the
// string "42" both pass. An invalid or null value is refused for every type, text included.
QVariant convertParameter(const ReportParameter& p, const QVariant& value, const QString& reportName)
{
    auto refuse = [&] {
        fail(reportName, QStringLiteral("the parameter %1 needs a %2 value, not \"%3\".")
                             .arg(p.name, p.type, value.toString()));
    };
    if (!value.isValid() || value.isNull())
        fail(reportName, QStringLiteral("the parameter %1 has no value.").arg(p.name));
    if (p.type == QLatin1String("integer")) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        // An integer must be whole and at most 9.0e15 in size: "12" gives 12, while "12.5" and
        // "1e16" are refused. Below that bound a double still holds every whole number exactly, so
        // the cast to qint64 loses nothing.
        if (!ok || d != std::floor(d) || std::fabs(d) > 9.0e15)
            refuse();
        return QVariant(qint64(d));
    }
    if (p.type == QLatin1String("number")) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            refuse();
        return QVariant(d);
    }
    if (p.type == QLatin1String("date")) {
        const QDate d = sql::date(value);
        if (!d.isValid())
            refuse();
        return QVariant(d);
    }
    // Text and any other type keep the value's string form.
    return QVariant(value.toString());
}

QString fillTemplate(const QString& templ, const QHash<QString, QueryRows>& data,
                     const QHash<QString, QHash<QString, QString>>& formats,
                     const QHash<QString, QVariant>& params, const QString& reportName)
{
    // Starts outside any repeated part, with no row query and row -1, so a bare {{col}} at the top
    // level is refused.
    Filler f{data, formats, params, reportName};
    return f.fill(templ, QString(), -1);
}

ReportFile ReportFile::load(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // Existence is checked apart from opening so a missing file gets its own message.
    if (!file.exists())
        fail(name, QStringLiteral("the report file %1 was not found.").arg(QDir::toNativeSeparators(path)));
    if (!file.open(QIODevice::ReadOnly))
        fail(name, QStringLiteral("the report file %1 cannot be read: %2")
                       .arg(QDir::toNativeSeparators(path), file.errorString()));
    // Files over 4 MiB are refused before anything is read.
    if (file.size() > 4 * 1024 * 1024)
        fail(name, QStringLiteral("the report file is too large to be a report."));
    return parse(file.readAll(), path);
}

ReportFile ReportFile::parse(const QByteArray& content, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        fail(name, QStringLiteral("the report file is damaged (%1 at character %2).")
                       .arg(parseError.errorString())
                       .arg(parseError.offset));
    // doc.object() is empty for an array document, so the format check refuses that as well as a
    // wrong tag.
    const QJsonObject o = doc.object();
    if (!doc.isObject() || o.value(QLatin1String("format")).toString() != kFormat)
        fail(name, QStringLiteral("the file is not a report of this program (format %1 expected).").arg(kFormat));

    ReportFile r;
    r.path = path;
    r.title = o.value(QLatin1String("title")).toString();
    for (const QJsonValue& v : o.value(QLatin1String("parameters")).toArray()) {
        // A parameter without a type is text.
        ReportParameter p{v.toObject().value(QLatin1String("name")).toString(),
                          v.toObject().value(QLatin1String("type")).toString(QStringLiteral("text"))};
        static const QRegularExpression id(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!id.match(p.name).hasMatch())
            fail(name, QStringLiteral("a parameter has no usable name."));
        static const QStringList types = {QStringLiteral("integer"), QStringLiteral("number"),
                                          QStringLiteral("text"), QStringLiteral("date")};
        if (!types.contains(p.type))
            fail(name, QStringLiteral("the parameter %1 has the unknown type \"%2\".").arg(p.name, p.type));
        // Duplicates are found case-insensitively: CompanyID and companyid cannot both be
        // declared.
        if (r.parameterIndex(p.name) >= 0)
            fail(name, QStringLiteral("the parameter %1 is declared twice.").arg(p.name));
        r.parameters << p;
    }
    const QJsonArray queries = o.value(QLatin1String("queries")).toArray();
    if (queries.isEmpty())
        fail(name, QStringLiteral("the report has no query."));
    for (const QJsonValue& v : queries) {
        const QJsonObject qo = v.toObject();
        ReportQuery q;
        // Query names are lowered here; render stores rows under this name and Filler looks them
        // up lower-case, so the template may spell them in any case.
        q.name = qo.value(QLatin1String("name")).toString().toLower();
        q.sql = qo.value(QLatin1String("sql")).toString();
        // The sql may be a list of lines joined with newlines, like the template.
        if (qo.value(QLatin1String("sql")).isArray()) {
            QStringList parts;
            for (const QJsonValue& line : qo.value(QLatin1String("sql")).toArray())
                parts << line.toString();
            q.sql = parts.join(QLatin1Char('\n'));
        }
        if (q.name.isEmpty())
            fail(name, QStringLiteral("a query has no name."));
        // The statement is checked before its parameters, so a query that fails both checks
        // reports the read-only fault.
        checkReadOnlyQuery(q.sql, name);
        QStringList used;
        // Only the names are wanted here; every :Name used must be declared, in any case.
        positional(q.sql, used);
        for (const QString& p : used)
            if (r.parameterIndex(p) < 0)
                fail(name, QStringLiteral("the query \"%1\" uses :%2, which the report does not declare.").arg(q.name, p));
        const QJsonObject formats = qo.value(QLatin1String("formats")).toObject();
        // Format keys are lowered to match the lower-case column names of QueryRows.
        for (auto it = formats.begin(); it != formats.end(); ++it)
            q.formats.insert(it.key().toLower(), it.value().toString());
        r.queries << q;
    }
    const QJsonValue t = o.value(QLatin1String("template"));
    if (t.isArray()) {
        QStringList lines;
        for (const QJsonValue& line : t.toArray())
            lines << line.toString();
        r.templ = lines.join(QLatin1Char('\n'));
    } else {
        r.templ = t.toString();
    }
    if (r.templ.trimmed().isEmpty())
        fail(name, QStringLiteral("the report has no template."));
    return r;
}

int ReportFile::parameterIndex(const QString& name) const
{
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Converts every declared parameter first, so a missing or wrong value fails before any query
// runs. Values beyond the declared count are ignored, and a missing one arrives as an invalid
// QVariant and is refused as having no value.
QString ReportFile::render(const QSqlDatabase& db, const QVariantList& values) const
{
    const QString name = QFileInfo(path).fileName();
    QHash<QString, QVariant> params;
    for (int i = 0; i < parameters.size(); ++i)
        params.insert(parameters[i].name,
                      convertParameter(parameters[i], i < values.size() ? values[i] : QVariant(), name));

    QHash<QString, QueryRows> data;
    QHash<QString, QHash<QString, QString>> formats;
    {
        ReadOnlyGuard readOnly(db);
        for (const ReportQuery& q : queries) {
            // Checked again here: a report may have been put together in code.
            checkReadOnlyQuery(q.sql, name);
            QStringList names;
            const QString text = positional(q.sql, names);
            QVariantList binds;
            for (const QString& n : names)
                binds << params.value(parameters[parameterIndex(n)].name);
            QSqlQuery query = sql::run(db, text, binds);
            QueryRows rows;
            const QSqlRecord rec = query.record();
            for (int c = 0; c < rec.count(); ++c)
                rows.columns << rec.fieldName(c).toLower();
            while (query.next()) {
                QVector<QVariant> row(rec.count());
                for (int c = 0; c < rec.count(); ++c)
                    row[c] = query.value(c);
                rows.rows << row;
            }
            // finish releases the result set before the next query runs and before the guard
            // resets the session.
            query.finish();
            data.insert(q.name, rows);
            formats.insert(q.name, q.formats);
        }
    }
    return fillTemplate(templ, data, formats, params, name);
}

} // namespace kv7jr208::report
