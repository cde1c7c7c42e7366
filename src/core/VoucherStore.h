// Writing a journal voucher: header and lines in one transaction, with the
// new voucher's id and number drawn under the company's write lock inside
// that transaction. Works on plain values, so the entry window, the
// benchmarks and the program's helper processes share it.
//
// Two users saving at once never get the same voucher id, line id or
// number: on SQLite the transaction starts with BEGIN IMMEDIATE (the write
// lock is held from the first statement), on PostgreSQL it runs at READ
// COMMITTED under a transaction-level advisory lock per company (see
// sql::WriteTransaction). The unique keys of the schema stay as the safety
// net. Any failure rolls the whole transaction back: no header without its
// lines, no half-replaced lines.
#pragma once

#include "core/Sql.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kv7jr208::store {

// The interface id of the journal screen (prefix rows, audit records).
constexpr int kJournalInterface = 5004;

// The document a voucher was raised against; each kind has its own column.
enum class Reference { None, Journal, Payment, Receipt, Invoice, Bill };

struct VoucherLine {
    qint64 accountId = 0;
    bool credit = false;
    qint64 amountCents = 0;       // positive; the side is `credit`
    QString remarks;              // stored trimmed (textlimits::stored)
    qint64 payrollLinkId = 0;     // stored only when > 0, otherwise null
};

struct Voucher {
    int companyId = 0;
    // 0 for a new voucher; otherwise the id of the voucher being rewritten.
    qint64 existingId = 0;
    // New vouchers: the financial year of the date, which also picks the
    // number prefix. An existing voucher keeps its year.
    int financialId = 0;
    int departmentId = 0;
    QDate date;
    QString remarks;              // stored trimmed (textlimits::stored), exactly as typed otherwise
    Reference reference = Reference::None;
    qint64 referenceId = 0;       // written only when > 0 (a document chosen)
    // The voucher's rates: the rate list (stored trimmed) and the factor
    // from the voucher department's currency into the company's drawn from
    // it. A rewrite stores both when the list is not blank (the rates may
    // have been changed with the voucher); a blank list leaves the stored
    // rates as they are.
    double exchangeRate = 1;
    QString exchangeRates;
    double depExRates = 1;
    bool confirmed = false;
    std::vector<VoucherLine> lines;
};

struct Saved {
    qint64 id = 0;
    QString number;
};

// A text of a voucher that cannot be stored, and why.
struct TextRefusal {
    QString message;
    int line = 0;  // 0: the remarks; n: the description of line n; -1: the rate list
};

// The first text of v that cannot be stored as the save writes it
// (textlimits::stored, then textlimits::refusal): the remarks, each line's
// description, the rate list. nullopt when every text can be stored.
std::optional<TextRefusal> textRefusal(const Voucher& v);

// Writes the voucher. beforeCommit runs inside the transaction after every
// write (the audit record goes there, so a save that cannot be audited is
// rolled back with it). Throws JournalError on any failure, after rolling
// back; nothing is left half-written. Texts are written as
// textlimits::stored gives them (no blanks around them, no U+FEFF at their
// start); a text textRefusal refuses stops the save before anything is
// written, on every backend alike.
Saved save(const QSqlDatabase& db, const Voucher& v,
           const std::function<void(const Saved&)>& beforeCommit = {});

// Many new vouchers written one after another inside one write
// transaction (the file import): their ids and numbers, and the
// statements that write them, prepared once. The first draw of a
// company's id or of a number series reads the database as a single save
// does; the next ones go on from the last drawn, since no other writer can
// add a voucher while the transaction holds the company's lock. A series
// that shares numbers with another drawn one (one prefix is the other
// followed by digits only, as "JV" and "JV1") reads the database again at
// each draw.
//
// A new voucher without a document is held in the batch (its id and
// number drawn, its rows made) and written with the others held, up to
// kVouchersAtOnce headers in one statement and their lines up to
// kRowsAtOnce in one: each statement of a transaction costs a savepoint,
// and on SQLite the text search of the numbers (FTS5) writes out what it
// holds at each one, so a statement per voucher left a search segment per
// voucher. The rows are the ones a single save writes. flush() writes what
// is held; the caller calls it before committing (what is left unflushed
// is dropped with the batch, as the transaction is then rolled back).
class Batch {
public:
    static constexpr int kVouchersAtOnce = 64;
    static constexpr int kRowsAtOnce = 64;

    explicit Batch(const QSqlDatabase& db);
    ~Batch();
    qint64 nextId(int companyId);
    QString nextNumber(int companyId, int financialId, int departmentId);
    // The statement that writes `rows` lines at once.
    sql::Statement& lines(int rows);
    // Draws the new voucher's id and number and holds its rows (v as
    // checked and stored by write); writes what is held when it is full.
    Saved add(const Voucher& v);
    // Writes the held vouchers: headers first, then lines. Throws
    // JournalError; the caller's transaction is then to be rolled back.
    void flush();

private:
    sql::Statement& headers(int rows);

    QSqlDatabase m_db;
    std::map<int, sql::Statement> m_lines;
    std::map<int, sql::Statement> m_headers;
    QVariantList m_heldHeaders, m_heldLines;  // binds, row after row
    int m_heldVouchers = 0, m_heldLineRows = 0;
    QHash<int, qint64> m_lastId;
    QHash<QString, QString> m_prefix;        // "company/year/department" -> prefix
    QHash<QString, qint64> m_lastTail;       // "company/prefix" -> last drawn tail
    QHash<int, QStringList> m_prefixes;      // company -> prefixes drawn
};

// Writes the voucher inside a write transaction the caller holds
// (sql::WriteTransaction on v.companyId), with the same checks, texts and
// rows as save; batch, when given, continues ids and numbers from the
// caller's earlier writes in the transaction and reuses its statements,
// and holds a new voucher without a document to write it with others
// (Batch::add; the caller flushes the batch before committing). Throws
// JournalError; the caller's transaction is then to be rolled back.
Saved write(const QSqlDatabase& db, const Voucher& v, Batch* batch = nullptr);

// The numeric value at the start of a text after blanks ("12abc" -> 12,
// "" -> 0): the payroll link number of a line as the lines list holds it.
qint64 leadingNumber(const QString& text);

} // namespace kv7jr208::store
