#pragma once

#include <QString>

// A database that exists only in memory, a Qt resource (":/STORM"), is opened through a
// read-only file system of the engine's that serves the resource's bytes: nothing is written to
// disk, so nothing can be left behind however the program ends.

// Whether the path names a Qt resource, which only this file system can open.
bool IsResourcePath(const QString& path);

// The name of that file system for sqlite3_open_v2, registered with the engine on first use.
const char* ResourceVfsName();
