// Faults from outside the module while a voucher is saved: the disk of a
// SQLite database fills up, the database cannot be written, another writer
// holds it past the wait, the PostgreSQL session is ended under the save.
// Each save is refused with one message, writes nothing (no voucher, no
// line, no number used up), and the windows stay usable: a second try
// after the fault is gone saves, the register closes.
//
// The SQLite cases mount small file systems of their own (a tmpfs, a
// read-only view of it) in the test's own mount namespace, which needs
// root; without it they are skipped.
#include "Modal.h"
#include "WindowLogin.h"
#include "TestDb.h"

#include "component/basJournal.h"
#include "core/Connection.h"
#include "core/Sql.h"
#include "core/TextLimits.h"
#include "core/VoucherStore.h"
#include "core/voucher/Numbering.h"
#include "entry/frmJournal.h"
#include "register/FrmMaster.h"

#include <QApplication>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

using namespace kv7jr208;
using testsupport::TestDb;
using Line = frmJournal::Line;

namespace {
const QDate kToday(2026, 6, 15);

void login()
{
    testsupport::logIn({.user = 1,
                        .department = 1,
                        .processDate = kToday,
                        .rights = QStringLiteral("NEDUPI"),
                        .newEditFlag = QStringLiteral("N")});
}

qint64 count(const QSqlDatabase& db, const QString& sql)
{
    return sql::toInt(sql::scalar(db, sql).value_or(QVariant()));
}

// What a save must not leave behind: the voucher and line counts.
struct Counts {
    qint64 vouchers = 0, lines = 0;
    explicit Counts(const QSqlDatabase& db)
        : vouchers(count(db, QStringLiteral("SELECT count(*) FROM JournalTransHeader"))),
          lines(count(db, QStringLiteral("SELECT count(*) FROM JournalTransDetails")))
    {}
    bool operator==(const Counts&) const = default;
};

QString integrity(const QSqlDatabase& db)
{
    return sql::text(sql::scalar(db, QStringLiteral("PRAGMA integrity_check")).value_or(QVariant()));
}

// A file system of the test's own: a tmpfs of a few MiB at a temporary
// folder, and on demand a read-only view of it (a bind mount remounted
// read-only; as root a file's mode does not stop a write, a read-only
// mount does). Both are unmounted whatever happens.
class SmallDisk {
public:
    ~SmallDisk()
    {
        // Detached: a connection the test failed to close does not keep
        // the mounts (or the folder) behind.
        if (m_view)
            umount2(qPrintable(viewPath()), MNT_DETACH);
        if (m_disk)
            umount2(qPrintable(diskPath()), MNT_DETACH);
    }
    bool mount(int sizeKiB, QString& why)
    {
        if (geteuid() != 0) {
            why = QStringLiteral("mounting a small file system needs root");
            return false;
        }
        if (!m_dir.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("disk"))
            || !QDir(m_dir.path()).mkpath(QStringLiteral("view"))) {
            why = QStringLiteral("no temporary folder");
            return false;
        }
        const QByteArray options = "size=" + QByteArray::number(sizeKiB) + "k";
        if (::mount("tmpfs", qPrintable(diskPath()), "tmpfs", 0, options.constData()) != 0) {
            why = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        m_disk = true;
        return true;
    }
    bool mountReadOnlyView(QString& why)
    {
        if (::mount(qPrintable(diskPath()), qPrintable(viewPath()), nullptr, MS_BIND, nullptr) != 0) {
            why = QStringLiteral("cannot bind the disk: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        m_view = true;
        if (::mount(nullptr, qPrintable(viewPath()), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            why = QStringLiteral("cannot make the view read-only: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        return true;
    }
    QString diskPath() const { return m_dir.filePath(QStringLiteral("disk")); }
    QString viewPath() const { return m_dir.filePath(QStringLiteral("view")); }

private:
    QTemporaryDir m_dir;
    bool m_disk = false;
    bool m_view = false;
};

// A file that takes the disk's free space but `room` bytes (to the page).
class Filler {
public:
    Filler(const QString& path, qint64 room) : m_path(path)
    {
        const int fd = ::open(qPrintable(path), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return;
        const QByteArray block(64 * 1024, 'f');
        qint64 size = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            if (n <= 0)
                break;
            size += n;
        }
        m_full = errno == ENOSPC;
        m_ok = m_full && ::ftruncate(fd, size > room ? size - room : 0) == 0;
        ::close(fd);
    }
    ~Filler() { remove(); }
    bool ok() const { return m_ok; }
    void remove() { QFile::remove(m_path); }

private:
    QString m_path;
    bool m_full = false;
    bool m_ok = false;
};

// A connection of the test's own to a database, closed and removed at the
// end (after the windows that use it, which are declared after it).
struct Connection {
    Connection(const QString& spec, const QString& name) : name(name)
    {
        QString error;
        db = connection::open(spec, name, connection::Mode::Existing, error);
        if (!db.isValid())
            qWarning("%s", qPrintable(error));
    }
    ~Connection()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QString name;
    QSqlDatabase db;
};

// The register on a connection (the module's routines and the error
// reporter reach the database through it) and a new voucher's entry window.
struct Desk {
    explicit Desk(const QSqlDatabase& db)
    {
        reg.adocon = db;
        reg.load();
        SetModuleRegister(&reg);
        GStrMasterNewEditFlag = QStringLiteral("N");
        frm.adocon = db;
        frm.load();
        frm.txtRemarks->setText(QStringLiteral("June"));
        frm.show();
        QApplication::setActiveWindow(&frm);
    }
    ~Desk() { SetModuleRegister(nullptr); }
    // Balanced pairs of lines whose descriptions fill their column.
    void addLines(int pairs)
    {
        const QString text(textlimits::kLineRemarksWidth, QLatin1Char('d'));
        for (int i = 0; i < pairs; ++i) {
            frm.addLine({QString::number(2 * i + 1), "Rent", text, "10.00", "0.00", "101", "0"});
            frm.addLine({QString::number(2 * i + 2), "Sales", text, "0.00", "10.00", "103", ""});
        }
    }
    FrmMaster reg;
    frmJournal frm;
};

// Clicks the entry window's OK and hands over the message boxes it showed
// (each answered with Ok).
QList<testsupport::SeenBox> clickOk(Desk& d)
{
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    d.frm.cmdOK->click();
    QCoreApplication::processEvents();
    return boxes.take();
}

QString texts(const QList<testsupport::SeenBox>& boxes)
{
    QStringList out;
    for (const auto& b : boxes)
        out << b.text;
    return out.join(QStringLiteral(" | "));
}

// The window after a refused save: still open with its lines, OK enabled,
// no number shown, no wait cursor.
void verifyWindowKept(const Desk& d, int lines)
{
    QVERIFY(d.frm.isVisible());
    QVERIFY(d.frm.cmdOK->isEnabled());
    QCOMPARE(d.frm.lineCount(), lines);
    QVERIFY(d.frm.txtJournalNo->text().isEmpty());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// A store voucher of `pairs` balanced pairs of full-width lines.
store::Voucher bigVoucher(int pairs)
{
    store::Voucher v;
    v.companyId = 1;
    v.financialId = 1;
    v.departmentId = 1;
    v.date = kToday;
    v.remarks = QStringLiteral("Too big for the disk");
    const QString text(textlimits::kLineRemarksWidth, QLatin1Char('s'));
    for (int i = 0; i < pairs; ++i) {
        v.lines.push_back({101, false, 1000, text, 0});
        v.lines.push_back({103, true, 1000, text, 0});
    }
    return v;
}

// A company's database made by the shared fixture, copied onto `file`
// (a SQLite file elsewhere, on a disk of the test's own).
void copySeededDatabase(const QString& file)
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, QStringLiteral("JV1"), kToday);
    t.exec(QStringLiteral("VACUUM INTO ?"), {file});
}
} // namespace

class TstFaults : public QObject {
    Q_OBJECT
private slots:
    void init() { login(); }
    void cleanup() { testsupport::resetWindows(); }

    void fullDiskRefusesTheSaveOnceAndTheNextSaveWorks();
    void readOnlyDatabaseRefusesTheSaveAndTheWindowsStayUsable();
    void databaseHeldByAnotherWriterRefusesThenSaves();
    void sessionEndedUnderTheSaveIsReportedOnceAndRolledBack();
};

// A SQLite database on a disk that fills up during the save: the store
// throws its one error, the window shows one message and keeps its lines,
// nothing is written (not even the number), the file is sound; once space
// is freed the same window saves the voucher under the number it would
// have had.
void TstFaults::fullDiskRefusesTheSaveOnceAndTheNextSaveWorks()
{
    if (testsupport::usePostgres())
        QSKIP("a SQLite file on a small disk: runs in the SQLite pass");
    SmallDisk disk;
    QString why;
    if (!disk.mount(4096, why))
        QSKIP(qPrintable(why));
    const QString file = disk.diskPath() + QStringLiteral("/journal.db");
    copySeededDatabase(file);
    Connection conn(file, QStringLiteral("faults_full"));
    QVERIFY(conn.db.isOpen());
    const QSqlDatabase& db = conn.db;
    const QString number = numbering::nextNumber(db, 1, 1, 1);
    const Counts before(db);

    Desk d(db);
    const int pairs = 300;  // about 300 KiB of descriptions: more than the room left
    d.addLines(pairs);
    {
        Filler filler(disk.diskPath() + QStringLiteral("/filler"), 48 * 1024);
        QVERIFY2(filler.ok(), "the disk could not be filled");

        // The store: one error, no voucher.
        QString message;
        try {
            store::save(db, bigVoucher(pairs));
            QFAIL("a voucher larger than the free space was saved");
        } catch (const JournalError& e) {
            message = e.description;
        }
        QVERIFY2(message.contains(QLatin1String("disk that holds the database is full")), qPrintable(message));
        QVERIFY(Counts(db) == before);

        // The window: one message, its content kept.
        const auto boxes = clickOk(d);
        QVERIFY2(boxes.size() == 1, qPrintable(texts(boxes)));
        QVERIFY2(boxes.first().text.contains(QLatin1String("disk that holds the database is full")),
                 qPrintable(boxes.first().text));
        QCOMPARE(boxes.first().icon, QMessageBox::Critical);
        verifyWindowKept(d, 2 * pairs);
        QVERIFY(Counts(db) == before);
        QCOMPARE(numbering::nextNumber(db, 1, 1, 1), number);
        QCOMPARE(integrity(db), QString("ok"));
    }
    // Space again: the same window saves, under the number not used up.
    const auto boxes = clickOk(d);
    QVERIFY2(boxes.isEmpty(), qPrintable(texts(boxes)));
    QVERIFY(!d.frm.isVisible());
    const Counts after(db);
    QCOMPARE(after.vouchers, before.vouchers + 1);
    QCOMPARE(after.lines, before.lines + 2 * pairs);
    QCOMPARE(sql::text(*sql::scalar(db, QStringLiteral("SELECT JournalNo FROM JournalTransHeader WHERE JournalTransID = (SELECT MAX(JournalTransID) FROM JournalTransHeader)"))), number);
    QCOMPARE(integrity(db), QString("ok"));
}

// A database that cannot be written: SQLite through a read-only mount of
// its folder (while another program has it open, so it can be read), a
// PostgreSQL database whose sessions are read-only (a standby). The save
// says so once and writes nothing; the entry window keeps its lines, the
// register lists again and closes.
void TstFaults::readOnlyDatabaseRefusesTheSaveAndTheWindowsStayUsable()
{
    std::optional<TestDb> pg;
    SmallDisk disk;
    std::optional<Connection> writerConnection;
    QSqlDatabase writer;  // the reference for what is stored
    QString spec;
    if (testsupport::usePostgres()) {
        pg.emplace();
        testsupport::seedCompany(*pg, kToday);
        testsupport::addVoucher(*pg, 1, 1, QStringLiteral("JV1"), kToday);
        // Sessions opened from now on are read-only, as on a standby; the
        // fixture's connection was opened before and writes.
        pg->exec(QStringLiteral("ALTER DATABASE ") + pg->db.databaseName()
                 + QStringLiteral(" SET default_transaction_read_only = on"));
        writer = pg->db;
        spec = pg->spec;
    } else {
        QString why;
        if (!disk.mount(4096, why))
            QSKIP(qPrintable(why));
        const QString file = disk.diskPath() + QStringLiteral("/journal.db");
        copySeededDatabase(file);
        // Another program keeps the database open through its writable
        // path, so the read-only view can read it.
        writerConnection.emplace(file, QStringLiteral("faults_ro_writer"));
        writer = writerConnection->db;
        QVERIFY(writer.isOpen());
        if (!disk.mountReadOnlyView(why))
            QSKIP(qPrintable(why));
        spec = disk.viewPath() + QStringLiteral("/journal.db");
    }
    const Counts before(writer);

    auto conn = std::make_unique<Connection>(spec, QStringLiteral("faults_ro"));
    QVERIFY(conn->db.isOpen());
    {
        // Opening: the register's record of it cannot be written, which is
        // said once; the register lists all the same.
        std::optional<Desk> desk;
        {
            testsupport::BoxAnswerer opening(QMessageBox::Ok);
            desk.emplace(conn->db);
            const auto boxes = opening.take();
            QVERIFY2(boxes.size() == 1, qPrintable(texts(boxes)));
            QVERIFY2(boxes.first().text.contains(QLatin1String("The database is read-only")),
                     qPrintable(boxes.first().text));
        }
        Desk& d = *desk;
        QCOMPARE(d.reg.TextMatrix(1, 1), QString("JV1"));
        d.addLines(1);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const auto boxes = clickOk(d);
            QVERIFY2(boxes.size() == 1, qPrintable(texts(boxes)));
            QVERIFY2(boxes.first().text.contains(QLatin1String("The database is read-only")),
                     qPrintable(boxes.first().text));
            verifyWindowKept(d, 2);
            QVERIFY(Counts(writer) == before);
        }
        QVERIFY(d.frm.close());
        // The register still reads, and closes.
        testsupport::BoxAnswerer none(QMessageBox::Ok);
        d.reg.show();
        QTest::keyClick(d.reg.txtsearch, Qt::Key_Return);
        QCOMPARE(d.reg.TextMatrix(1, 1), QString("JV1"));
        QTest::mouseClick(d.reg.CmdClose, Qt::LeftButton);
        QVERIFY(!d.reg.isVisible());
        QVERIFY2(none.boxes().isEmpty(), qPrintable(texts(none.boxes())));
    }
    QVERIFY(Counts(writer) == before);
    if (pg)
        return;
    QCOMPARE(integrity(writer), QString("ok"));
    // Once no program has it open, the read-only view cannot even be read
    // (a WAL database needs its -shm file): opening it says why, not that
    // it is no journal database.
    conn.reset();
    writer = QSqlDatabase();
    writerConnection.reset();
    QVERIFY(!QFile::exists(disk.diskPath() + QStringLiteral("/journal.db-shm")));
    QString error;
    const QSqlDatabase none = connection::open(spec, QStringLiteral("faults_ro_again"),
                                               connection::Mode::Existing, error);
    QVERIFY(!none.isValid());
    QVERIFY2(error.contains(QLatin1String("its folder cannot be written")), qPrintable(error));
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("faults_ro_again")));
}

// Another connection holds the database's write lock (on PostgreSQL the
// company's save lock) for longer than the save waits: the save says the
// database is busy, once, and writes nothing; after the other writer is
// done, a second OK in the same window saves.
void TstFaults::databaseHeldByAnotherWriterRefusesThenSaves()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    const QString number = numbering::nextNumber(t.db, 1, 1, 1);
    const Counts before(t.db);

