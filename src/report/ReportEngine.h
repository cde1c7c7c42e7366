// The report engine: opens report files (see ReportFile.h) from the
// reports folder beside the program, fills them through the module's own
// connection with the parameter values the windows give, and shows them in
// a print preview window that can print and write PDF.
//
// Two ways in, as the windows use them:
//  - Application / Report: log on, open a report, set its parameter
//    fields by position, switch on preview tools, Preview(title, ...).
//  - ReportControl: a window's report control; file name, title and a
//    selection formula ({view.column} = number and ...), then Action = 1.
//
// The log-on values are settings (see LogOn); the engine carries them, but
// the data are read through the module's connection. The password is
// never shown, logged or written into a preview record.
#pragma once

#include "report/ReportFile.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <memory>

class QTextDocument;

namespace kv7jr208::report {

// Log-on values of the report engine. Read from the module's settings, an
// ini file (QSettings IniFormat, UserScope, "kv7jr208"/"kv7jr208"), group
// "ReportLogOn": Dll, Server, Database, User, Password; a value not set
// there has the module's default.
struct LogOn {
    QString dll;
    QString server;
    QString database;
    QString user;
    QString password;
    static LogOn fromSettings();
};

// The folder the report files are read from: the program's folder +
// "/reports", unless set otherwise (an installation that keeps them
// elsewhere, the tests). An empty folder restores the default.
QString reportsFolder();
void setReportsFolder(const QString& folder);
// A report file's full path in the reports folder.
QString reportPath(const QString& fileName);

// Tools of the preview window, switched on one by one by the caller.
enum PreviewTool : int {
    ToolPrint = 0x01,        // print button
    ToolExport = 0x02,       // write PDF
    ToolZoom = 0x04,         // zoom in, out, fit
    ToolNavigation = 0x08,   // first, previous, next, last page
    ToolPageSetup = 0x10,    // page set-up
    ToolClose = 0x20,        // close button
};

// What a preview showed: kept after every preview (lastPreview) and handed
// to the preview hook when one is set.
struct PreviewRecord {
    QString reportFile;          // full path
    QString title;               // window title
    QVariantList parameters;     // the parameter fields' values, by position
    QString selectionFormula;
    int tools = 0;               // PreviewTool flags
    QRect geometry;              // as asked; null for the engine's default
    bool maximized = false;
    QString html;                // the filled report
    QString text;                // its plain text
    QString logOnServer, logOnDatabase, logOnUser;  // never the password
};

// When a hook is set, previews are handed to it instead of being shown
// (batch runs, tests). An empty function restores the window.
using PreviewHook = std::function<void(const PreviewRecord&)>;
void setPreviewHook(PreviewHook hook);
const PreviewRecord& lastPreview();

class Application;

// An opened report.
class Report {
public:
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const ReportFile& file() const { return m_file; }
    // Parameter fields, numbered from 1 as the windows number them.
    int parameterCount() const { return int(m_file.parameters.size()); }
    void setParameterValue(int index1, const QVariant& value);
    QVariant parameterValue(int index1) const;
    // A selection formula: "{view.column} = number" terms joined by "and".
    // Each column must be a parameter of the report; the numbers become its
    // values. Anything else is refused.
    void setSelectionFormula(const QString& formula);
    QString selectionFormula() const { return m_formula; }
    // PreviewTool flags.
    int printWindowOptions = 0;

    // Fills the report (runs its queries now).
    QString renderHtml() const;
    std::unique_ptr<QTextDocument> renderDocument() const;
    void exportPdf(const QString& path) const;

    // Fills the report and shows it in a preview window that stays open
    // (not modal) until it is closed or the report is released. left, top,
    // width and height in pixels, all 0 for the engine's default size;
    // maximized shows it maximized. Returns the window, or nullptr when the
    // preview hook took the preview.
    QDialog* Preview(const QString& title, int left, int top, int width, int height, bool maximized,
                     QWidget* parent);
    QDialog* previewWindow() const { return m_window; }

private:
    friend class Application;
    Report(QSqlDatabase db, ReportFile file, LogOn logOn);

    QSqlDatabase m_db;
    ReportFile m_file;
    LogOn m_logOn;
    QVariantList m_values;
    QString m_formula;
    QPointer<QDialog> m_window;
};

// The engine's application object, working on the module's connection.
class Application {
public:
    explicit Application(const QSqlDatabase& db);
    // Takes the log-on values. Throws JournalError when the module's
    // connection is not open (the engine has nothing to read through).
    void LogOnServer(const QString& dll, const QString& server, const QString& database,
                     const QString& user, const QString& password);
    // Opens and checks a report file; throws JournalError when it is
    // missing or malformed, or when the application has not logged on.
    std::unique_ptr<Report> OpenReport(const QString& path);

private:
    QSqlDatabase m_db;
    std::optional<LogOn> m_logOn;
};

// A window's report control: set the log-on, the file, the title, the
// selection formula and the window options, then Action = 1 previews.
class ReportControl {
public:
    QSqlDatabase connection;
    QString ReportFileName;
    QString WindowTitle;
    QString SelectionFormula;
    int WindowTools = 0;             // PreviewTool flags
    bool WindowMaximized = false;

    void LogOnServer(const QString& dll, const QString& server, const QString& database,
                     const QString& user, const QString& password);
    // Forgets the settings of the last run (file, title, formula, tools)
    // and releases its report; the log-on stays.
    void Reset();
    // 1 previews; other actions are refused.
    void setAction(int action, QWidget* parent = nullptr);
    Report* report() const { return m_report.get(); }

private:
    std::optional<LogOn> m_logOn;
    std::unique_ptr<Report> m_report;
};

} // namespace kv7jr208::report
