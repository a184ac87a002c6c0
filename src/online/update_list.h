#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The largest update archive the program downloads.
inline constexpr qint64 kMaxArchiveBytes = 256 * 1024 * 1024;

// The reply of the update-list endpoint: the newest version, the archive address, the lines that
// describe the changes and, when the list gives it, the archive's size in bytes.
struct UpdateList {
    QString version;
    QString archiveAddress;
    QStringList description;
    qint64 archiveBytes = -1; // -1: not announced
};

// Only the text before "@@@@" counts as fields; a reply without the marker is no list. Fields are
// separated by "|" or by any line end (CR LF, LF or CR), blanks do not separate. The first
// non-blank line after the marker may announce the archive's size as "size=<bytes>" (where older
// programs, which ignore all after the marker, do not see it); a size above kMaxArchiveBytes or of
// 0 is refused. On failure returns nothing and sets error to a text for the person.
std::optional<UpdateList> ParseUpdateList(const QString& reply, QString* error);

// A version is digits with at most one decimal part ("2", "2.3", "2.30"); no sign, exponent,
// blanks or words such as "inf".
bool IsDecimalVersion(const QString& text);

// Compares two decimal versions as numbers, exactly (2.3 > 2.29, 2.100 < 2.29, 2.30 == 2.3):
// negative, zero or positive. Both must pass IsDecimalVersion.
int CompareDecimalVersions(const QString& a, const QString& b);
