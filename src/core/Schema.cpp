#include "core/Schema.h"

#include "core/Sql.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <limits>

namespace kv7jr208::schema {

namespace {

// Written once with type tokens so both backends get the same model:
//   {MONEY} two-decimal amounts, {RATE} exchange rates, {DATE} dates,
//   {TS} date-times, {DBL} floating point factors; {CONTROLS} the control
//   accounts of each main department once each (an account linking a main
//   department to several others must not repeat a document's line).
const char* const kTables[] = {
    // ---- journal vouchers (owned by the module)
    R"(CREATE TABLE JournalTransHeader (
        CompanyID integer NOT NULL,
        JournalTransID integer NOT NULL,
        FinancialID integer,
        DepartmentID integer,
        JournalNo varchar(50),
        JournalTransDate {DATE},
        Remarks varchar(500),
        Posted smallint NOT NULL DEFAULT 0,
        Cancelled smallint NOT NULL DEFAULT 0,
        CancelledRemarks varchar(500),
        Confirmed smallint NOT NULL DEFAULT 0,
        parentjournalid integer,
        childjournalid integer,
        paymentid integer,
        receiptid integer,
        invoiceid integer,
        billid integer,
        exchangerate {DBL},
        exchangerates varchar(4000),
        depexrates {DBL},
        updatetime {TS},
        PRIMARY KEY (CompanyID, JournalTransID)))",
    R"(CREATE TABLE JournalTransDetails (
        CompanyID integer NOT NULL,
        JournalTransID integer NOT NULL,
        JournalTransDetailID integer NOT NULL,
        AccountID integer NOT NULL,
        JournalTransCredit smallint NOT NULL DEFAULT 0,
        Amount {MONEY} NOT NULL,
        Remarks varchar(500),
        PayrollLinktransId integer,
        PRIMARY KEY (CompanyID, JournalTransID, JournalTransDetailID),
        FOREIGN KEY (CompanyID, JournalTransID)
            REFERENCES JournalTransHeader (CompanyID, JournalTransID)))",
    // ---- documents of other modules
    R"(CREATE TABLE aHQPaymentVoucherHeader (
        phCompanyID integer NOT NULL, phPaymentID integer NOT NULL,
        phpaymentno varchar(50), phpaymentDate {DATE}, phRemarks varchar(500),
        phbankcashid integer, phexchangerates varchar(4000), refjournalid integer,
        PRIMARY KEY (phCompanyID, phPaymentID)))",
    R"(CREATE TABLE ahqPaymentvoucherDebitdetails (
        pddCompanyId integer NOT NULL, pddpaymentid integer NOT NULL,
        pddaccountid integer NOT NULL, pddamount {MONEY} NOT NULL))",
    R"(CREATE TABLE ReceiptVoucherHeader (
        companyid integer NOT NULL, ReceiptID integer NOT NULL,
        receiptno varchar(50), receiptDate {DATE}, Remarks varchar(500),
        BankCashAccountID integer, exchangerates varchar(4000), refjournalid integer,
        PRIMARY KEY (companyid, ReceiptID)))",
    R"(CREATE TABLE ReceiptvoucherCreditDetails (
        CompanyID integer NOT NULL, Receiptid integer NOT NULL,
        accountid integer NOT NULL, amount {MONEY} NOT NULL))",
    R"(CREATE TABLE AccountsInvoiceHeader (
        companyid integer NOT NULL, invoiceID integer NOT NULL,
        invoiceno varchar(50), InvoiceDate {DATE}, customerid integer,
        Remarks varchar(500), exchangerates varchar(4000), refjournalid integer,
        PRIMARY KEY (companyid, invoiceID)))",
    R"(CREATE TABLE ServiceInvoiceDetails (
        CompanyID integer NOT NULL, Invoiceid integer NOT NULL,
        accountid integer NOT NULL, amount {MONEY} NOT NULL))",
    R"(CREATE TABLE bills (
        companyid integer NOT NULL, billsID integer NOT NULL,
        billsno varchar(50), billDate {DATE}, vendorid integer,
        Remarks varchar(500), exchangerates varchar(4000), refjournalid integer,
        PRIMARY KEY (companyid, billsID)))",
    R"(CREATE TABLE BillsDebitDetails (
        CompanyID integer NOT NULL, billsid integer NOT NULL,
        accountid integer NOT NULL, amount {MONEY} NOT NULL))",
    R"(CREATE TABLE moajournalheader (
        companyid integer NOT NULL, referenceno varchar(50), Type varchar(2),
        JournalDate {DATE}, Cancel smallint NOT NULL DEFAULT 0))",
    R"(CREATE TABLE papayacclinkheader (
        TransId integer PRIMARY KEY, TransNo varchar(50), departmentid integer,
        companyid integer))",
    R"(CREATE TABLE papayacclinkdetails (
        TransId integer NOT NULL, accountid integer NOT NULL,
        DepAmount {MONEY} NOT NULL, PRIMARY KEY (TransId, accountid)))",
    // ---- master data and settings
    R"(CREATE TABLE acurrencymaster (
        CompanyID integer NOT NULL, CurrencyID integer NOT NULL,
        currencyname varchar(50), Symbol varchar(10),
        PRIMARY KEY (CompanyID, CurrencyID)))",
    R"(CREATE TABLE ExchangeRateDetail (
        CompanyID integer NOT NULL, CurrencyID integer NOT NULL,
        SellingRate {RATE} NOT NULL, PRIMARY KEY (CompanyID, CurrencyID)))",
    R"(CREATE TABLE acompanymaster (
        CompanyID integer PRIMARY KEY, CompanyName varchar(100), CurrencyID integer))",
    R"(CREATE TABLE adepartmentmaster (
        CompanyID integer NOT NULL, DepartmentID integer NOT NULL,
        DepartmentName varchar(100), depcurrencyid integer,
        PRIMARY KEY (CompanyID, DepartmentID)))",
    R"(CREATE TABLE agroupmaster (
        companyid integer NOT NULL, groupid integer NOT NULL, groupname varchar(100),
        PRIMARY KEY (companyid, groupid)))",
    R"(CREATE TABLE AACCOUNTMASTER (
        CompanyID integer NOT NULL, AccountID integer NOT NULL,
        AccountDesc varchar(200), groupid integer, active smallint NOT NULL DEFAULT 1,
        currencyid integer, PRIMARY KEY (CompanyID, AccountID)))",
    R"(CREATE TABLE avendormaster (
        CompanyID integer NOT NULL, vendorID integer NOT NULL, vendorname varchar(100),
        currencyid integer, PRIMARY KEY (CompanyID, vendorID)))",
    R"(CREATE TABLE acustomermaster (
        CompanyID integer NOT NULL, customerID integer NOT NULL, customername varchar(100),
        currencyid integer, PRIMARY KEY (CompanyID, customerID)))",
    R"(CREATE TABLE adepcontrolaccounts (
        companyid integer NOT NULL, maindepid integer NOT NULL,
        otherdepid integer NOT NULL, controlaccid integer NOT NULL,
        PRIMARY KEY (companyid, maindepid, otherdepid)))",
    R"(CREATE TABLE asettings (
        CompanyID integer PRIMARY KEY, NoOfPreviousDays integer,
        CashGroupID integer, bankgroupID integer))",
    R"(CREATE TABLE apackagesettings (AutoConfirmAccTrans smallint, packagedate {DATE}))",
    R"(CREATE TABLE MiscSettings (AccountsFreezeDate {DATE}))",
    R"(CREATE TABLE ausers (
        userid integer PRIMARY KEY, username varchar(100), UserGroupID integer))",
    R"(CREATE TABLE auserrights (
        CompanyID integer NOT NULL, UserID integer NOT NULL, InterfaceID integer NOT NULL,
        FunctionRights varchar(50), PRIMARY KEY (CompanyID, UserID, InterfaceID)))",
    R"(CREATE TABLE AuserGroupDeptDetails (
        UserGroupID integer NOT NULL, deptid integer NOT NULL,
        PRIMARY KEY (UserGroupID, deptid)))",
    R"(CREATE TABLE aPrefix (
        CompanyID integer NOT NULL, InterfaceID integer NOT NULL, FinancialId integer,
        shopid integer, godownid integer, departmentid integer, Prefix varchar(20)))",
    R"(CREATE TABLE afinancialyear (
        financialid integer PRIMARY KEY, curfinancialyear smallint NOT NULL DEFAULT 0,
        sdate {DATE} NOT NULL, edate {DATE} NOT NULL))",
    R"(CREATE TABLE aaccountfinyearopening (
        financialid integer NOT NULL, companyid integer NOT NULL,
        accountid integer NOT NULL, amount {MONEY}))",
    R"(CREATE TABLE atables (tableid integer PRIMARY KEY, tablename varchar(100)))",
    // The column catalogue. The suite's other modules add rows as (tableid,
    // columnheader, columnname) without an order: such a row takes the next
    // order of its table (see kOrderRule), so the columns keep the order
    // they were added in, after any given an order explicitly.
    R"(CREATE TABLE atablecolumns (
        tableid integer NOT NULL, columnorder {ORDER},
        columnheader varchar(100), columnname varchar(100),
        PRIMARY KEY (tableid, columnorder)))",
    // Budgets per company, financial year and account (the budget check).
    R"(CREATE TABLE abudget (
        companyid integer NOT NULL, financialid integer NOT NULL,
        accountid integer NOT NULL, amount {MONEY} NOT NULL,
        PRIMARY KEY (companyid, financialid, accountid)))",
    // ---- storage of the shared components
    R"(CREATE TABLE afaultlog (
        faultid {SERIAL}, faulttime {TS}, windowname varchar(100), username varchar(100),
        procedurename varchar(200), errornumber integer, errorsource varchar(200),
        errordescription varchar(4000), neweditflag varchar(2), shown smallint))",
    R"(CREATE TABLE auseraudit (
        auditid {SERIAL}, audittime {TS}, companyid integer, userid integer,
        departmentid integer, interfaceid integer, voucherid integer,
        voucherno varchar(50), action varchar(4)))",
    R"(CREATE TABLE agridlayout (
        userid integer NOT NULL, companyid integer NOT NULL, gridname varchar(100) NOT NULL,
        colindex integer NOT NULL, width integer NOT NULL,
        PRIMARY KEY (userid, companyid, gridname, colindex)))",
};

