#include "io/VoucherImport.h"

#include "io/CsvReader.h"
#include "io/ImportLookups.h"

#include "core/AuditRecord.h"
#include "core/Currency.h"
#include "core/JournalError.h"
#include "core/Money.h"
#include "core/Session.h"
#include "core/Sql.h"
#include "core/VoucherStore.h"
#include "core/voucher/LineFigures.h"
#include "core/voucher/LineRules.h"
#include "core/voucher/SaveChecks.h"
#include "core/voucher/VoucherCommands.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace kv7jr208::io {

namespace {

// The columns of a voucher file, in the order the header names them here:
// the ones every file has, then the ones an export adds that the import
// reads when they are there (the voucher's rate list, its cancelled mark).
enum Column { Key, Date, Department, Remarks, Account, Description, Debit, Credit, ColumnCount,
              Rates = ColumnCount, Cancelled, AllColumns };
const char* const kColumnNames[AllColumns] = {"voucher", "date",   "department", "remarks", "account",
                                              "description", "debit", "credit", "rates", "cancelled"};
// What the header-value checks call a column.
const char* const kHeaderValueNames[AllColumns] = {"", "date", "department", "remarks", "", "", "", "",
                                                   "rate list", ""};
// Other names of the rate list's column.
const QStringList kRatesAliases = {QStringLiteral("exchange rates"), QStringLiteral("exchangerates")};
// Columns an export writes beside them, read past on import.
const QStringList kIgnoredColumns = {QStringLiteral("number"), QStringLiteral("posted"),
                                     QStringLiteral("confirmed")};

// One row of a voucher: the file's fields it takes (empty for a column the
// file does not have), and its line.
struct Row {
    qint64 line = 0;
    QString fields[AllColumns];
};

// The rows of the voucher being read.
struct Group {
    QString key;
    qint64 line = 0;           // first row's line
    std::vector<Row> rows;
    int cap = kMaxLinesPerVoucher;
    qint64 overflowLine = 0;   // the first row past the cap
    bool faulty = false;       // a row of it was refused on reading
    bool stray = false;        // a key met again: its rows are only skipped
    std::optional<int> departmentId;
};

// The session values the checks and the rate routines read, set for the
// import and put back after it.
class SessionScope {
public:
    SessionScope(const QSqlDatabase& db, int company, int user)
        : m_db(db), m_company(GIntCompanyID), m_user(GIntUserID), m_rates(GStrExchangeRates),
          m_connection(&RegisterConnection())
    {
        GIntCompanyID = company;
        GIntUserID = user;
        SetRegisterConnection(&m_db);
    }
    ~SessionScope()
    {
        GIntCompanyID = m_company;
        GIntUserID = m_user;
        GStrExchangeRates = m_rates;
        // The module's "no connection" stands for itself; any other is put back.
        QSqlDatabase* none = nullptr;
        SetRegisterConnection(none);
        if (m_connection != &RegisterConnection())
            SetRegisterConnection(m_connection);
    }

private:
    QSqlDatabase m_db;
    int m_company, m_user;
    QString m_rates;
    QSqlDatabase* m_connection;
};

class Importer {
public:
    Importer(const QSqlDatabase& db, const QString& path, const ImportOptions& o)
        : m_db(db), m_path(path), m_o(o), m_look(db, o.companyId, o.userId)
    {
    }
    ImportResult run();

private:
    void error(qint64 line, const QString& message) { m_out.errors << place(line) + message; }
    QString place(qint64 line) const { return m_path + QLatin1Char(':') + QString::number(line) + QStringLiteral(": "); }
    bool readHeader(CsvReader& csv);
    void take(const CsvRow& row);
    void startGroup(const QString& key, qint64 line);
    void finishGroup();
    std::optional<voucher::Voucher> draftOf(const Group& g);
    void write(const voucher::Voucher& draft, const Group& g);

