// A PostgreSQL server of a test's own, which the test may stop while the
// module still holds a connection to it: a cluster made with initdb in a
// temporary folder, listening on a free port of 127.0.0.1 (and a socket in
// that folder), run as the postgres user when the test runs as root. It is
// stopped and removed whatever happens.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class OwnPgServer {
public:
    OwnPgServer() = default;
    ~OwnPgServer();
    OwnPgServer(const OwnPgServer&) = delete;
    OwnPgServer& operator=(const OwnPgServer&) = delete;

    // The folder of the server programs (initdb, pg_ctl); empty when they
    // are not installed.
    static QString binaries();

    // Makes the cluster and starts the server. False with the reason when
    // it cannot.
    bool start(QString& why);
    // Stops the server at once (pg_ctl's immediate mode: the connections
    // are cut without a goodbye, as when the server fails). True when it
    // was running and has stopped.
    bool stop();

    // postgresql://postgres@127.0.0.1:port/postgres once started.
    QString url;

private:
    bool run(const QString& program, const QStringList& args, QString& output) const;
    QString m_bin;
    QTemporaryDir m_dir;
    bool m_running = false;
};

} // namespace testsupport
