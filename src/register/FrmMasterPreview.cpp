// The register's preview of the selected voucher through the report engine.
#include "register/FrmMaster.h"

#include "component/basJournal.h"
#include "report/ReportEngine.h"

namespace kv7jr208 {

void FrmMaster::cmdpreview_Click()
{
    Trap(QStringLiteral("FrmMaster"), QStringLiteral("cmdPreview_click"), [&] {
        WaitCursor wait;
        auto app = std::make_shared<report::Application>(adocon);
        const report::LogOn logOn = report::LogOn::fromSettings();
        app->LogOnServer(logOn.dll, logOn.server, logOn.database, logOn.user, logOn.password);
        std::shared_ptr<report::Report> rpt =
            app->OpenReport(report::reportPath(QStringLiteral("rptjournalregister.rpt")));
        // Parameter 1 the company, parameter 2 the voucher id of the current row.
        rpt->setParameterValue(1, GIntCompanyID);
        rpt->setParameterValue(2, TextMatrix(Row(), 0).trimmed().toDouble());
        rpt->printWindowOptions =
            report::ToolPrint | report::ToolExport | report::ToolZoom | report::ToolNavigation;
        // The new objects replace the last preview's (and close its window)
        // only once the report has opened.
        crApplication = app;
        crReport = rpt;
        crReport->Preview(QStringLiteral("Journal"), 0, 0, 0, 0, /*maximized*/ true, this);
    });
}

} // namespace kv7jr208