const char* const kIndexes[] = {
    // A voucher number is unique within its company once it is given.
    "CREATE UNIQUE INDEX ux_jth_number ON JournalTransHeader (CompanyID, JournalNo) "
    "WHERE JournalNo IS NOT NULL AND JournalNo <> ''",
    // The register: company, year, date window.
    "CREATE INDEX ix_jth_register ON JournalTransHeader (CompanyID, FinancialID, JournalTransDate)",
    // Search All by date: the vouchers of one day of a year with every
    // column the search lists or tests, read from the index alone.
    "CREATE INDEX ix_jth_days ON JournalTransHeader (CompanyID, FinancialID, JournalTransDate, JournalTransID, "
    "JournalNo, Cancelled, Posted, Confirmed, DepartmentID)",
    // Numbering: the highest number of a prefix is the longest, then the
    // greatest, among the numbers that start with it. The numbers are kept
    // in byte order ({BYTES}), which the numbering's range seek relies on.
    "CREATE INDEX ix_jth_numbering ON JournalTransHeader (CompanyID, length(JournalNo), JournalNo{BYTES})",
    "CREATE INDEX ix_jtd_account ON JournalTransDetails (CompanyID, AccountID)",
    "CREATE INDEX ix_jtd_payroll ON JournalTransDetails (PayrollLinktransId, AccountID)",
    "CREATE INDEX ix_moa_ref ON moajournalheader (companyid, referenceno)",
    "CREATE INDEX ix_pay_details ON ahqPaymentvoucherDebitdetails (pddCompanyId, pddpaymentid)",
    "CREATE INDEX ix_rec_details ON ReceiptvoucherCreditDetails (CompanyID, Receiptid)",
    "CREATE INDEX ix_inv_details ON ServiceInvoiceDetails (CompanyID, Invoiceid)",
    "CREATE INDEX ix_bill_details ON BillsDebitDetails (CompanyID, billsid)",
    "CREATE INDEX ix_prefix ON aPrefix (CompanyID, InterfaceID, FinancialId)",
};

