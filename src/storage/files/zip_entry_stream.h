#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

struct zip;

// One entry of an open zip archive read without trusting the sizes the archive declares: the
// declared size is held against the caller's bound before anything is read, nothing is
// allocated by it, and the data that really comes out is counted against it again, so an entry
// that unpacks to more than it declares is stopped one piece past its declared end.
enum class ZipEntryRead {
    Done,
    TooLarge,   // it declares more than the bound: nothing was read
    Unopenable, // libzip cannot open it (encrypted, an unknown compression method)
    Damaged,    // it unpacks to more or less than it declares, or its checksum is wrong
};

// Hands the entry's data to sink in pieces of at most 64 KiB; sink may have seen some of them
// when the read fails.
ZipEntryRead StreamZipEntry(zip* archive, quint64 index, qint64 declaredSize, qint64 limit,
                            const std::function<void(QByteArrayView)>& sink);

// The whole entry in memory, at most limit bytes; bytes is left empty when the read fails.
ZipEntryRead ReadZipEntry(zip* archive, quint64 index, qint64 declaredSize, qint64 limit,
                          QByteArray& bytes);
