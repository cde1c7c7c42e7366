// Writing an export to a file: the folder checked first, the rows written
// to a temporary file beside the target, which is renamed over it only
// when complete, so a failure leaves no half-written file behind.
#include "io/Export.h"
#include "io/ExportWriters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kv7jr208::io {

ExportResult exportToFile(const QSqlDatabase& db, const ExportFilter& filter, const QString& path,
                          Format format)
{
    ExportResult r;
    const QFileInfo target(path);
    auto fail = [&](const QString& why) {
        r.error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), why);
        return r;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name given"));
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        return fail(QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder.path())));
    if (target.isDir())
        return fail(QStringLiteral("it is a folder"));

    // A hidden temporary file in the same folder, so the rename does not
    // cross file systems.
    QTemporaryFile temp(folder.filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    if (!temp.open())
        return fail(temp.errorString());
    temp.close();
    const QString tempPath = temp.fileName();

    const QString error = format == Format::Xlsx ? detail::writeXlsxFile(db, filter, tempPath, r)
                                                 : detail::writeCsvFile(db, filter, tempPath, r);
    if (!error.isEmpty())
        return fail(error);  // the temporary file goes with `temp`
    // The file gets the permissions a new file of the user gets (the
    // temporary one is private).
    if (target.exists())
        QFile::setPermissions(tempPath, QFile::permissions(path));
    else
        QFile::setPermissions(tempPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ReadOther);
    // rename() replaces an existing file in one step.
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    temp.setAutoRemove(false);
    return r;
}

} // namespace kv7jr208::io
