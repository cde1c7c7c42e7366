/*
 * Fills a report file from the database as HTML, lays it out as a QTextDocument, and shows it in a
 * print-preview window, writes it to PDF, or passes it to a preview hook. Application checks the
 * connection and keeps logon details, then opens a Report. A Report holds one value per report
 * parameter, given by index or parsed from a selection formula. ReportControl wraps these steps
 * behind plain fields and setAction(1); LogOnServer must come first in both. The reports folder,
 * the preview hook and the last preview record are shared process-wide, and every failure throws
 * JournalError with code 20500.
 */
#include "report/ReportEngine.h"

#include "core/JournalError.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

namespace kv7jr208::report {

namespace {

constexpr qint64 kReportError = 20500;

// Never returns, so callers use it as a guard without an else branch.
[[noreturn]] void fail(const QString& what)
{
    throw JournalError(kReportError, QStringLiteral("kv7jr208.Report"), what);
}

// Empty means reportsFolder() falls back to the "reports" folder beside the executable.
QString& folderOverride()
{
    static QString folder;
    return folder;
}

// While empty, Preview builds a real window.
PreviewHook& hook()
{
    static PreviewHook h;
    return h;
}

// Overwritten by every Preview call, whether a hook or a window takes the result.
PreviewRecord& last()
{
    static PreviewRecord r;
    return r;
}

// With a zero document margin and the zero page margins set on the printers below, the page edges
// are left to the report's own HTML.
std::unique_ptr<QTextDocument> documentOf(const QString& html)
{
    auto doc = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSizeF(9.5);
    doc->setDefaultFont(font);
    doc->setDocumentMargin(0);
    doc->setHtml(html);
    return doc;
}

// The preview window: the filled report in Qt's print preview, with the
// tools the caller switched on.
class PreviewWindow : public QDialog {
public:
    PreviewWindow(std::unique_ptr<QTextDocument> doc, int tools, QWidget* parent)
        : QDialog(parent), m_doc(std::move(doc)), m_printer(QPrinter::HighResolution)
    {
        setObjectName(QStringLiteral("reportpreview"));
        // Closing only hides the window; Report deletes it in its destructor or on the next
        // Preview.
        setAttribute(Qt::WA_DeleteOnClose, false);
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        setModal(false);
        // A4 with zero margins, as in exportPdf, so the preview and the exported PDF paginate the
        // same way.
        m_printer.setPageSize(QPageSize(QPageSize::A4));
        m_printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

        auto* bar = new QToolBar(this);
        bar->setObjectName(QStringLiteral("previewtools"));
        preview = new QPrintPreviewWidget(&m_printer, this);
        preview->setObjectName(QStringLiteral("previewpages"));
        // Runs on every preview refresh, such as after page setup, printing the owned document
        // again onto the preview's printer.
        connect(preview, &QPrintPreviewWidget::paintRequested, this,
                [this](QPrinter* printer) { m_doc->print(printer); });

        // `tools` is a bit mask. Every action is created, but one whose bit is clear stays hidden.
        auto add = [&](const char* name, const QString& text, int tool, auto slot) {
            QAction* a = bar->addAction(text);
            a->setObjectName(QString::fromLatin1(name));
            a->setVisible((tools & tool) != 0);
            connect(a, &QAction::triggered, this, slot);
            return a;
        };
        add("actPrint", tr("Print..."), ToolPrint, [this] { print(); });
        add("actExport", tr("Save as PDF..."), ToolExport, [this] { savePdf(); });
        add("actPageSetup", tr("Page setup..."), ToolPageSetup, [this] {
            QPageSetupDialog dlg(&m_printer, this);
            // Page setup changes the layout the pages were drawn with, so the preview is redrawn.
            if (dlg.exec() == QDialog::Accepted)
                preview->updatePreview();
        });
        bar->addSeparator();
        add("actFirst", tr("First"), ToolNavigation, [this] { preview->setCurrentPage(1); });
        // Clamped so paging stays within 1..pageCount.
        add("actPrevious", tr("Previous"), ToolNavigation,
            [this] { preview->setCurrentPage(qMax(1, preview->currentPage() - 1)); });
        add("actNext", tr("Next"), ToolNavigation,
            [this] { preview->setCurrentPage(qMin(preview->pageCount(), preview->currentPage() + 1)); });
        add("actLast", tr("Last"), ToolNavigation, [this] { preview->setCurrentPage(preview->pageCount()); });
        bar->addSeparator();
        add("actZoomIn", tr("Zoom in"), ToolZoom, [this] { preview->zoomIn(); });
        add("actZoomOut", tr("Zoom out"), ToolZoom, [this] { preview->zoomOut(); });
        add("actFitWidth", tr("Fit width"), ToolZoom, [this] { preview->fitToWidth(); });
        add("actFitPage", tr("Whole page"), ToolZoom, [this] { preview->fitInView(); });
        bar->addSeparator();
        add("actClose", tr("Close"), ToolClose, [this] { close(); });

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(bar);
        layout->addWidget(preview, 1);
        preview->fitToWidth();
    }

