// What the file import looks up once and keeps for the whole file: the
// departments the user may post to, the accounts the line editor offers
// for each department, the company's rates and the currencies of its
// departments. Every look-up goes through the core's own lists and rate
// routines; only their results are kept, so that a file of thousands of
// vouchers asks the database each question once.
#pragma once

#include "core/voucher/Voucher.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kv7jr208::io {

class Lookups {
public:
    Lookups(const QSqlDatabase& db, int companyId, int userId);

    bool companyExists();

    // The department named by the text (its id, else its exact name) among
    // those the entry window offers the user; nullopt when none.
    std::optional<int> department(const QString& text);

    struct Account {
        qint64 id = 0;
        QString head;
    };
    // The account named by the text (its id, else its exact name) among
    // those the line editor offers for the department; nullopt when none.
    std::optional<Account> account(int departmentId, const QString& text);
    // Why the line editor does not offer the account the text names for the
    // department, for the error line: a control account of the department
    // (its lines come from a document), a bank or cash account, an
    // inactive one, or no account of the company.
    QString whyNotOffered(int departmentId, const QString& text);
    // How many accounts the line editor offers for the department.
    int accountCount(int departmentId);

    // Why a voucher's rate list from the file cannot be taken (empty when
    // it can): it reads as a rate list, lists currencies of the company,
    // each rate a positive number, the company's own currency at 1.
    QString rateListFault(const QString& list);

    // The voucher's rates as the entry window builds them: the list the
    // voucher holds (a file's own list, as an edited voucher keeps its
    // rates) or, when blank, the company's current rates as for a new
    // voucher; with the company's, the department's and each line
    // account's currency merged in (MergeRate: a listed currency keeps its
    // rate, a missing one comes at its current rate), and the factors
    // drawn from that list.
    void fillRates(voucher::Voucher& v);

    // Vouchers are confirmed when they are saved.
    bool autoConfirm();

private:
    struct Accounts {
        QHash<qint64, Account> byId;
        QHash<QString, Account> byName;
    };
    const Accounts& accounts(int departmentId);
    QString merge(const QString& list, const QString& kind, int id);
    int currency(const QString& kind, int id);

    QSqlDatabase m_db;
    int m_company, m_user;
    bool m_departmentsRead = false;
    QHash<int, QString> m_departments;       // id -> name
    QHash<QString, int> m_departmentNames;   // name -> id
    QHash<int, Accounts> m_accounts;
    std::optional<QString> m_companyRates;
    QHash<QString, QString> m_merged;        // list, kind and id -> merged list
    QHash<QString, int> m_currencies;        // kind and id -> currency
    struct Rates {
        QString list;
        double exchangeRate = 1, depExRates = 1;
    };
    QHash<QByteArray, Rates> m_rates;        // own list, department and accounts -> rates
    std::optional<bool> m_autoConfirm;
    std::optional<QHash<int, bool>> m_companyCurrencies;  // the company's currency ids
};

} // namespace kv7jr208::io