    Connection other(t.spec, QStringLiteral("faults_holder"));
    QVERIFY(other.db.isOpen());
    Connection conn(t.spec, QStringLiteral("faults_waiter"));
    QVERIFY(conn.db.isOpen());
    // The save gives up at once instead of after the connection's wait.
    if (t.postgres)
        sql::exec(conn.db, QStringLiteral("SET lock_timeout = 1"));
    else
        QSqlQuery(conn.db).exec(QStringLiteral("PRAGMA busy_timeout = 0"));

    Desk d(conn.db);
    d.addLines(1);
    {
        sql::WriteTransaction held(other.db, 1);
        const auto boxes = clickOk(d);
        QVERIFY2(boxes.size() == 1, qPrintable(texts(boxes)));
        QVERIFY2(boxes.first().text.contains(QLatin1String("The database is busy")), qPrintable(boxes.first().text));
        verifyWindowKept(d, 2);
    }  // the other writer rolls back
    QVERIFY(Counts(t.db) == before);

    const auto boxes = clickOk(d);
    QVERIFY2(boxes.isEmpty(), qPrintable(texts(boxes)));
    QVERIFY(!d.frm.isVisible());
    QCOMPARE(Counts(t.db).vouchers, before.vouchers + 1);
    QCOMPARE(sql::text(*sql::scalar(t.db, QStringLiteral("SELECT JournalNo FROM JournalTransHeader WHERE JournalTransID = (SELECT MAX(JournalTransID) FROM JournalTransHeader)"))), number);
    if (!t.postgres)
        QCOMPARE(integrity(t.db), QString("ok"));
}

