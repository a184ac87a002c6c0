#include "storage/database/formula_database_image.h"

#include "storage/database/sqlite_statement.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

constexpr char kVfsName[] = "raindesk-resource";

// The engine's file object for a resource: the bytes live as long as the connection's file.
struct ResourceFile {
    sqlite3_file base; // first, as the engine sees only this part
    QByteArray* bytes;
};

QByteArray& BytesOf(sqlite3_file* file) {
    return *reinterpret_cast<ResourceFile*>(file)->bytes;
}

int ResourceClose(sqlite3_file* file) {
    delete reinterpret_cast<ResourceFile*>(file)->bytes;
    reinterpret_cast<ResourceFile*>(file)->bytes = nullptr;
    return SQLITE_OK;
}

int ResourceRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    const QByteArray& bytes = BytesOf(file);
    if (amount < 0 || offset < 0)
        return SQLITE_IOERR_READ;
    const qint64 available = std::max<qint64>(0, qint64(bytes.size()) - offset);
    const qint64 copied = std::min<qint64>(amount, available);
    if (copied > 0)
        std::memcpy(buffer, bytes.constData() + offset, size_t(copied));
    if (copied < amount) {
        // The engine expects the part beyond the end zeroed.
        std::memset(static_cast<char*>(buffer) + copied, 0, size_t(amount - copied));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int ResourceWrite(sqlite3_file*, const void*, int, sqlite3_int64) {
    return SQLITE_READONLY;
}

int ResourceTruncate(sqlite3_file*, sqlite3_int64) {
    return SQLITE_READONLY;
}

int ResourceSync(sqlite3_file*, int) {
    return SQLITE_OK;
}

int ResourceFileSize(sqlite3_file* file, sqlite3_int64* size) {
    *size = BytesOf(file).size();
    return SQLITE_OK;
}

int ResourceLock(sqlite3_file*, int) {
    return SQLITE_OK;
}

int ResourceCheckReservedLock(sqlite3_file*, int* reserved) {
    *reserved = 0;
    return SQLITE_OK;
}

int ResourceFileControl(sqlite3_file*, int, void*) {
    return SQLITE_NOTFOUND;
}

int ResourceSectorSize(sqlite3_file*) {
    return 512;
}

int ResourceDeviceCharacteristics(sqlite3_file*) {
    // Nobody can change a resource: the engine needs neither locks nor change detection.
    return SQLITE_IOCAP_IMMUTABLE;
}

const sqlite3_io_methods kResourceMethods = {
    1, // the version-1 methods only: no shared memory, no memory mapping
    ResourceClose,
    ResourceRead,
    ResourceWrite,
    ResourceTruncate,
    ResourceSync,
    ResourceFileSize,
    ResourceLock,
    ResourceLock, // unlock
    ResourceCheckReservedLock,
    ResourceFileControl,
    ResourceSectorSize,
    ResourceDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

sqlite3_vfs* DefaultVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int ResourceOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    // Anything but the database itself (a temporary file the engine may want) is an ordinary
    // file of the default file system.
    if (!name || !(flags & SQLITE_OPEN_MAIN_DB) || !IsResourcePath(QString::fromUtf8(name)))
        return DefaultVfs(vfs)->xOpen(DefaultVfs(vfs), name, file, flags, outFlags);
    file->pMethods = nullptr;
    if (flags & (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
        return SQLITE_CANTOPEN;
    QFile resource(QString::fromUtf8(name));
    if (!resource.open(QIODevice::ReadOnly))
        return SQLITE_CANTOPEN;
    auto* opened = reinterpret_cast<ResourceFile*>(file);
    opened->bytes = new QByteArray(resource.readAll());
    file->pMethods = &kResourceMethods;
    if (outFlags)
        *outFlags = SQLITE_OPEN_READONLY;
    return SQLITE_OK;
}

int ResourceDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    if (name && IsResourcePath(QString::fromUtf8(name)))
        return SQLITE_IOERR_DELETE;
    return DefaultVfs(vfs)->xDelete(DefaultVfs(vfs), name, syncDir);
}

int ResourceAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    // A journal of a resource ("…-journal") never exists.
    if (name && QString::fromUtf8(name).startsWith(u":/"_s)) {
        *result = 0;
        return SQLITE_OK;
    }
    return DefaultVfs(vfs)->xAccess(DefaultVfs(vfs), name, flags, result);
}

int ResourceFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    if (!IsResourcePath(QString::fromUtf8(name)))
        return DefaultVfs(vfs)->xFullPathname(DefaultVfs(vfs), name, size, out);
    if (int(std::strlen(name)) >= size)
        return SQLITE_CANTOPEN;
    std::strcpy(out, name);
    return SQLITE_OK;
}

void* ResourceDlOpen(sqlite3_vfs*, const char*) {
    return nullptr;
}

void ResourceDlError(sqlite3_vfs*, int size, char* out) {
    if (size > 0)
        out[0] = '\0';
}

void (*ResourceDlSym(sqlite3_vfs*, void*, const char*))(void) {
    return nullptr;
}

void ResourceDlClose(sqlite3_vfs*, void*) {}

int ResourceRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return DefaultVfs(vfs)->xRandomness(DefaultVfs(vfs), size, out);
}

int ResourceSleep(sqlite3_vfs* vfs, int microseconds) {
    return DefaultVfs(vfs)->xSleep(DefaultVfs(vfs), microseconds);
}

int ResourceCurrentTime(sqlite3_vfs* vfs, double* now) {
    return DefaultVfs(vfs)->xCurrentTime(DefaultVfs(vfs), now);
}

int ResourceGetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return DefaultVfs(vfs)->xGetLastError(DefaultVfs(vfs), size, out);
}

sqlite3_vfs MakeResourceVfs() {
    sqlite3_vfs* fallback = sqlite3_vfs_find(nullptr);
    sqlite3_vfs vfs{};
    vfs.iVersion = 1;
    vfs.szOsFile = std::max(int(sizeof(ResourceFile)), fallback->szOsFile);
    vfs.mxPathname = fallback->mxPathname;
    vfs.zName = kVfsName;
    vfs.pAppData = fallback;
    vfs.xOpen = ResourceOpen;
    vfs.xDelete = ResourceDelete;
    vfs.xAccess = ResourceAccess;
    vfs.xFullPathname = ResourceFullPathname;
    vfs.xDlOpen = ResourceDlOpen;
    vfs.xDlError = ResourceDlError;
    vfs.xDlSym = ResourceDlSym;
    vfs.xDlClose = ResourceDlClose;
    vfs.xRandomness = ResourceRandomness;
    vfs.xSleep = ResourceSleep;
    vfs.xCurrentTime = ResourceCurrentTime;
    vfs.xGetLastError = ResourceGetLastError;
    return vfs;
}

} // namespace

bool IsResourcePath(const QString& path) {
    return path.startsWith(u":/"_s);
}

const char* ResourceVfsName() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        static sqlite3_vfs vfs = MakeResourceVfs();
        sqlite3_vfs_register(&vfs, 0);
    });
    return kVfsName;
}
