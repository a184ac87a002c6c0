/*
 * Writes a calculation record as a flat JSON object by walking one table that pairs each key with
 * a pointer to the member it is read from. The pointer's type decides the JSON type, so no field
 * needs code of its own. A member of TAllData reaches the output only through a row of the table;
 * adding it to the record alone changes nothing in the JSON. The meanings and units in the rows
 * are not written to the object.
 */
#include "engine/report/all_data_json.h"

#include <variant>

namespace {

// One key of the record and the field it is written from.
struct AllDataJsonKey : JsonKey {
    // A pointer to member names a field without a record, so one constant table serves whichever
    // record is passed in. A member of a type not listed, such as int, does not compile as a row
    // until an alternative is added for it. In a row, the inner braces fill the JsonKey base and
    // the value after them sets this pointer.
    std::variant<QString TAllData::*, double TAllData::*, bool TAllData::*> field;
};

using D = TAllData;

// Version 1, frozen: a key is never renamed or dropped, a new field gets a new key.
const AllDataJsonKey kRecordKeys[] = {
    {{u"Province", u"Province of the city", u""}, &D::Province},
    {{u"City", u"City (or district) whose formulas were used", u""}, &D::City},
    {{u"A_重现期", u"Return period P", u"a"}, &D::A_重现期},
    {{u"A_降雨历时", u"Rainfall duration t", u"min"}, &D::A_降雨历时},
    {{u"A_地面集水时间t1", u"Ground collection time t1 (detailed calculation)", u"min"},
     &D::A_地面集水时间t1},
    {{u"A_流量校正系数", u"Flow correction factor k", u""}, &D::A_流量校正系数},
    {{u"A_汇水面积", u"Catchment area F", u"m²"}, &D::A_汇水面积},
    {{u"A_综合径流系数", u"Runoff coefficient ψ", u""}, &D::A_综合径流系数},
    {{u"A_管道数量", u"Number of parallel pipes or ditches n", u""}, &D::A_管道数量},
    {{u"A_管道材质", u"Pipe material or ditch kind", u""}, &D::A_管道材质},
    {{u"A_按内径计算", u"Sized by inner diameter (false: by nominal diameter)", u""},
     &D::A_按内径计算},
    {{u"A_暴雨强度_LSha", u"Storm intensity q", u"L/(s·ha)"}, &D::A_暴雨强度_LSha},
    {{u"A_暴雨强度_MmMin", u"Storm intensity i", u"mm/min"}, &D::A_暴雨强度_MmMin},
    {{u"A_暴雨强度_MmH", u"Storm intensity i", u"mm/h"}, &D::A_暴雨强度_MmH},
    {{u"A_单位雨水流量_ls", u"Design runoff per hectare k·ψ·q", u"L/(s·ha)"},
     &D::A_单位雨水流量_ls},
    {{u"A_单位雨水流量_m3s", u"Not filled by calc (always 0)", u"m³/(s·ha)"},
     &D::A_单位雨水流量_m3s},
    {{u"A_单位雨水流量_m3h", u"Not filled by calc (always 0)", u"m³/(h·ha)"},
     &D::A_单位雨水流量_m3h},
    {{u"A_总雨水流量_ls", u"Total design flow Q of the catchment", u"L/s"}, &D::A_总雨水流量_ls},
    {{u"A_总雨水流量_m3s", u"Total design flow Q", u"m³/s"}, &D::A_总雨水流量_m3s},
    {{u"A_总雨水流量_m3h", u"Total design flow Q", u"m³/h"}, &D::A_总雨水流量_m3h},
    {{u"A_雨水流量_ls", u"Design flow of one pipe or ditch, Q/n", u"L/s"}, &D::A_雨水流量_ls},
    {{u"A_雨水流量_m3s", u"Design flow of one pipe or ditch", u"m³/s"}, &D::A_雨水流量_m3s},
    {{u"A_雨水流量_m3h", u"Design flow of one pipe or ditch", u"m³/h"}, &D::A_雨水流量_m3h},
    {{u"A_明沟宽_m", u"Ditch bottom width", u"m"}, &D::A_明沟宽_m},
    {{u"A_明沟水深_m", u"Ditch water depth found", u"m"}, &D::A_明沟水深_m},
    {{u"A_明沟流速_ms", u"Ditch velocity at that depth", u"m/s"}, &D::A_明沟流速_ms},
    {{u"A_明沟粗糙系数", u"Ditch Manning roughness n", u""}, &D::A_明沟粗糙系数},
    {{u"A_明沟边坡系数", u"Ditch side slope m (0: rectangular)", u""}, &D::A_明沟边坡系数},
    {{u"A_明沟最大流量_ls", u"Ditch capacity at the depth found", u"L/s"}, &D::A_明沟最大流量_ls},
    {{u"A_明沟最大流量_m3s", u"Ditch capacity at the depth found", u"m³/s"},
     &D::A_明沟最大流量_m3s},
    {{u"A_明沟最大流量_m3h", u"Ditch capacity at the depth found", u"m³/h"},
     &D::A_明沟最大流量_m3h},
    {{u"A_横管状态", u"A size of the outlet or outdoor pipe (or a ditch depth) carries the flow",
      u""},
     &D::A_横管状态},
    {{u"A_横管坡度", u"Slope of the outlet pipe, outdoor pipe or ditch", u"‰"}, &D::A_横管坡度},
    {{u"A_横管流速_ms", u"Velocity in the outlet or outdoor pipe", u"m/s"}, &D::A_横管流速_ms},
    {{u"A_横管排水能力_ls", u"Capacity of the outlet or outdoor pipe", u"L/s"},
     &D::A_横管排水能力_ls},
    {{u"A_横管排水能力_m3s", u"Capacity of the outlet or outdoor pipe", u"m³/s"},
     &D::A_横管排水能力_m3s},
    {{u"A_横管排水能力_m3h", u"Capacity of the outlet or outdoor pipe", u"m³/h"},
     &D::A_横管排水能力_m3h},
    {{u"A_横管管径", u"Nominal diameter of the outlet or outdoor pipe", u"mm"}, &D::A_横管管径},
    {{u"A_横管计算管径", u"Diameter of the outlet or outdoor pipe used in the hydraulics", u"mm"},
     &D::A_横管计算管径},
    {{u"A_横管管径前缀", u"Size prefix of the outlet or outdoor pipe (dn, DN, ...)", u""},
     &D::A_横管管径前缀},
    {{u"A_悬吊管状态", u"A size of the suspended pipe carries the flow (mode 2)", u""},
     &D::A_悬吊管状态},
    {{u"A_悬吊管坡度", u"Slope of the suspended pipe", u"‰"}, &D::A_悬吊管坡度},
    {{u"A_悬吊管流速_ms", u"Velocity in the suspended pipe", u"m/s"}, &D::A_悬吊管流速_ms},
    {{u"A_悬吊管排水能力_ls", u"Capacity of the suspended pipe", u"L/s"}, &D::A_悬吊管排水能力_ls},
    {{u"A_悬吊管排水能力_m3s", u"Capacity of the suspended pipe", u"m³/s"},
     &D::A_悬吊管排水能力_m3s},
    {{u"A_悬吊管排水能力_m3h", u"Capacity of the suspended pipe", u"m³/h"},
     &D::A_悬吊管排水能力_m3h},
    {{u"A_悬吊管管径", u"Nominal diameter of the suspended pipe", u"mm"}, &D::A_悬吊管管径},
    {{u"A_悬吊管计算管径", u"Diameter of the suspended pipe used in the hydraulics", u"mm"},
     &D::A_悬吊管计算管径},
    {{u"A_悬吊管管径前缀", u"Size prefix of the suspended pipe", u""}, &D::A_悬吊管管径前缀},
    {{u"A_立管管径", u"Downpipe size, prefix and diameter (empty: none suffices)", u""},
     &D::A_立管管径},
    {{u"A_立管排水能力_ls", u"Capacity of the downpipe", u"L/s"}, &D::A_立管排水能力_ls},
    {{u"A_是复算", u"Repeat calculation of the detailed mode (false for calc)", u""}, &D::A_是复算},
};

} // namespace

// Each row is written whatever the calculation's outcome, so a size that was not found still
// appears with what the record holds, be it zero, false or an empty text. A reader has to look at
// the status flags to know whether such figures count.
QJsonObject AllDataToJson(const TAllData& d) {
    QJsonObject o;
    // visit passes the pointer the row holds, and d.*field is then a QString, double or bool,
    // which selects the matching QJsonValue constructor: A_是复算 gives false, not 0. insert replaces
    // an existing key, so of two rows with the same key the later would win. QJsonObject keeps its
    // keys sorted, so the order of the rows does not show.
    for (const AllDataJsonKey& k : kRecordKeys)
        std::visit([&](auto field) { o.insert(KeyText(k), QJsonValue(d.*field)); }, k.field);
    return o;
}