// The server ends the saving session (what a restart does to it) while the
// save waits for the company's save lock: the save is rolled back and
// reported once as a lost connection, the register closes, and the journal
// opened again on a new connection lists and saves.
void TstFaults::sessionEndedUnderTheSaveIsReportedOnceAndRolledBack()
{
    if (!testsupport::usePostgres())
        QSKIP("a server session: runs in the PostgreSQL pass");
    TestDb t;
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, "1", kToday);
    t.exec("INSERT INTO JournalTransDetails (JournalTransDetailID, CompanyID, JournalTransID, AccountID, "
           "JournalTransCredit, Amount) VALUES (1, 1, 1, 101, 0, 5), (2, 1, 1, 103, 1, 5)");
    const QString number = numbering::nextNumber(t.db, 1, 1, 1);
    const Counts before(t.db);

    // Another saver of the company holds the save lock, so the save waits.
    sql::WriteTransaction held(t.db, 1);
    auto conn = std::make_unique<Connection>(t.spec, QStringLiteral("faults_ended"));
    QVERIFY(conn->db.isOpen());
    const qint64 pid = count(conn->db, QStringLiteral("SELECT pg_backend_pid()"));

    // The server's side, from its own thread and connection: once the
    // session waits for the lock, it is terminated.
    std::atomic<int> ended{0};
    std::thread server([&] {
        {
            QString error;
            QSqlDatabase admin = connection::open(t.spec, QStringLiteral("faults_server"),
                                                  connection::Mode::Existing, error);
            const QDeadlineTimer deadline(30000);
            while (admin.isOpen() && !deadline.hasExpired()) {
                const qint64 waiting = count(admin, QStringLiteral(
                    "SELECT count(*) FROM pg_stat_activity WHERE pid = %1 AND wait_event_type = 'Lock' "
                    "AND wait_event = 'advisory'").arg(pid));
                if (waiting > 0) {
                    ended = sql::flag(*sql::scalar(admin, QStringLiteral("SELECT pg_terminate_backend(?)"),
                                                   {pid})) ? 1 : -1;
                    break;
                }
                std::this_thread::yield();
            }
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("faults_server"));
    });
    QList<testsupport::SeenBox> boxes;
    {
        Desk d(conn->db);
        d.addLines(1);
        d.reg.show();
        boxes = clickOk(d);
        server.join();
        QCOMPARE(ended.load(), 1);
        QVERIFY2(boxes.size() == 1, qPrintable(texts(boxes)));
        QVERIFY2(boxes.first().text.contains(QLatin1String("connection to the database was lost")),
                 qPrintable(boxes.first().text));
        verifyWindowKept(d, 2);
        // The windows close; the lost connection is not reported again.
        testsupport::BoxAnswerer more(QMessageBox::No);
        QVERIFY(d.frm.close());
        QApplication::setActiveWindow(&d.reg);
        QTest::mouseClick(d.reg.CmdClose, Qt::LeftButton);
        QVERIFY(!d.reg.isVisible());
        QVERIFY2(more.boxes().isEmpty(), qPrintable(texts(more.boxes())));
    }
    conn.reset();
    // The other saver finishes: nothing of the ended save is stored.
    held.commit();
    QVERIFY(Counts(t.db) == before);

    // Opened again on a new connection: the register lists, a save goes
    // through under the number the ended save did not use up.
    Connection again(t.spec, QStringLiteral("faults_again"));
    QVERIFY(again.db.isOpen());
    Desk d(again.db);
    QCOMPARE(d.reg.TextMatrix(1, 1), QString("1"));
    d.addLines(1);
    const auto saved = clickOk(d);
    QVERIFY2(saved.isEmpty(), qPrintable(texts(saved)));
    QVERIFY(!d.frm.isVisible());
    QCOMPARE(Counts(t.db).vouchers, before.vouchers + 1);
    QCOMPARE(sql::text(*sql::scalar(t.db, QStringLiteral("SELECT JournalNo FROM JournalTransHeader "
                                                          "WHERE JournalTransID = 2"))), number);
}

int main(int argc, char** argv)
{
    // The test's mounts go into a mount namespace of this process (made
    // while it has one thread): whatever ends the run, a crash or a kill
    // included, they go with it. Without root this fails and the mounting
    // tests skip.
    if (geteuid() == 0 && unshare(CLONE_NEWNS) == 0)
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    QApplication app(argc, argv);
    TstFaults tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_faults.moc"
