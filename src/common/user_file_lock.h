#pragma once

#include <QLockFile>
#include <QString>

// Keeps two windows (or two copies of the program) from saving the same user file at once. Each
// one reads the file, merges its change into what it finds and writes it back while it holds the
// lock, a file beside the user file ("自定义管道.ini.lock"), so that no save loses another's
// change. A lock left by a program that ended without releasing it is taken over.
class UserFileLock {
public:
    explicit UserFileLock(const QString& path);
    UserFileLock(const UserFileLock&) = delete;
    UserFileLock& operator=(const UserFileLock&) = delete;

    // Waits a few seconds for another save to finish. False, with the message to show, only when
    // another one holds the lock all that time. Where no lock can be made at all (a folder the
    // user cannot write), the save goes on without one and its write says what is wrong.
    bool Acquire(QString* error);

private:
    QString path_;
    QLockFile lock_;
};
