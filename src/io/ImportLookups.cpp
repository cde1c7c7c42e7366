/*
 * Answers the voucher import's questions about one company and user, keeping each answer so that
 * the database and the rate routines are asked again only on a new key. Departments are read in
 * full on the first call, and accounts per department on first use. Account names are resolved by
 * id first, then by exact trimmed name. fillRates chains merge and currency and caches the result
 * per rate list, department and account sequence. whyNotOffered queries afresh each time, since it
 * runs only for lines already refused.
 */
#include "io/ImportLookups.h"

#include "core/Currency.h"
#include "core/JournalError.h"
#include "core/Session.h"
#include "core/Sql.h"
#include "core/voucher/JournalRules.h"
#include "core/voucher/LineRules.h"
#include "core/voucher/VoucherCommands.h"

#include <QSqlQuery>
#include <cmath>

namespace kv7jr208::io {

namespace {
// A text that is all digits names an id first.
std::optional<qint64> idText(const QString& text)
{
    // Any non-digit text fails toLongLong, and zero or a negative is refused, so "0" or "-3" is
    // then tried only as a name; " 12 " gives 12.
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}
} // namespace

Lookups::Lookups(const QSqlDatabase& db, int companyId, int userId) : m_db(db), m_company(companyId), m_user(userId) {}

bool Lookups::companyExists()
{
    return sql::scalar(m_db, QStringLiteral("SELECT 1 FROM acompanymaster WHERE CompanyID = ?"), {m_company})
        .has_value();
}

std::optional<int> Lookups::department(const QString& text)
{
    // The flag is set before the read, so later calls search only the two maps the first call
    // filled.
    if (!m_departmentsRead) {
        m_departmentsRead = true;
        QSqlQuery q = sql::run(m_db, QStringLiteral("SELECT DepartmentID, DepartmentName FROM ")
                                         + entry::kDepartmentTable + QStringLiteral(" WHERE ")
                                         + entry::kDepartmentCondition,
                               {m_company, m_user});
        while (q.next()) {
            const int id = int(sql::toInt(q.value(0)));
            const QString name = sql::text(q.value(1));
            m_departments.insert(id, name);
            // QHash::insert replaces, so when two departments share a name, the one read last
            // answers to it.
            m_departmentNames.insert(name, id);
        }
    }
    // The id is tried first: text "7" returns department 7 even when another department is named
    // "7".
    if (const auto id = idText(text); id && m_departments.contains(int(*id)))
        return int(*id);
    const auto byName = m_departmentNames.constFind(text.trimmed());
    if (byName != m_departmentNames.constEnd())
        return *byName;
    return std::nullopt;
}

const Lookups::Accounts& Lookups::accounts(int departmentId)
{
    // Each department's offered accounts are read once and kept for the rest of the import.
    auto it = m_accounts.find(departmentId);
    if (it != m_accounts.end())
        return *it;
    Accounts a;
    QSqlQuery q = sql::run(m_db, QStringLiteral("SELECT a.AccountID, a.AccountDesc FROM ") + lines::kOfferedAccountTables
                                     + QStringLiteral(" WHERE ") + lines::kOfferedAccountCondition,
                           lines::offeredAccountBinds(m_company, departmentId));
    while (q.next()) {
        // The head as the editor's list shows it (trimmed text).
        const Account account{sql::toInt(q.value(0)), sql::text(q.value(1))};
        a.byId.insert(account.id, account);
        // As with departments, a repeated account head keeps the account read last.
        a.byName.insert(account.head, account);
    }
    // The copy stored in m_accounts is what is returned, so the next call for this department
    // takes the cached branch.
    return *m_accounts.insert(departmentId, a);
}

std::optional<Lookups::Account> Lookups::account(int departmentId, const QString& text)
{
    const Accounts& a = accounts(departmentId);
    if (const auto id = idText(text)) {
        const auto it = a.byId.constFind(*id);
        if (it != a.byId.constEnd())
            return *it;
    }
    const auto it = a.byName.constFind(text.trimmed());
    if (it != a.byName.constEnd())
        return *it;
    return std::nullopt;
}

QString Lookups::whyNotOffered(int departmentId, const QString& text)
{
    const QString name = text.trimmed();
    const auto id = idText(name);
    // When the text is no number, 0 is bound for the id. The ORDER BY puts an id match before a
    // name match, so "15" picks account 15 over an account described "15".
    QSqlQuery q = sql::run(m_db, QStringLiteral(
        "SELECT a.AccountID, a.AccountDesc, a.active, "
        "CASE WHEN a.groupid IN (SELECT bankgroupID FROM asettings WHERE CompanyID = a.CompanyID) "
        "OR a.groupid IN (SELECT CashGroupID FROM asettings WHERE CompanyID = a.CompanyID) THEN 1 ELSE 0 END, "
        "CASE WHEN EXISTS (SELECT 1 FROM adepcontrolaccounts c WHERE c.companyid = a.CompanyID "
        "AND c.controlaccid = a.AccountID AND c.maindepid = ?) THEN 1 ELSE 0 END "
        "FROM AACCOUNTMASTER a WHERE a.CompanyID = ? AND (a.AccountID = ? OR a.AccountDesc = ?) "
        "ORDER BY CASE WHEN a.AccountID = ? THEN 0 ELSE 1 END"),
        {departmentId, m_company, id.value_or(0), name, id.value_or(0)});
    if (!q.next())
        return QStringLiteral("\"%1\" is no account of company %2").arg(name).arg(m_company);
    const QString head = sql::text(q.value(1));
    // Reasons are tried in this order: a control account of the department, then bank or cash,
    // then inactive, then the generic text.
    if (sql::toInt(q.value(4)) == 1)
        return QStringLiteral("\"%1\" is a control account of department %2: its lines come from the document a "
                              "voucher is raised against, which a file does not carry")
            .arg(head)
            .arg(departmentId);
    if (sql::toInt(q.value(3)) == 1)
        return QStringLiteral("\"%1\" is a bank or cash account, which a journal voucher does not take").arg(head);
    if (!sql::flag(q.value(2)))
        return QStringLiteral("\"%1\" is not active").arg(head);
    return QStringLiteral("\"%1\" is no account the line editor offers for department %2").arg(head).arg(departmentId);
}

// The import uses this count to cap a voucher's rows, because no account may appear twice in a
// voucher.
int Lookups::accountCount(int departmentId) { return int(accounts(departmentId).byId.size()); }

// MergeRate on the working list, as the windows call it (it falls back on
// GStrExchangeRates); the same list, kind and party give the same result
// within the import, so each is asked once.
QString Lookups::merge(const QString& list, const QString& kind, int id)
{
    // The key is, for example, "<list>|D12" for department 12.
    const QString key = list + QLatin1Char('|') + kind + QString::number(id);
    const auto it = m_merged.constFind(key);
    if (it != m_merged.constEnd())
        return *it;
    // The global is set to the list before MergeRate so that its fallback reads this list, and to
    // the merged result after.
    GStrExchangeRates = list;
    const QString merged = MergeRate(list, kind, id);
    GStrExchangeRates = merged;
    m_merged.insert(key, merged);
    return merged;
}

int Lookups::currency(const QString& kind, int id)
{
    const QString key = kind + QString::number(id);
    const auto it = m_currencies.constFind(key);
    if (it != m_currencies.constEnd())
        return *it;
    // The currency of a party is cached per kind and id, for example "Z" with the company id for
    // the company's own currency.
    return *m_currencies.insert(key, PartyCurrency(kind, id));
}

QString Lookups::rateListFault(const QString& list)
{
    RateList rates;
    try {
        rates = parseRateList(list);
    } catch (const JournalError& e) {
        // A list that does not parse is reported with the parser's own description.
        return e.description;
    }
    if (!m_companyCurrencies) {
        // The company's currency ids are read once, and only when a file carries its own rate
        // list.
        m_companyCurrencies.emplace();
        QSqlQuery q = sql::run(m_db, QStringLiteral("SELECT CurrencyID FROM acurrencymaster WHERE CompanyID = ?"),
                               {m_company});
        while (q.next())
            m_companyCurrencies->insert(int(sql::toInt(q.value(0))), true);
    }
    const int base = currency(QStringLiteral("Z"), m_company);
    for (qsizetype i = 0; i < rates.ids.size(); ++i) {
        // A non-numeric id reads as 0 and is then checked like any other id.
        const int id = rates.ids[i].trimmed().toInt();
        if (!m_companyCurrencies->contains(id))
            return QStringLiteral("currency %1 is not one of the company's").arg(rates.ids[i].trimmed());
        bool ok = false;
        const double rate = rates.rates[i].trimmed().toDouble(&ok);
        // This refuses text, NaN, infinity, zero and negatives, for example "abc", "0" and "-1.5".
        if (!ok || !std::isfinite(rate) || rate <= 0)
            return QStringLiteral("the rate \"%1\" of currency %2 is not a positive number")
                .arg(rates.rates[i].trimmed(), rates.ids[i].trimmed());
        // The comparison is on the parsed value, so "1.00" passes for the base currency.
        if (id == base && rate != 1)
            return QStringLiteral("the company's own currency %1 has the rate %2 instead of 1")
                .arg(id)
                .arg(rates.rates[i].trimmed());
    }
    return QString();
}

void Lookups::fillRates(voucher::Voucher& v)
{
    // The rates follow from the list the voucher starts with, the
    // department and the lines' accounts in order: vouchers alike in these
    // share them.
    const int department = v.departmentId.value_or(0);
    // Every blank list becomes empty text, so vouchers without their own list share keys.
    const QString own = isBlankRateList(v.exchangeRates) ? QString() : v.exchangeRates.trimmed();
    // The key: the list's text, then the department's and the accounts' ids
    // as raw bytes (one allocation, where a text of numbers took one each).
    QByteArray key = own.toUtf8();
    key.reserve(key.size() + qsizetype(sizeof(qint64)) * qsizetype(v.lines.size() + 2));
    // The NUL ends the text, and each id follows as 8 bytes. Department 3 with accounts 10 and 11
    // adds 24 bytes after it.
    key.append('\0');
    auto put = [&](qint64 id) { key.append(reinterpret_cast<const char*>(&id), sizeof id); };
    put(department);
    for (const voucher::Line& l : v.lines)
        put(l.accountId);
    auto known = m_rates.constFind(key);
    if (known == m_rates.constEnd()) {
        // The company's current rates are read once and used for every voucher that has no list of
        // its own.
        if (!m_companyRates)
            m_companyRates = CompanyRates();
        // The merge order is company, then department, then each line account in line order.
        QString list = merge(own.isEmpty() ? *m_companyRates : own, QStringLiteral("Z"), m_company);
        list = merge(list, QStringLiteral("D"), department);
        for (const voucher::Line& l : v.lines)
            list = merge(list, QStringLiteral("A"), int(l.accountId));
        const RateList rates = parseRateList(list);
        const int departmentCurrency = currency(QStringLiteral("D"), department);
        // Both factors are taken from the merged list, measured from the department's currency:
        // first to the company's currency, then to itself.
        known = m_rates.insert(key, Rates{list.trimmed(),
                                          rateFactor(rates, departmentCurrency, currency(QStringLiteral("Z"), m_company)),
                                          rateFactor(rates, departmentCurrency, departmentCurrency)});
    }
    v.exchangeRates = known->list;
    v.exchangeRate = known->exchangeRate;
    v.depExRates = known->depExRates;
}

bool Lookups::autoConfirm()
{
    // Read once for the whole import.
    if (!m_autoConfirm)
        m_autoConfirm = commands::autoConfirm(m_db);
    return *m_autoConfirm;
}

} // namespace kv7jr208::io
