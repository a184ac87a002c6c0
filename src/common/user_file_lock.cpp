#include "common/user_file_lock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Far longer than reading and writing a user file takes.
constexpr int kWaitMs = 5000;
// QLockFile's own wait doubles its pause after each try (100 ms, 200 ms … 3.2 s), so that within
// the wait it tries only six times; among several saves at once one could miss each of them and
// be refused while the others took turns. A short even pause gives every save its turn.
constexpr int kPollMs = 10;

} // namespace

UserFileLock::UserFileLock(const QString& path) : path_(path), lock_(path + u".lock"_s) {}

bool UserFileLock::Acquire(QString* error) {
    const QDeadlineTimer deadline(kWaitMs);
    for (;;) {
        if (lock_.tryLock(0))
            return true;
        if (lock_.error() != QLockFile::LockFailedError)
            return true;
        if (deadline.hasExpired())
            break;
        QThread::msleep(kPollMs);
    }
    if (error)
        *error = u"文件 %1 正由另一个窗口保存，请稍后再试"_s.arg(QDir::toNativeSeparators(path_));
    return false;
}