// The register's covering index: the list of a financial year in voucher id
// order is read from this index alone, with no sort and no read of the
// table. Company, year and id give the order; the date (the window's
// condition), the shown columns and the department (the list of one
// department) follow. IF NOT EXISTS: running it on a database that has the
// index changes nothing.
const char* const kRegisterIndexes[] = {
    "CREATE INDEX IF NOT EXISTS ix_jth_register_list ON JournalTransHeader "
    "(CompanyID, FinancialID, JournalTransID, JournalTransDate, JournalNo, Cancelled, Posted, Confirmed, "
    "DepartmentID)",
};

const char* const kViews[] = {
    "CREATE VIEW vwfinyearperiod AS SELECT financialid, sdate, edate FROM afinancialyear",
    // Accounts usable by a department: every account that is not one of the
    // department's own inter-department control accounts.
    R"(CREATE VIEW vwnoncontrolaccounts AS
        SELECT a.CompanyID AS companyid, a.AccountID AS accountid, d.DepartmentID AS dadepartmentid
        FROM AACCOUNTMASTER a JOIN adepartmentmaster d ON d.CompanyID = a.CompanyID
        WHERE NOT EXISTS (SELECT 1 FROM adepcontrolaccounts c
                          WHERE c.companyid = a.CompanyID AND c.controlaccid = a.AccountID
                            AND c.maindepid = d.DepartmentID))",
    R"(CREATE VIEW vwpaymentswithcontrolaccs AS
        SELECT h.phCompanyID AS phcompanyid, h.phPaymentID AS phpaymentid, h.phpaymentno AS phpaymentno,
               h.phpaymentDate AS phpaymentdate, h.phRemarks AS phremarks, a.AccountDesc AS accountdesc,
               0 AS credit, d.pddamount AS pddamount, d.pddaccountid AS pddaccountid,
               h.phbankcashid AS phbankcashid, h.phexchangerates AS phexchangerates, c.maindepid AS maindepid
        FROM aHQPaymentVoucherHeader h
        JOIN ahqPaymentvoucherDebitdetails d ON d.pddCompanyId = h.phCompanyID AND d.pddpaymentid = h.phPaymentID
        JOIN {CONTROLS} c ON c.companyid = h.phCompanyID AND c.controlaccid = d.pddaccountid
        JOIN AACCOUNTMASTER a ON a.CompanyID = h.phCompanyID AND a.AccountID = d.pddaccountid)",
    R"(CREATE VIEW vwreceiptswithcontrolaccs AS
        SELECT h.companyid AS companyid, h.ReceiptID AS receiptid, h.receiptno AS receiptno,
               h.receiptDate AS receiptdate, h.Remarks AS remarks, a.AccountDesc AS accountdesc,
               1 AS credit, d.amount AS amount, d.accountid AS accountid,
               h.BankCashAccountID AS bankcashaccountid, h.exchangerates AS exchangerates, c.maindepid AS maindepid
        FROM ReceiptVoucherHeader h
        JOIN ReceiptvoucherCreditDetails d ON d.CompanyID = h.companyid AND d.Receiptid = h.ReceiptID
        JOIN {CONTROLS} c ON c.companyid = h.companyid AND c.controlaccid = d.accountid
        JOIN AACCOUNTMASTER a ON a.CompanyID = h.companyid AND a.AccountID = d.accountid)",
    R"(CREATE VIEW vwinvoiceswithcontrolaccs AS
        SELECT h.companyid AS companyid, h.invoiceID AS invoiceid, h.invoiceno AS invoiceno,
               h.InvoiceDate AS invoicedate, h.Remarks AS remarks, a.AccountDesc AS accountdesc,
               1 AS credit, d.amount AS amount, d.accountid AS accountid,
               h.customerid AS customerid, h.exchangerates AS exchangerates, c.maindepid AS maindepid
        FROM AccountsInvoiceHeader h
        JOIN ServiceInvoiceDetails d ON d.CompanyID = h.companyid AND d.Invoiceid = h.invoiceID
        JOIN {CONTROLS} c ON c.companyid = h.companyid AND c.controlaccid = d.accountid
        JOIN AACCOUNTMASTER a ON a.CompanyID = h.companyid AND a.AccountID = d.accountid)",
    R"(CREATE VIEW vwbillswithcontrolaccs AS
        SELECT h.companyid AS companyid, h.billsID AS billsid, h.billsno AS billsno,
               h.billDate AS billdate, h.Remarks AS remarks, a.AccountDesc AS accountdesc,
               0 AS credit, d.amount AS amount, d.accountid AS accountid,
               h.vendorid AS vendorid, h.exchangerates AS exchangerates, c.maindepid AS maindepid
        FROM bills h
        JOIN BillsDebitDetails d ON d.CompanyID = h.companyid AND d.billsid = h.billsID
        JOIN {CONTROLS} c ON c.companyid = h.companyid AND c.controlaccid = d.accountid
        JOIN AACCOUNTMASTER a ON a.CompanyID = h.companyid AND a.AccountID = d.accountid)",
    R"(CREATE VIEW vwjournalswithcontrolaccs AS
        SELECT h.CompanyID AS companyid, h.JournalTransID AS journaltransid, h.JournalNo AS journalno,
               h.JournalTransDate AS journaltransdate, h.Remarks AS remarks, a.AccountDesc AS accountdesc,
               d.JournalTransCredit AS credit, d.Amount AS amount, d.AccountID AS accountid,
               h.DepartmentID AS departmentid, h.exchangerates AS exchangerates, c.maindepid AS maindepid
        FROM JournalTransHeader h
        JOIN JournalTransDetails d ON d.CompanyID = h.CompanyID AND d.JournalTransID = h.JournalTransID
        JOIN {CONTROLS} c ON c.companyid = h.CompanyID AND c.controlaccid = d.AccountID
        JOIN AACCOUNTMASTER a ON a.CompanyID = h.CompanyID AND a.AccountID = d.AccountID
        WHERE h.Cancelled = 0)",
    // Payroll link rows with the part already taken into live journal lines.
    R"(CREATE VIEW vwPayrollLinkwithjournal AS
        SELECT h.companyid AS companyid, h.TransId AS transid, h.TransNo AS transno, d.accountid AS accountid,
               h.departmentid AS departmentid, d.DepAmount AS depamount,
               COALESCE((SELECT SUM(j.Amount) FROM JournalTransDetails j
                         JOIN JournalTransHeader jh ON jh.CompanyID = j.CompanyID
                                                  AND jh.JournalTransID = j.JournalTransID
                         WHERE j.PayrollLinktransId = h.TransId AND j.AccountID = d.accountid
                           AND jh.Cancelled = 0), 0) AS amount
        FROM papayacclinkheader h JOIN papayacclinkdetails d ON d.TransId = h.TransId)",
    R"(CREATE VIEW vwServiceinvoicedetails AS
        SELECT h.companyid AS companyid, h.invoiceID AS invoiceid, h.invoiceno AS invoiceno,
               h.InvoiceDate AS invoicedate, h.customerid AS customerid, h.Remarks AS remarks,
               d.accountid AS accountid, d.amount AS amount
        FROM AccountsInvoiceHeader h
        JOIN ServiceInvoiceDetails d ON d.CompanyID = h.companyid AND d.Invoiceid = h.invoiceID)",
};

