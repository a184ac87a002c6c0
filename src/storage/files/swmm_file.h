#pragma once

#include "common/result.h"

#include <QString>

// Writes a SWMM input file's text as UTF-8, whole or not at all: a crash mid-write leaves the
// old file.
Status WriteSwmmFile(const QString& path, const QString& text);
