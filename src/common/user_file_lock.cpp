#include "common/user_file_lock.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Far longer than reading and writing a user file takes.
constexpr int kWaitMs = 5000;

} // namespace

UserFileLock::UserFileLock(const QString& path) : path_(path), lock_(path + u".lock"_s) {}

bool UserFileLock::Acquire(QString* error) {
    if (lock_.tryLock(kWaitMs))
        return true;
    if (lock_.error() != QLockFile::LockFailedError)
        return true;
    if (error)
        *error = u"文件 %1 正由另一个窗口保存，请稍后再试"_s.arg(QDir::toNativeSeparators(path_));
    return false;
}