// A catalogue row added without a column order takes its table's next
// one: the highest order of the table plus one, 0 for the table's first row.
// PostgreSQL fills the order before the row is checked, so the column stays
// NOT NULL there. SQLite checks NOT NULL before any trigger could fill it,
// so there the column takes the row as it comes and the trigger gives it
// its order at once, within the same statement.
const char* const kOrderRulePg[] = {
    R"(CREATE FUNCTION atablecolumns_next_order() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN
            IF NEW.columnorder IS NULL THEN
                SELECT COALESCE(MAX(columnorder) + 1, 0) INTO NEW.columnorder
                FROM atablecolumns WHERE tableid = NEW.tableid;
            END IF;
            RETURN NEW;
        END $$)",
    R"(CREATE TRIGGER atablecolumns_order BEFORE INSERT ON atablecolumns
        FOR EACH ROW EXECUTE FUNCTION atablecolumns_next_order())",
};
const char* const kOrderRuleSqlite[] = {
    R"(CREATE TRIGGER atablecolumns_order AFTER INSERT ON atablecolumns
        WHEN NEW.columnorder IS NULL
        BEGIN
            UPDATE atablecolumns SET columnorder =
                (SELECT COALESCE(MAX(columnorder) + 1, 0) FROM atablecolumns WHERE tableid = NEW.tableid)
            WHERE rowid = NEW.rowid;
        END)",
};

