#pragma once

#include "engine/design/all_data.h"
#include "engine/detail/segment_table.h"
#include "engine/hydraulics/pipe_series.h"

#include <QString>

#include <functional>

// What the per-segment run of the intensity and the rain flow gives back.
struct SegmentRunOutcome {
    bool ok = true;
    QString error; // the refusal or error text when not ok
};

// Determines the storm intensity and the rain flow of one segment. It receives the record with
// the segment's return period, duration, area (m²), mean runoff coefficient, slope, material
// and ditch inputs written in, and fills A_暴雨强度_LSha, A_总雨水流量_ls and A_总雨水流量_m3s.
using SegmentDriver = std::function<SegmentRunOutcome(TAllData& record)>;

// The main-window inputs that the table calculation reads besides the segments.
struct DetailRunSettings {
    double t1_min = 0;        // ground collection time of the first segment
    QString defaultSlopeText; // taken by every segment whose slope is 0
    bool byInner = false;     // pipes computed with their inner diameter
};

struct DetailRunResult {
    enum class Status {
        Empty,          // nothing to calculate
        Done,           // every segment worked
        SegmentStopped, // stopped at a segment; the segments above it hold their new values
        Error,          // an error outside the per-segment checks
    };
    Status status = Status::Empty;
    int stoppedAt = -1;    // the index of the segment that stopped the run
    QString message;       // the text of the message box, for every status but Done/Empty
    QString totalLength_m; // the totals below the grid, 2 and 4 decimals
    QString totalArea_ha;
};

// Works the table from the first segment to the last: initial when record.A_是复算 is false
// (sizes and depths are chosen), repeat when it is true (stored sizes and depths are kept).
// After the run the record holds the values of the last segment worked.
DetailRunResult RunDetailedCalculation(SegmentList& segments, TAllData& record,
                                       const DetailRunSettings& settings,
                                       const SegmentDriver& driver, const PipeSeriesSource& pipes);
