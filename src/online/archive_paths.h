#pragma once

#include <QString>

#include <optional>

// A path from an update archive or its file list, checked to stay inside the application folder:
// relative, no drive letter or other colon, no empty, "." or ".." part, no control character.
// "\" and "/" both separate folders. Returns the path with "/" separators, or nothing with a text
// for the person in error.
std::optional<QString> InsideRelativePath(const QString& path, QString* error);

// Whether target, once its existing part is resolved through every link, still lies inside
// root; a link in the application folder that leads out fails here.
bool ResolvesInside(const QString& root, const QString& target);

// Removes a folder and everything in it without ever following a link: a link, at the top or
// anywhere inside, is removed itself and what it points to stays as it is. True when the path is
// gone.
bool RemoveTreeWithoutFollowingLinks(const QString& path);
