// The journal program: plays the suite's host for the journal component.
#include "cli.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <utility>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // The commands with options of their own, each parsing its arguments.
    if (!args.isEmpty()) {
        using Run = int (*)(const QStringList&);
        const std::pair<const char*, Run> commands[] = {
            {"import", journalapp::runImport},
            {"export", journalapp::runExport},
            {"reverse", journalapp::runReverse},
        };
        for (const auto& [name, run] : commands) {
            if (args[0] == QLatin1String(name)) {
                QCoreApplication app(argc, argv);
                return run(args.mid(1));
            }
        }
    }

    journalapp::Options o;
    QString error;
    if (!journalapp::parse(args, o, error)) {
        std::fprintf(stderr, "journal: %s\nTry 'journal --help'.\n", qPrintable(error));
        return 2;
    }
    switch (o.command) {
    case journalapp::Options::Command::Help:
        std::fputs(qPrintable(journalapp::usage()), stdout);
        return 0;
    case journalapp::Options::Command::Version:
        std::fputs(qPrintable(journalapp::versionText()), stdout);
        return 0;
    case journalapp::Options::Command::Init: {
        QCoreApplication app(argc, argv);
        return journalapp::runInit(o);
    }
    case journalapp::Options::Command::Upgrade: {
        QCoreApplication app(argc, argv);
        return journalapp::runUpgrade(o);
    }
    case journalapp::Options::Command::Open:
        break;
    }
    // Without a display Qt would abort inside QApplication with a plugin
    // message; say plainly what is missing instead, before anything is
    // opened or created.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("journal: no display to open the register on; set DISPLAY, or run it under "
                   "xvfb-run (scripts/run does)\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("journal"));
    return journalapp::runOpen(o);
}