    QSqlDatabase m_db;
    QString m_path;
    ImportOptions m_o;
    Lookups m_look;
    ImportResult m_out;
    int m_index[AllColumns];
    int m_fieldCount = 0;
    std::optional<Group> m_group;
    QHash<QString, qint64> m_seen;  // voucher key -> first line
    QHash<QDate, voucher::Facts> m_facts;
    // The writing: the transaction, and the statements and numbers of its
    // many vouchers.
    std::optional<sql::WriteTransaction> m_tx;
    std::optional<store::Batch> m_batch;
    std::optional<audit::Writer> m_audit;
};

bool Importer::readHeader(CsvReader& csv)
{
    CsvRow header;
    if (!csv.next(header)) {
        if (!csv.fault().isEmpty())
            error(csv.faultLine(), csv.fault());
        else
            error(1, QStringLiteral("the file is empty; it needs a header row naming the columns (%1)")
                         .arg(QStringList({"voucher", "date", "department", "remarks", "account", "description",
                                           "debit", "credit"}).join(QStringLiteral(", "))));
        return false;
    }
    std::fill(std::begin(m_index), std::end(m_index), -1);
    m_fieldCount = int(header.fields.size());
    const int before = int(m_out.errors.size());
    for (int i = 0; i < m_fieldCount; ++i) {
        const QString name = header.fields[i].trimmed().toLower();
        int column = kRatesAliases.contains(name) ? int(Rates) : -1;
        for (int c = 0; c < AllColumns; ++c)
            if (name == QLatin1String(kColumnNames[c]))
                column = c;
        if (column >= 0) {
            if (m_index[column] >= 0)
                error(header.line, QStringLiteral("the column \"%1\" is named twice").arg(header.fields[i]));
            m_index[column] = i;
        } else if (!kIgnoredColumns.contains(name)) {
            error(header.line, name.isEmpty()
                                   ? QStringLiteral("column %1 of the header has no name").arg(i + 1)
                                   : QStringLiteral("unknown column \"%1\"").arg(header.fields[i]));
        }
    }
    for (int c = 0; c < ColumnCount; ++c)
        if (m_index[c] < 0)
            error(header.line, QStringLiteral("the column \"%1\" is missing").arg(QLatin1String(kColumnNames[c])));
    return int(m_out.errors.size()) == before;
}

void Importer::startGroup(const QString& key, qint64 line)
{
    m_group.emplace();
    m_group->key = key;
    m_group->line = line;
    const auto seen = m_seen.constFind(key);
    if (seen != m_seen.constEnd()) {
        m_group->stray = true;
        error(line, QStringLiteral("the rows of voucher \"%1\" are not together: it began on line %2 and other "
                                   "vouchers came between; keep each voucher's rows together")
                        .arg(key)
                        .arg(*seen));
        return;
    }
    m_seen.insert(key, line);
}

// One row as it comes: the voucher it belongs to, its fields kept while
// the voucher lasts (up to the voucher's cap).
void Importer::take(const CsvRow& row)
{
    ++m_out.rows;
    const QString key = row.fields.value(m_index[Key]).trimmed();
    // A row that cannot be read leaves its voucher short: the voucher is
    // not judged further (its tally would only repeat the fault).
    auto refuseRow = [&](const QString& message) {
        error(row.line, message);
        if (m_group && m_group->key == key)
            m_group->faulty = true;
    };
    if (row.fields.size() != m_fieldCount)
        return refuseRow(QStringLiteral("%1 fields where the header names %2").arg(row.fields.size()).arg(m_fieldCount));
    if (key.isEmpty())
        return refuseRow(QStringLiteral("the voucher column is empty; every row names its voucher"));
    if (!m_group || m_group->key != key) {
        finishGroup();
        startGroup(key, row.line);
    }
    Group& g = *m_group;
    if (g.stray || g.overflowLine)
        return;
    if (g.rows.empty()) {
        // The department bounds the voucher: no account may come twice.
        g.departmentId = m_look.department(row.fields[m_index[Department]]);
        if (g.departmentId)
            g.cap = std::min(kMaxLinesPerVoucher, m_look.accountCount(*g.departmentId));
    }
    if (int(g.rows.size()) >= g.cap) {
        g.overflowLine = row.line;
        g.rows.clear();
        g.rows.shrink_to_fit();
        return;
    }
    Row r;
    r.line = row.line;
    for (int c = 0; c < AllColumns; ++c)
        if (m_index[c] >= 0)
            r.fields[c] = row.fields[m_index[c]];
    g.rows.push_back(std::move(r));
}

// The voucher of a group as the entry window would hold it, every fault of
// its rows listed; nullopt when a row was refused.
std::optional<voucher::Voucher> Importer::draftOf(const Group& g)
{
    const int before = int(m_out.errors.size());
    const Row& first = g.rows.front();
    voucher::Voucher d;
    d.opened = voucher::Opened::New;
    d.companyId = m_o.companyId;
    d.remarks = first.fields[Remarks];
    d.date = parseImportDate(first.fields[Date], m_o.dates);
    if (!d.date.isValid())
        error(first.line, QStringLiteral("\"%1\" is not a date as %2")
                              .arg(first.fields[Date],
                                   m_o.dates == DateOrder::ISO   ? QStringLiteral("YYYY-MM-DD")
                                   : m_o.dates == DateOrder::DMY ? QStringLiteral("DD/MM/YYYY")
                                                                 : QStringLiteral("MM/DD/YYYY")));
    d.departmentId = g.departmentId;
    if (!d.departmentId)
        error(first.line, QStringLiteral("department \"%1\" is not one of company %2 that user %3 may post to")
                              .arg(first.fields[Department])
                              .arg(m_o.companyId)
                              .arg(m_o.userId));
    // The header's values come from the first row.
    for (size_t i = 1; i < g.rows.size(); ++i) {
        const Row& r = g.rows[i];
        for (Column c : {Date, Department, Remarks, Rates}) {
            if (r.fields[c] != first.fields[c])
                error(r.line, QStringLiteral("the %1 \"%2\" differs from \"%3\" on the voucher's first row "
                                             "(line %4); a voucher has one %1")
                                  .arg(QLatin1String(kHeaderValueNames[c]), r.fields[c], first.fields[c])
                                  .arg(first.line));
        }
    }
    // The voucher's own rate list, when the file carries one (an export
    // does): kept as an edited voucher keeps its rates, so a voucher of
    // another day is not converted at today's rates.
    const QString& rates = first.fields[Rates];
    if (!isBlankRateList(rates)) {
        const QString fault = m_look.rateListFault(rates);
        if (fault.isEmpty())
            d.exchangeRates = rates.trimmed();
        else
            error(first.line, QStringLiteral("the rate list \"%1\" cannot be taken: %2").arg(rates.trimmed(), fault));
    }
    // Without its department no line of the voucher can be judged.
    if (!d.departmentId)
        return std::nullopt;
    // The lines, by the line editor's rules.
    lines::LineTally tally;
    int serial = 0;
    for (const Row& r : g.rows) {
        lines::LineDraft line;
        const QString& debit = r.fields[Debit];
        const QString& credit = r.fields[Credit];
        const bool hasDebit = money::parse(debit).value_or(0) != 0;
        const bool hasCredit = money::parse(credit).value_or(0) != 0;
        if (hasDebit && hasCredit) {
            error(r.line, QStringLiteral("both debit and credit are given; a line takes an amount on one side only"));
            continue;
        }
        // The side that holds the amount; with neither, the side that holds
        // any text (so "abc" is named), else debit.
        line.debit = hasDebit || (!hasCredit && (!debit.trimmed().isEmpty() || credit.trimmed().isEmpty()));
        line.amount = line.debit ? debit : credit;
        line.description = r.fields[Description];
        if (d.departmentId) {
            if (const auto account = m_look.account(*d.departmentId, r.fields[Account])) {
                line.accountChosen = true;
                line.accountId = account->id;
                line.accountHead = account->head;
            }
        }
        lines::LineVerdict v = lines::checkEntries(line);
        QString detail;
        if (v.kind == lines::LineVerdict::Kind::Go && !lines::withinTwoDecimals(line.amount)) {
            v.kind = lines::LineVerdict::Kind::Refuse;
            v.message = QStringLiteral("Amount not entered");
            v.focus = lines::LineField::Amount;
        }
        if (v.kind != lines::LineVerdict::Kind::Go) {
            if (v.focus == lines::LineField::Account)
                detail = d.departmentId ? m_look.whyNotOffered(*d.departmentId, r.fields[Account])
                                        : QStringLiteral("the department is not known");
            else if (v.focus == lines::LineField::Amount)
                detail = line.amount.trimmed().isEmpty()
                             ? QStringLiteral("no debit or credit")
                             : QStringLiteral("\"%1\" is not a positive amount with at most two decimals")
                                   .arg(line.amount);
            error(r.line, detail.isEmpty() ? v.message : v.message + QStringLiteral(" (") + detail + QLatin1Char(')'));
            continue;
        }
        if (lines::duplicateAccount(tally, line.accountHead, std::nullopt)) {
            error(r.line, QStringLiteral("Account already selected for the department (\"%1\" is on an earlier "
                                         "line of the voucher)")
                              .arg(line.accountHead));
            continue;
        }
        // The tally counts the account heads (the amounts are summed by
        // the save checks).
        tally.add(line.accountHead, QString(), QString());
        voucher::Line l;
        l.serial = ++serial;
        l.accountId = line.accountId;
        l.accountHead = line.accountHead;
        l.description = line.description;
        (line.debit ? l.debitCents : l.creditCents) = v.cents;
        d.lines.push_back(l);
    }
    if (int(m_out.errors.size()) != before)
        return std::nullopt;
    return d;
}

void Importer::finishGroup()
{
    if (!m_group)
        return;
    Group g = std::move(*m_group);
    m_group.reset();
    if (g.stray || g.faulty)
        return;
    if (g.overflowLine) {
        error(g.overflowLine,
              QStringLiteral("Account already selected for the department (voucher \"%1\", begun on line %2, has "
                             "more lines than the %3 accounts it may use; its further rows are not read)")
                  .arg(g.key)
                  .arg(g.line)
                  .arg(g.cap));
        return;
    }
    // A voucher the file marks cancelled is not imported: it would come in
    // as a live voucher and count in the balances. Its rows are not judged.
    const QString mark = g.rows.front().fields[Cancelled].trimmed();
    for (const Row& r : g.rows) {
        if (r.fields[Cancelled].trimmed() != mark) {
            error(r.line, QStringLiteral("the cancelled mark \"%1\" differs from \"%2\" on the voucher's first row "
                                         "(line %3); a voucher has one cancelled mark")
                              .arg(r.fields[Cancelled], mark)
                              .arg(g.line));
            return;
        }
    }
    if (mark.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0) {
        m_out.skipped.push_back(ImportedVoucher{g.key, g.line, QString()});
        m_out.skippedRows += qint64(g.rows.size());
        return;
    }
    if (!mark.isEmpty() && mark.compare(QLatin1String("No"), Qt::CaseInsensitive) != 0) {
        error(g.line, QStringLiteral("the cancelled mark \"%1\" is neither Yes nor No").arg(mark));
        return;
    }
    std::optional<voucher::Voucher> draft = draftOf(g);
    if (!draft)
        return;
    voucher::Voucher& d = *draft;
    // The rates before the checks, which also judge the rate list's length.
    m_look.fillRates(d);
    // The window's save checks; their facts are the same for every new
    // voucher of one date.
    auto facts = m_facts.constFind(d.date);
    if (facts == m_facts.constEnd())
        facts = m_facts.insert(d.date, voucher::readFacts(m_db, d));
    voucher::Answers answers;
    answers.pastOpenYear = m_o.otherYear;
    const voucher::Verdict verdict = voucher::judge(*facts, d, answers);
    if (verdict.question) {
        error(g.line, QStringLiteral("Date entered does not fall in the current financial year (give "
                                     "--other-year to import into another open year)"));
        return;
    }
    if (verdict.refusal) {
        const int n = verdict.refusal->line;
        error(n > 0 && n <= int(g.rows.size()) ? g.rows[size_t(n - 1)].line : g.line, verdict.refusal->message);
        return;
    }
    d.financialId = verdict.financialId.value_or(0);
    // Once the file has a fault nothing will be written: the rest is only
    // checked.
    if (m_out.errors.isEmpty())
        write(d, g);
}

void Importer::write(const voucher::Voucher& checked, const Group& g)
{
    voucher::Voucher d = checked;
    d.confirmed = m_look.autoConfirm();
    try {
        if (!m_tx) {
            m_tx.emplace(m_db, m_o.companyId);
            m_batch.emplace(m_db);
            m_audit.emplace(m_db, store::Batch::kVouchersAtOnce);
        }
        const store::Saved saved = store::write(m_db, voucher::storeRecord(d), &*m_batch);
        m_audit->write(audit::Who{m_o.companyId, m_o.userId, *d.departmentId, store::kJournalInterface},
                       int(saved.id), saved.number, QStringLiteral("N"));
        m_out.vouchers.push_back(ImportedVoucher{g.key, g.line, saved.number});
    } catch (const JournalError& e) {
        // The batch writes several vouchers at once: the fault may be an
        // earlier one's. Nothing is written either way.
        error(g.line, QStringLiteral("voucher \"%1\", or one held before it to be written together, could not "
                                     "be written: %2")
                          .arg(g.key, e.description));
    }
}

ImportResult Importer::run()
{
    // The command's own faults first: nothing of the file is read.
    if (!m_look.companyExists()) {
        m_out.errors << QStringLiteral("there is no company %1 in this database").arg(m_o.companyId);
        return m_out;
    }
    const auto rights = commands::journalRights(m_db, m_o.companyId, m_o.userId);
    if (!rights || !rights->contains(QLatin1Char('N'))) {
        m_out.errors << QStringLiteral("user %1 may not create vouchers in company %2 (the \"N\" right of the "
                                       "journal is needed)")
                            .arg(m_o.userId)
                            .arg(m_o.companyId);
        return m_out;
    }
    if (m_o.otherYear && voucher::pastYearRights(m_db, m_o.userId).isEmpty()) {
        m_out.errors << QStringLiteral("--other-year needs the right to enter vouchers in past financial years, "
                                       "which user %1 does not have")
                            .arg(m_o.userId);
        return m_out;
    }
    CsvReader csv;
    QString why;
    if (!csv.open(m_path, why)) {
        m_out.errors << m_path + QStringLiteral(": ") + why;
        return m_out;
    }
    if (!readHeader(csv))
        return m_out;
    CsvRow row;
    while (csv.next(row)) {
        take(row);
        if (m_o.progress && m_out.rows % 500 == 0)
            m_o.progress(csv.bytesRead(), csv.size(), m_out.rows);
    }
    finishGroup();
    if (!csv.fault().isEmpty())
        error(csv.faultLine(), csv.fault());
    else if (m_out.rows == 0 && m_out.errors.isEmpty())
        error(1, QStringLiteral("the file holds a header but no vouchers"));
    if (m_o.progress)
        m_o.progress(csv.bytesRead(), csv.size(), m_out.rows);

    // What the batch still holds is written before the end, in a dry run
    // too, so that a fault of the writing shows there as well.
    if (m_batch && m_out.errors.isEmpty()) {
        try {
            m_batch->flush();
            m_audit->flush();
        } catch (const JournalError& e) {
            m_out.errors << QStringLiteral("%1: the vouchers could not be written: %2").arg(m_path, e.description);
        }
    }
    m_batch.reset();
    m_audit.reset();
    if (!m_out.errors.isEmpty() || m_o.dryRun) {
        m_tx.reset();  // rolls back whatever was written
        if (!m_out.errors.isEmpty())
            m_out.vouchers.clear();
        return m_out;
    }
    try {
        if (m_tx)
            m_tx->commit();
    } catch (const JournalError& e) {
        m_out.errors << QStringLiteral("%1: the vouchers could not be written: %2").arg(m_path, e.description);
        m_out.vouchers.clear();
    }
    return m_out;
}

} // namespace

QDate parseImportDate(const QString& text, DateOrder order)
{
    const QString t = text.trimmed();
    if (order == DateOrder::ISO) {
        static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        return iso.match(t).hasMatch() ? QDate::fromString(t, Qt::ISODate) : QDate();
    }
    static const QRegularExpression parts(QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4})$"));
    const auto m = parts.match(t);
    if (!m.hasMatch())
        return QDate();
    const int a = m.captured(1).toInt(), b = m.captured(3).toInt(), year = m.captured(4).toInt();
    return order == DateOrder::DMY ? QDate(year, b, a) : QDate(year, a, b);
}

ImportResult importVouchers(const QSqlDatabase& db, const QString& path, const ImportOptions& options)
{
    SessionScope session(db, options.companyId, options.userId);
    try {
        Importer importer(db, path, options);
        return importer.run();
    } catch (const JournalError& e) {
        // A database fault outside the writing (a check's query): nothing
        // is written, as the transaction is rolled back with the importer.
        ImportResult r;
        r.errors << QStringLiteral("%1: the import stopped: %2").arg(path, e.description);
        return r;
    }
}

} // namespace kv7jr208::io
