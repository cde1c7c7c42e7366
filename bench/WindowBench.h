// The module's windows on a demo database of a bench's own: the database
// made in a temporary folder with the demo company, its login as the
// session's values (all rights), and the host's audit trail and form theme
// in place for the windows to use. Lives as long as the bench's main.
#pragma once

#include "BenchSupport.h"

#include "component/basJournal.h"
#include "core/Demo.h"
#include "host/clsAuditTrail.h"
#include "host/clsFormTheme.h"

#include <QDateTime>

namespace bench {

struct DemoWindows {
    QSqlDatabase db;
    kv7jr208::demo::Login login;
    kv7jr208::clsAuditTrail audit;
    kv7jr208::clsFormTheme theme;

    // False (the reason printed) when the database cannot be made.
    bool open(const QTemporaryDir& dir, const QString& file)
    {
        using namespace kv7jr208;
        db = scratchDatabase(dir, file);
        if (!db.isValid())
            return false;
        demo::populate(db);
        login = demo::defaultLogin(db);
        GIntCompanyID = login.companyId;
        GIntUserID = login.userId;
        GIntFinancialID = login.financialId;
        GIntDepartmentID = login.departmentId;
        GDtProcessDate = QDateTime(login.processDate, QTime(0, 0));
        GStrUserRights = QStringLiteral("NEDUPI");
        GObjAuditTrail = &audit;
        GObjFormTheme = &theme;
        return true;
    }
};

} // namespace bench