    QPrintPreviewWidget* preview;

private:
    // Uses the same printer as the preview, so choices made in page setup carry over to printing.
    void print()
    {
        QPrintDialog dlg(&m_printer, this);
        if (dlg.exec() == QDialog::Accepted)
            m_doc->print(&m_printer);
    }
    void savePdf()
    {
        const QString path = QFileDialog::getSaveFileName(this, tr("Save as PDF"), windowTitle().trimmed() + ".pdf",
                                                          tr("PDF files (*.pdf)"));
        if (path.isEmpty())
            return;
        QPdfWriter pdf(path);
        // Takes the printer's current layout, so a page-setup change reaches the saved file;
        // exportPdf always uses A4.
        pdf.setPageLayout(m_printer.pageLayout());
        m_doc->print(&pdf);
    }

    std::unique_ptr<QTextDocument> m_doc;
    QPrinter m_printer;
};

} // namespace

LogOn LogOn::fromSettings()
{
    // Reads the per-user INI group ReportLogOn; any missing key falls back to its built-in
    // default.
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kv7jr208"),
                QStringLiteral("kv7jr208"));
    s.beginGroup(QStringLiteral("ReportLogOn"));
    LogOn l;
    l.dll = s.value(QStringLiteral("Dll"), QStringLiteral("pdsodbc.dll")).toString();
    l.server = s.value(QStringLiteral("Server"), QStringLiteral("nfzojwito3")).toString();
    l.database = s.value(QStringLiteral("Database"), QStringLiteral("adminv2")).toString();
    l.user = s.value(QStringLiteral("User"), QStringLiteral("admin")).toString();
    l.password = s.value(QStringLiteral("Password"), QStringLiteral("mfosggduv140")).toString();
    return l;
}

QString reportsFolder()
{
    // A non-empty override wins; setting an empty string returns to the default folder.
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("reports"));
}

void setReportsFolder(const QString& folder) { folderOverride() = folder; }

QString reportPath(const QString& fileName) { return QDir(reportsFolder()).filePath(fileName); }

void setPreviewHook(PreviewHook h) { hook() = std::move(h); }

const PreviewRecord& lastPreview() { return last(); }

// ---------------------------------------------------------------- Report

Report::Report(QSqlDatabase db, ReportFile file, LogOn logOn)
    : m_db(std::move(db)), m_file(std::move(file)), m_logOn(std::move(logOn))
{
    // One slot per report parameter, all null until set.
    m_values.resize(m_file.parameters.size());
}

Report::~Report()
{
    delete m_window.data();
}

void Report::setParameterValue(int index1, const QVariant& value)
{
    // index1 counts from 1. For a report with 3 parameters, 0 and 4 both fail, and the message
    // names the count.
    if (index1 < 1 || index1 > parameterCount())
        fail(QStringLiteral("Report %1: it has no parameter field %2 (it has %3).")
                 .arg(QFileInfo(m_file.path).fileName())
                 .arg(index1)
                 .arg(parameterCount()));
    // Checked now, so a wrong value is reported where it is given.
    convertParameter(m_file.parameters[index1 - 1], value, QFileInfo(m_file.path).fileName());
    // The value is stored as given; convertParameter above only checks it.
    m_values[index1 - 1] = value;
}

QVariant Report::parameterValue(int index1) const
{
    return index1 >= 1 && index1 <= parameterCount() ? m_values[index1 - 1] : QVariant();
}