// The register's search by number. On SQLite an FTS5 table with the
// trigram tokenizer holds each voucher's number, keyed by company and id
// (searchKey); {T} is the table's name ({IFNOT}: "IF NOT EXISTS " when
// upgrading). The update trigger fires only when the number or the key
// changes, so a cancellation or posting costs nothing here.
const char* const kSearchSqlite[] = {
    "CREATE VIRTUAL TABLE {IFNOT}{T} USING fts5(JournalNo, tokenize = 'trigram', columnsize = 0)",
    R"(CREATE TRIGGER {IFNOT}jth_search_insert AFTER INSERT ON JournalTransHeader BEGIN
        INSERT INTO {T}(rowid, JournalNo) VALUES ({KEY:new}, new.JournalNo);
    END)",
    R"(CREATE TRIGGER {IFNOT}jth_search_delete AFTER DELETE ON JournalTransHeader BEGIN
        DELETE FROM {T} WHERE rowid = {KEY:old};
    END)",
    R"(CREATE TRIGGER {IFNOT}jth_search_update
        AFTER UPDATE OF CompanyID, JournalTransID, JournalNo ON JournalTransHeader BEGIN
        DELETE FROM {T} WHERE rowid = {KEY:old};
        INSERT INTO {T}(rowid, JournalNo) VALUES ({KEY:new}, new.JournalNo);
    END)",
};
// The search table's row of every voucher in one batch (by primary key)
// that it lacks; the triggers have already written the rows of vouchers
// saved since the table was made, which are therefore skipped.
const char* const kSearchFillSqlite =
    R"(INSERT INTO {T}(rowid, JournalNo)
       SELECT {KEY:h}, h.JournalNo FROM JournalTransHeader h
       WHERE (h.CompanyID, h.JournalTransID) > (?, ?) AND (h.CompanyID, h.JournalTransID) <= (?, ?)
         AND NOT EXISTS (SELECT 1 FROM {T} s WHERE s.rowid = {KEY:h}))";
