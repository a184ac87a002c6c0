#pragma once

#include <QString>

// Deletes every file matching the path, whose file name may hold the wildcards * and ?;
// directories are never touched. Files go to the recycle bin where the platform has one and are
// removed outright where it has none. True when every matching file is gone (also when none
// matched); false as soon as one could be neither moved nor removed, the others still tried.
bool DeleteFiles(const QString& pathWithWildcards);

// Deletes one file, its name taken literally (no wildcards), to the recycle bin where the platform
// has a usable one. True when the file is gone (also when there was none).
bool DeleteFile(const QString& path);
