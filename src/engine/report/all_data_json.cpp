#include "engine/report/all_data_json.h"

QJsonObject AllDataToJson(const TAllData& d) {
    QJsonObject o;
    // The key is the field's own name, so a renamed field cannot drift from its key.
#define RAINDESK_FIELD(name) o.insert(QStringLiteral(#name), d.name)
    RAINDESK_FIELD(Province);
    RAINDESK_FIELD(City);
    RAINDESK_FIELD(A_重现期);
    RAINDESK_FIELD(A_降雨历时);
    RAINDESK_FIELD(A_地面集水时间t1);
    RAINDESK_FIELD(A_流量校正系数);
    RAINDESK_FIELD(A_汇水面积);
    RAINDESK_FIELD(A_综合径流系数);
    RAINDESK_FIELD(A_管道数量);
    RAINDESK_FIELD(A_管道材质);
    RAINDESK_FIELD(A_按内径计算);
    RAINDESK_FIELD(A_暴雨强度_LSha);
    RAINDESK_FIELD(A_暴雨强度_MmMin);
    RAINDESK_FIELD(A_暴雨强度_MmH);
    RAINDESK_FIELD(A_单位雨水流量_ls);
    RAINDESK_FIELD(A_单位雨水流量_m3s);
    RAINDESK_FIELD(A_单位雨水流量_m3h);
    RAINDESK_FIELD(A_总雨水流量_ls);
    RAINDESK_FIELD(A_总雨水流量_m3s);
    RAINDESK_FIELD(A_总雨水流量_m3h);
    RAINDESK_FIELD(A_雨水流量_ls);
    RAINDESK_FIELD(A_雨水流量_m3s);
    RAINDESK_FIELD(A_雨水流量_m3h);
    RAINDESK_FIELD(A_明沟宽_m);
    RAINDESK_FIELD(A_明沟水深_m);
    RAINDESK_FIELD(A_明沟流速_ms);
    RAINDESK_FIELD(A_明沟粗糙系数);
    RAINDESK_FIELD(A_明沟边坡系数);
    RAINDESK_FIELD(A_明沟最大流量_ls);
    RAINDESK_FIELD(A_明沟最大流量_m3s);
    RAINDESK_FIELD(A_明沟最大流量_m3h);
    RAINDESK_FIELD(A_横管状态);
    RAINDESK_FIELD(A_横管坡度);
    RAINDESK_FIELD(A_横管流速_ms);
    RAINDESK_FIELD(A_横管排水能力_ls);
    RAINDESK_FIELD(A_横管排水能力_m3s);
    RAINDESK_FIELD(A_横管排水能力_m3h);
    RAINDESK_FIELD(A_横管管径);
    RAINDESK_FIELD(A_横管计算管径);
    RAINDESK_FIELD(A_横管管径前缀);
    RAINDESK_FIELD(A_悬吊管状态);
    RAINDESK_FIELD(A_悬吊管坡度);
    RAINDESK_FIELD(A_悬吊管流速_ms);
    RAINDESK_FIELD(A_悬吊管排水能力_ls);
    RAINDESK_FIELD(A_悬吊管排水能力_m3s);
    RAINDESK_FIELD(A_悬吊管排水能力_m3h);
    RAINDESK_FIELD(A_悬吊管管径);
    RAINDESK_FIELD(A_悬吊管计算管径);
    RAINDESK_FIELD(A_悬吊管管径前缀);
    RAINDESK_FIELD(A_立管管径);
    RAINDESK_FIELD(A_立管排水能力_ls);
    RAINDESK_FIELD(A_是复算);
#undef RAINDESK_FIELD
    return o;
}