const char* const kSearchTable = "JournalSearch";
const char* const kSearchFillTable = "JournalSearchFill";
constexpr int kFillBatch = 20000;

// On PostgreSQL: pg_trgm's GIN index on the number, which the search's
// ILIKE uses as it is written.
const char* const kTrigramExtension = "CREATE EXTENSION IF NOT EXISTS pg_trgm";
const char* const kSearchIndexPg =
    "CREATE INDEX ix_jth_no_trgm ON JournalTransHeader USING gin (JournalNo gin_trgm_ops)";

QString searchSqlite(const char* text, const char* table, bool ifNotExists)
{
    QString s = QString::fromLatin1(text);
    s.replace(QLatin1String("{IFNOT}"), ifNotExists ? QLatin1String("IF NOT EXISTS ") : QLatin1String(""));
    s.replace(QLatin1String("{T}"), QLatin1String(table));
    for (const char* row : {"new", "old", "h"}) {
        const QString r = QString::fromLatin1(row);
        s.replace(QStringLiteral("{KEY:%1}").arg(r),
                  QStringLiteral("%1.CompanyID * %2 + %1.JournalTransID").arg(r).arg(kSearchKeyStride));
    }
    return s;
}

QString typed(QString s, bool pg)
{
    s.replace(QLatin1String("{ORDER}"), pg ? QLatin1String("integer NOT NULL") : QLatin1String("integer"));
    s.replace(QLatin1String("{MONEY}"), pg ? QLatin1String("numeric(18,2)") : QLatin1String("numeric"));
    s.replace(QLatin1String("{RATE}"), pg ? QLatin1String("numeric(18,8)") : QLatin1String("numeric"));
    s.replace(QLatin1String("{DATE}"), QLatin1String("date"));
    s.replace(QLatin1String("{CONTROLS}"),
              QLatin1String("(SELECT DISTINCT companyid, maindepid, controlaccid FROM adepcontrolaccounts)"));
    s.replace(QLatin1String("{TS}"), pg ? QLatin1String("timestamp") : QLatin1String("datetime"));
    s.replace(QLatin1String("{BYTES}"), pg ? QLatin1String(" COLLATE \"C\"") : QLatin1String(""));
    s.replace(QLatin1String("{DBL}"), pg ? QLatin1String("double precision") : QLatin1String("real"));
    s.replace(QLatin1String("{SERIAL}"), pg ? QLatin1String("serial PRIMARY KEY")
                                            : QLatin1String("integer PRIMARY KEY AUTOINCREMENT"));
    return s;
}

} // namespace

QStringList registerIndexes(bool postgres)
{
    QStringList out;
    for (const char* s : kRegisterIndexes)
        out << typed(QString::fromLatin1(s), postgres);
    return out;
}

QStringList statements(bool postgres)
{
    QStringList out;
    for (const char* s : kTables)
        out << typed(QString::fromLatin1(s), postgres);
    for (const char* s : kIndexes)
        out << typed(QString::fromLatin1(s), postgres);
    out << registerIndexes(postgres);
    for (const char* s : kViews)
        out << typed(QString::fromLatin1(s), postgres);
    if (postgres) {
        for (const char* s : kOrderRulePg)
            out << QString::fromLatin1(s);
    } else {
        for (const char* s : kOrderRuleSqlite)
            out << QString::fromLatin1(s);
    }
    out << reversalLinkStatements(postgres);
    return out;
}

