/*
 * Opens a file only if it proves to be a regular one, checking by name first and, on Unix, again
 * on the opened descriptor, which no later rename can change.
 */
#include "RegularFile_p.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
const char *const notRegular = "not a regular file";
} // namespace

bool openRegularFile(QFile &file, const QString &fileName, QIODevice::OpenMode mode, QString &reason)
{
    const QFileInfo info(fileName);
    // A missing file passes this check, since writing may create it; for reading, the open below
    // then fails with the system's text.
    if (info.exists() && !info.isFile()) {
        reason = QLatin1String(notRegular);
        return false;
    }
#ifdef Q_OS_UNIX
    // Non-blocking, so that a FIFO put in place after the check above cannot
    // hold up the open; fstat then tells what was opened.
    int flags = O_NONBLOCK | O_CLOEXEC;
    // Any write mode empties the file at this open, even if mode lacks Truncate.
    flags |= (mode & QIODevice::WriteOnly) ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
    const int fd = ::open(QFile::encodeName(fileName).constData(), flags, 0666);
    if (fd < 0) {
        reason = qt_error_string(errno);
        return false;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        reason = QLatin1String(notRegular);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        reason = file.errorString();
        return false;
    }
    return true;
#else
    file.setFileName(fileName);
    if (!file.open(mode)) {
        reason = file.errorString();
        return false;
    }
    return true;
#endif
}
