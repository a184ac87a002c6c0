#pragma once

#include "engine/detail/segment_table.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The main-window inputs of the detailed mode that travel with the segments.
struct DetailFileSettings {
    QString province;         // empty: keep the current one
    QString city;             // empty: keep the current one
    QString repeatYearText;   // EditRepeatYear
    QString t1Text;           // EditStormTime
    QString defaultMaterial;  // the selected entry of cbb_Pipe; empty: keep the current one
    bool byInner = true;      // chk_CalcByInner
    QString defaultSlopeText; // EditHengGuanPoDu
};

struct DetailFile {
    DetailFileSettings settings;
    SegmentList segments;
};

// One segment as the 24 fields of a data-file line, joined by "|". A text field holding "|" or
// starting with a double quote is enclosed in double quotes (inner quotes doubled).
QString SegmentToLine(const TDetailCalcData& record);
// Fills the record from such a line; the error text when a field is missing or not a number.
std::optional<QString> LineToSegment(TDetailCalcData& record, const QString& line);

// The current version of the file as text, every line ended by CR LF.
QString DetailFileText(const DetailFile& file);
// Writes the file in GBK, replacing an existing one only once it is written whole. The error
// text on failure.
std::optional<QString> SaveDetailedData(const QString& path, const DetailFile& file);

// Reads a data file of any version (1.00 and 1.10 are converted) from its bytes: GBK, or UTF-8
// or UTF-16 as told by a byte-order mark or by being valid UTF-8. The whole file is read before
// anything is handed back: on failure `into` is left as it was and the error text returned.
std::optional<QString> ReadDetailedData(const QByteArray& bytes, DetailFile& into);
std::optional<QString> LoadDetailedData(const QString& path, DetailFile& into);
