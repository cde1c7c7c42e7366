// The entry window's printing of the reference document: the document
// chosen in cborefno shown in the report engine's preview.
#include "entry/frmJournal.h"

#include "component/basJournal.h"

#include <QComboBox>
#include <QRadioButton>

namespace kv7jr208 {

namespace {
// Window name under which Trap reports errors raised by the print command.
const QString kWindow = QStringLiteral("frmJournal");
} // namespace

// Previews the report for the checked voucher type, filtered by the login company and the
// reference chosen in cborefno; any error inside is reported and swallowed by Trap.
void frmJournal::cmdreport_Click()
{
    Trap(kWindow, QStringLiteral("cmdreport_Click"), [&] {
        // A type other than general needs a reference number before anything is printed.
        if (!optgeneral->isChecked() && cborefno->currentIndex() < 0) {
            MsgBox(QStringLiteral("Select the Reference No "));
            return;
        }
        // General with nothing chosen ends here without a message; general with a reference chosen
        // matches none of the branches below, so nothing is previewed.
        if (cborefno->currentIndex() < 0)
            return;
        // The reference is read as a double from the item's data; an item without data gives 0.
        const double referenceId = cborefno->currentData().toDouble();

        if (optJournal->isChecked()) {
            PreviewReport(QStringLiteral("rptjournalregister.rpt"), GIntCompanyID, referenceId,
                          QStringLiteral("Journal "));
        } else if (optReceipts->isChecked()) {
            PreviewReport(QStringLiteral("rpthqreceipt.rpt"), GIntCompanyID, referenceId, QStringLiteral("Receipts"));
        } else if (optPayments->isChecked()) {
            PreviewReport(QStringLiteral("rpthqpayment.rpt"), GIntCompanyID, referenceId, QStringLiteral("Payments"));
        } else if (optinvoice->isChecked()) {
            // The invoice goes through the window's own report control rather than PreviewReport:
            // it logs on, clears earlier settings, then sets tools, file, title and a selection
            // formula.
            const report::LogOn logOn = report::LogOn::fromSettings();
            crptreport.connection = adocon;
            crptreport.LogOnServer(logOn.dll, logOn.server, logOn.database, logOn.user, logOn.password);
            crptreport.Reset();
            crptreport.WindowTools = report::ToolPrint | report::ToolExport | report::ToolZoom
                                     | report::ToolNavigation | report::ToolPageSetup | report::ToolClose;
            crptreport.WindowMaximized = true;
            crptreport.ReportFileName = report::reportPath(QStringLiteral("rptserviceinvoice.rpt"));
            crptreport.WindowTitle = QStringLiteral("Service Invoice");
            // The formula holds only numbers written here; the engine turns
            // them into the report's bound parameters.
            crptreport.SelectionFormula = QStringLiteral("{vwServiceinvoicedetails.companyid}= ")
                                          + QString::number(GIntCompanyID)
                                          + QStringLiteral(" and {vwServiceinvoicedetails.invoiceid} =")
                                          + QString::number(referenceId, 'g', 15);
            crptreport.setAction(1, this);
        } else if (optBill->isChecked()) {
            PreviewReport(QStringLiteral("rptBillTrans.rpt"), GIntCompanyID, referenceId, QStringLiteral("Bills"));
        }
    });
}

// Opens reportFile in a new report application on adocon and previews it, with parameter 1 set to
// the login company and parameter 2 to the reference.
void frmJournal::PreviewReport(const QString& reportFile, int companyId, double referenceId, const QString& title)
{
    Q_UNUSED(companyId);  // the login company is the one shown
    auto app = std::make_shared<report::Application>(adocon);
    const report::LogOn logOn = report::LogOn::fromSettings();
    app->LogOnServer(logOn.dll, logOn.server, logOn.database, logOn.user, logOn.password);
    std::shared_ptr<report::Report> rpt = app->OpenReport(report::reportPath(reportFile));
    rpt->setParameterValue(1, GIntCompanyID);
    // Rounding through 15 significant digits drops binary noise, so 0.30000000000000004 becomes
    // 0.3, while whole ids such as 1234 pass unchanged.
    rpt->setParameterValue(2, QString::number(referenceId, 'g', 15).toDouble());
    rpt->printWindowOptions = report::ToolPrint | report::ToolExport | report::ToolZoom | report::ToolNavigation
                              | report::ToolPageSetup;
    // The window keeps the application and report in its members after this method returns,
    // replacing any earlier pair.
    crApplication = app;
    crReport = rpt;
    crReport->Preview(title, 0, 0, 1000, 1000, /*maximized*/ false, this);
}

} // namespace kv7jr208