void create(const QSqlDatabase& db)
{
    const bool pg = sql::isPostgres(db);
    sql::exec(db, pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const QString& s : statements(pg))
            sql::exec(db, s);
        if (pg) {
            // A server without pg_trgm (or a user who may not add it) still
            // gets the database; its search reads the year without the index.
            sql::exec(db, QStringLiteral("SAVEPOINT text_search"));
            try {
                sql::exec(db, QString::fromLatin1(kTrigramExtension));
                sql::exec(db, QString::fromLatin1(kSearchIndexPg));
                sql::exec(db, QStringLiteral("RELEASE SAVEPOINT text_search"));
            } catch (const JournalError&) {
                sql::exec(db, QStringLiteral("ROLLBACK TO SAVEPOINT text_search"));
            }
        } else {
            for (const char* s : kSearchSqlite)
                sql::exec(db, searchSqlite(s, kSearchTable, false));
        }
        sql::exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

bool present(const QSqlDatabase& db)
{
    return sql::tableExists(db, QStringLiteral("JournalTransHeader"))
        && sql::tableExists(db, QStringLiteral("JournalTransDetails"));
}

TextSearch textSearch(const QSqlDatabase& db)
{
    if (sql::isPostgres(db)) {
        // Only a finished index counts (a concurrent build that failed
        // leaves an invalid one).
        const auto valid = sql::scalar(db, QStringLiteral(
            "SELECT indisvalid FROM pg_index WHERE indexrelid = to_regclass('ix_jth_no_trgm')"));
        return valid && sql::flag(*valid) ? TextSearch::Trigram : TextSearch::Indexed;
    }
    const auto n = sql::scalar(db, QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {QString::fromLatin1(kSearchTable)});
    return n && sql::toInt(*n) > 0 ? TextSearch::Trigram : TextSearch::Indexed;
}

namespace {

bool sqliteHas(const QSqlDatabase& db, const QString& type, const QString& name)
{
    const auto n = sql::scalar(db, QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = ? AND lower(name) = lower(?)"), {type, name});
    return n && sql::toInt(*n) > 0;
}

// An index of ours on PostgreSQL: missing, finished, or left invalid by a
// concurrent build that did not complete.
enum class PgIndex { Missing, Valid, Invalid };
PgIndex pgIndex(const QSqlDatabase& db, const QString& name)
{
    const auto valid = sql::scalar(db, QStringLiteral(
        "SELECT indisvalid FROM pg_index WHERE indexrelid = to_regclass(lower(?))"), {name});
    if (!valid)
        return PgIndex::Missing;
    return sql::flag(*valid) ? PgIndex::Valid : PgIndex::Invalid;
}

// Adds one index of create()'s statements when it is missing: on PostgreSQL
// built CONCURRENTLY (writers are not held up; an invalid leftover of an
// interrupted build is dropped and built again), on SQLite in the
// statement's own short transaction.
void upgradeIndex(const QSqlDatabase& db, bool pg, const QString& statement,
                  const std::function<void(const QString&)>& said)
{
    static const QRegularExpression re(QStringLiteral("^CREATE (UNIQUE )?INDEX (?:IF NOT EXISTS )?(\\w+) (ON .*)$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(statement);
    if (!m.hasMatch())
        return;
    const QString name = m.captured(2);
    const QString head = QStringLiteral("CREATE %1INDEX ").arg(m.captured(1));
    if (pg) {
        const PgIndex state = pgIndex(db, name);
        if (state == PgIndex::Valid)
            return;
        if (state == PgIndex::Invalid) {
            sql::exec(db, QStringLiteral("DROP INDEX CONCURRENTLY IF EXISTS %1").arg(name));
            said(QStringLiteral("dropped the unfinished index %1").arg(name));
        }
        sql::exec(db, head + QStringLiteral("CONCURRENTLY IF NOT EXISTS %1 %2").arg(name, m.captured(3)));
    } else {
        if (sqliteHas(db, QStringLiteral("index"), name))
            return;
        sql::exec(db, head + QStringLiteral("IF NOT EXISTS %1 %2").arg(name, m.captured(3)));
    }
    said(QStringLiteral("added the index %1").arg(name));
}

// Adds a trigger or a trigger function of create()'s statements when it is
// missing.
void upgradeRoutine(const QSqlDatabase& db, bool pg, const QString& statement,
                    const std::function<void(const QString&)>& said)
{
    static const QRegularExpression re(QStringLiteral("^CREATE (TRIGGER|FUNCTION) (\\w+)"));
    const QRegularExpressionMatch m = re.match(statement);
    if (!m.hasMatch())
        return;
    const bool trigger = m.captured(1) == QLatin1String("TRIGGER");
    const QString name = m.captured(2);
    bool present;
    if (!pg)
        present = sqliteHas(db, QStringLiteral("trigger"), name);
    else if (trigger)
        present = sql::scalar(db, QStringLiteral("SELECT 1 FROM pg_trigger WHERE tgname = lower(?)"), {name}).has_value();
    else
        present = sql::flag(sql::scalar(db, QStringLiteral("SELECT to_regproc(lower(?)) IS NOT NULL"), {name})
                                .value_or(QVariant()));
    if (present)
        return;
    sql::exec(db, statement);
    said(QStringLiteral("added the %1 %2").arg(trigger ? QStringLiteral("trigger") : QStringLiteral("function"), name));
}

// Runs fn in one short write transaction.
void inTransaction(const QSqlDatabase& db, const std::function<void()>& fn)
{
    sql::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        fn();
        sql::exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void upgradeSearchSqlite(const QSqlDatabase& db, const std::function<void(const QString&)>& said)
{
    const QString fill = QString::fromLatin1(kSearchFillTable);
    if (sqliteHas(db, QStringLiteral("table"), QString::fromLatin1(kSearchTable))) {
        // Complete already; its triggers came with it.
        return;
    }
    // The table and its triggers first, together: from here on every saved,
    // changed or removed voucher is written to it by the triggers.
    if (!sqliteHas(db, QStringLiteral("table"), fill))
        said(QStringLiteral("adding the text search table %1").arg(QLatin1String(kSearchTable)));
    else
        said(QStringLiteral("going on with the text search table an earlier run began"));
    inTransaction(db, [&] {
        for (const char* s : kSearchSqlite)
            sql::exec(db, searchSqlite(s, kSearchFillTable, true));
    });
    // Then the vouchers saved before, a batch at a time in primary-key order.
    const QString next = QStringLiteral(
        "SELECT CompanyID, JournalTransID FROM JournalTransHeader WHERE (CompanyID, JournalTransID) > (?, ?) "
        "ORDER BY CompanyID, JournalTransID LIMIT 1 OFFSET %1").arg(kFillBatch - 1);
    const QString insert = searchSqlite(kSearchFillSqlite, kSearchFillTable, false);
    qint64 company = std::numeric_limits<qint64>::min(), id = 0, added = 0;
    for (bool last = false; !last;) {
        inTransaction(db, [&] {
            qint64 toCompany = std::numeric_limits<qint64>::max(), toId = 0;
            QSqlQuery q = sql::run(db, next, {company, id});
            if (q.next()) {
                toCompany = sql::toInt(q.value(0));
                toId = sql::toInt(q.value(1));
            } else {
                last = true;
            }
            q.finish();
            added += sql::exec(db, insert, {company, id, toCompany, toId});
            company = toCompany;
            id = toId;
        });
    }
    said(QStringLiteral("indexed %1 vouchers for the text search").arg(added));
    inTransaction(db, [&] {
        sql::exec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(fill, QLatin1String(kSearchTable)));
    });
    said(QStringLiteral("the text search table %1 is complete and in use").arg(QLatin1String(kSearchTable)));
}

void upgradeSearchPg(const QSqlDatabase& db, const std::function<void(const QString&)>& said)
{
    if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm'"))) {
        try {
            sql::exec(db, QString::fromLatin1(kTrigramExtension));
            said(QStringLiteral("added the extension pg_trgm"));
        } catch (const JournalError& e) {
            said(QStringLiteral("the extension pg_trgm cannot be added here (%1); Search All by number keeps "
                                "reading the financial year").arg(e.description));
            return;
        }
    }
    upgradeIndex(db, true, QString::fromLatin1(kSearchIndexPg), said);
}

} // namespace

void upgrade(const QSqlDatabase& db, const std::function<void(const QString&)>& said)
{
    const bool pg = sql::isPostgres(db);
    // The reversal links (a table of the module's own, newer than the
    // rest): its statements hold IF NOT EXISTS, so they run as they are.
    const bool linked = pg ? sql::flag(sql::scalar(db, QStringLiteral("SELECT to_regclass('journalreversal') IS NOT NULL"))
                                           .value_or(QVariant()))
                           : sqliteHas(db, QStringLiteral("table"), QStringLiteral("journalreversal"));
    if (!linked) {
        createReversalLinks(db);
        said(QStringLiteral("added the table journalreversal"));
    }
    // Indexes, triggers and trigger functions of create(), in its order
    // (a function before the trigger that runs it); tables and views are
    // the database's already.
    for (const QString& s : statements(pg)) {
        if (s.startsWith(QLatin1String("CREATE INDEX")) || s.startsWith(QLatin1String("CREATE UNIQUE INDEX")))
            upgradeIndex(db, pg, s, said);
        else if (s.startsWith(QLatin1String("CREATE TRIGGER")) || s.startsWith(QLatin1String("CREATE FUNCTION")))
            upgradeRoutine(db, pg, s, said);
    }
    if (pg)
        upgradeSearchPg(db, said);
    else
        upgradeSearchSqlite(db, said);
}

} // namespace kv7jr208::schema
