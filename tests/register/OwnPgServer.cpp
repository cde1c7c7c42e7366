/*
 * Runs a throwaway PostgreSQL cluster for tests. start finds the newest installed server programs,
 * makes a cluster with initdb in the temporary folder, picks a free loopback port and starts the
 * server with pg_ctl, setting url only on success. Every program goes through run, which merges
 * stdout and stderr, waits up to two minutes and, under root, runs the program as postgres through
 * runuser. stop, which the destructor also calls, does nothing unless m_running is set.
 */
#include "OwnPgServer.h"

#include <QCollator>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace testsupport {

namespace {
// A port of 127.0.0.1 that nothing listens on now: the system's pick for
// a socket bound to port 0.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // A socket that cannot be made yields port 0, which start reports as no free port.
    if (s < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    // Binding to port 0 lets the system choose; getsockname reads back the port it chose.
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

bool asRoot() { return ::geteuid() == 0; }
} // namespace

QString OwnPgServer::binaries()
{
    // Debian keeps each major version in its own folder; the newest wins.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric collation puts "9" before "10", so walking the list from the back tries the highest
    // version first; plain text order would put "10" before "9".
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        if (QFileInfo::exists(bin + QStringLiteral("/pg_ctl")) && QFileInfo::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    // The PATH fallback needs both pg_ctl and initdb to be found, and returns the folder of
    // pg_ctl.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
    if (!onPath.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("initdb")).isEmpty())
        return QFileInfo(onPath).absolutePath();
    return QString();
}

bool OwnPgServer::run(const QString& program, const QStringList& args, QString& output) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The server refuses to run as root: as root it runs as postgres.
    if (asRoot())
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                       QStringLiteral("--"), m_bin + '/' + program}
                                               + args);
    else
        p.start(m_bin + '/' + program, args);
    // The wait is 120000 ms; the output is read either way so the caller can show it in its
    // reason.
    const bool finished = p.waitForFinished(120000);
    output = QString::fromLocal8Bit(p.readAll()).trimmed();
    // On timeout the process is killed and waited for, and the call counts as failed.
    if (!finished) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    // A crash or a nonzero exit code counts as failure.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool OwnPgServer::start(QString& why)
{
    m_bin = binaries();
    if (m_bin.isEmpty()) {
        why = QStringLiteral("the PostgreSQL server programs are not installed");
        return false;
    }
    if (!m_dir.isValid()) {
        why = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return false;
    }
    if (asRoot()) {
        const passwd* pg = ::getpwnam("postgres");
        if (!pg) {
            why = QStringLiteral("running as root and there is no postgres user to run the server");
            return false;
        }
        // Under root, initdb and pg_ctl run as postgres, so that user must own the folder to write
        // the data, log and socket there.
        if (::chown(QFile::encodeName(m_dir.path()).constData(), pg->pw_uid, pg->pw_gid) != 0) {
            why = QStringLiteral("cannot hand the temporary folder to the postgres user");
            return false;
        }
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    QString output;
    // Trust authentication lets the test connect as postgres without a password.
    if (!run(QStringLiteral("initdb"), {QStringLiteral("-D"), data, QStringLiteral("--auth=trust"),
                                        QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
                                        QStringLiteral("UTF8")},
             output)) {
        why = QStringLiteral("initdb failed: ") + output;
        return false;
    }
    const int port = freePort();
    if (port <= 0) {
        why = QStringLiteral("no free port on 127.0.0.1");
        return false;
    }
    // -k puts the server's Unix socket in the temporary folder; fsync=off skips flushing to disk.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                                .arg(port)
                                .arg(m_dir.path());
    m_running = true;  // stopped from here on, even if the start fails half way
    if (!run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data, QStringLiteral("-l"),
                                        m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                                        QStringLiteral("-o"), options, QStringLiteral("start")},
             output)) {
        why = QStringLiteral("the server did not start: ") + output;
        return false;
    }
    url = QStringLiteral("postgresql://postgres@127.0.0.1:%1/postgres").arg(port);
    return true;
}

bool OwnPgServer::stop()
{
    if (!m_running)
        return false;
    // Cleared before pg_ctl runs, so a failed stop is not tried again by the destructor.
    m_running = false;
    QString output;
    return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
                                          QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")},
               output);
}

OwnPgServer::~OwnPgServer() { stop(); }

} // namespace testsupport