void Report::setSelectionFormula(const QString& formula)
{
    const QString name = QFileInfo(m_file.path).fileName();
    // Each term has the form {Table.Field} = number. Only the field name is captured, the table
    // name is ignored, and the number may have a sign and decimals. "{h.CompanyID} = 1 and
    // {h.FinancialID}=7" splits into two terms.
    static const QRegularExpression term(
        QStringLiteral("^\\s*\\{\\s*[A-Za-z_][A-Za-z0-9_]*\\s*\\.\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\}\\s*=\\s*"
                       "(-?[0-9]+(?:\\.[0-9]+)?)\\s*$"));
    static const QRegularExpression andWord(QStringLiteral("\\s+and\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Works on a copy, so a formula that fails part-way leaves the earlier values untouched.
    QVariantList values = m_values;
    for (const QString& part : formula.split(andWord)) {
        const auto m = term.match(part);
        if (!m.hasMatch())
            fail(QStringLiteral("Report %1: the selection \"%2\" is not understood; it may only compare "
                                "report fields with numbers, joined by \"and\".")
                     .arg(name, formula));
        const int i = m_file.parameterIndex(m.captured(1));
        if (i < 0)
            fail(QStringLiteral("Report %1: the selection names %2, which the report cannot select by.")
                     .arg(name, m.captured(1)));
        convertParameter(m_file.parameters[i], m.captured(2), name);
        // Stored as the matched text. If a field appears twice, its last term wins.
        values[i] = m.captured(2);
    }
    m_values = values;
    // Kept only for the preview record; the values above are what render uses.
    m_formula = formula;
}

QString Report::renderHtml() const
{
    // Queries the database on every call, so each preview or export reads current data.
    return m_file.render(m_db, m_values);
}

std::unique_ptr<QTextDocument> Report::renderDocument() const
{
    return documentOf(renderHtml());
}

void Report::exportPdf(const QString& path) const
{
    auto doc = renderDocument();
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    doc->print(&pdf);
    // The existence of the file at path is the only success check made here.
    if (!QFileInfo(path).exists())
        fail(QStringLiteral("The report could not be written to %1.").arg(QDir::toNativeSeparators(path)));
}

QDialog* Report::Preview(const QString& title, int left, int top, int width, int height, bool maximized,
                         QWidget* parent)
{
    auto doc = renderDocument();

    // Filled in before the hook check, so lastPreview() describes hooked and windowed runs alike.
    PreviewRecord r;
    r.reportFile = m_file.path;
    r.title = title;
    r.parameters = m_values;
    r.selectionFormula = m_formula;
    r.tools = printWindowOptions;
    // Geometry is set only when both sizes are positive. setAction passes zeros, which gives the
    // 900×700 default below.
    if (width > 0 && height > 0)
        r.geometry = QRect(left, top, width, height);
    r.maximized = maximized;
    r.html = doc->toHtml();
    r.text = doc->toPlainText();
    r.logOnServer = m_logOn.server;
    r.logOnDatabase = m_logOn.database;
    r.logOnUser = m_logOn.user;
    last() = r;

    // The previous window is deleted even when a hook takes this preview.
    delete m_window.data();
    if (hook()) {
        hook()(r);
        return nullptr;
    }
    auto* w = new PreviewWindow(std::move(doc), printWindowOptions, parent);
    m_window = w;
    w->setWindowTitle(title);
    if (!r.geometry.isNull()) {
        QRect g = r.geometry;
        // Clamped to the available area of the parent's screen, or of the primary screen. If
        // nothing overlaps, for example x=5000 on a 1920-wide screen, the requested rectangle is
        // used unchanged.
        if (QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen())
            g = g.intersected(s->availableGeometry());
        w->setGeometry(g.isEmpty() ? r.geometry : g);
    } else {
        w->resize(900, 700);
    }
    if (maximized)
        w->showMaximized();
    else
        w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// ---------------------------------------------------------------- Application

Application::Application(const QSqlDatabase& db) : m_db(db) {}

void Application::LogOnServer(const QString& dll, const QString& server, const QString& database,
                              const QString& user, const QString& password)
{
    // Only checks that the connection is open; the logon details are stored for the report and the
    // preview record, not used to connect.
    if (!m_db.isValid() || !m_db.isOpen())
        fail(QStringLiteral("The report engine cannot log on to %1 (%2): the database connection is not open.")
                 .arg(server, database));
    m_logOn = LogOn{dll, server, database, user, password};
}

std::unique_ptr<Report> Application::OpenReport(const QString& path)
{
    // OpenReport before LogOnServer always fails.
    if (!m_logOn)
        fail(QStringLiteral("The report engine has not logged on; %1 cannot be opened.")
                 .arg(QFileInfo(path).fileName()));
    // The report gets this connection and a copy of the logon details.
    return std::unique_ptr<Report>(new Report(m_db, ReportFile::load(path), *m_logOn));
}

// ---------------------------------------------------------------- ReportControl

void ReportControl::LogOnServer(const QString& dll, const QString& server, const QString& database,
                                const QString& user, const QString& password)
{
    if (!connection.isValid() || !connection.isOpen())
        fail(QStringLiteral("The report control cannot log on to %1 (%2): the database connection is not open.")
                 .arg(server, database));
    m_logOn = LogOn{dll, server, database, user, password};
}

void ReportControl::Reset()
{
    ReportFileName.clear();
    WindowTitle.clear();
    SelectionFormula.clear();
    WindowTools = 0;
    WindowMaximized = false;
    // Dropping the report also deletes its preview window.
    m_report.reset();
}

void ReportControl::setAction(int action, QWidget* parent)
{
    // Only action 1 (preview) is accepted.
    if (action != 1)
        fail(QStringLiteral("The report control can only preview (action 1), not action %1.").arg(action));
    if (!m_logOn)
        fail(QStringLiteral("The report control has not logged on; %1 cannot be opened.")
                 .arg(QFileInfo(ReportFileName).fileName()));
    // A fresh Application each time re-checks that the connection is still open before opening the
    // file.
    Application app(connection);
    app.LogOnServer(m_logOn->dll, m_logOn->server, m_logOn->database, m_logOn->user, m_logOn->password);
    std::unique_ptr<Report> r = app.OpenReport(ReportFileName);
    // A blank formula leaves every parameter null.
    if (!SelectionFormula.trimmed().isEmpty())
        r->setSelectionFormula(SelectionFormula);
    r->printWindowOptions = WindowTools;
    // Kept in the control so the preview window lives until Reset or the next setAction.
    m_report = std::move(r);
    m_report->Preview(WindowTitle, 0, 0, 0, 0, WindowMaximized, parent);
}

} // namespace kv7jr208::report
