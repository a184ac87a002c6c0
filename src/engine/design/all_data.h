#pragma once

#include <QString>

// The calculation record: inputs and results of one calculation of the main window, or of one
// segment of the detailed calculation. Fields not written by a calculation keep older values.
struct TAllData {
    QString Province;
    QString City;
    double A_重现期 = 0;         // years, return period P
    double A_降雨历时 = 0;       // min, rainfall duration t
    double A_地面集水时间t1 = 0; // min, ground collection time t1
    double A_流量校正系数 = 0;   // k
    double A_汇水面积 = 0;       // m², catchment area F
    double A_综合径流系数 = 0;   // ψ
    double A_管道数量 = 0;       // n of parallel pipes or ditches
    QString A_管道材质;          // pipe material or ditch kind name
    bool A_按内径计算 = false;
    double A_暴雨强度_LSha = 0;   // L/(s·ha)
    double A_暴雨强度_MmMin = 0;  // mm/min
    double A_暴雨强度_MmH = 0;    // mm/h
    double A_单位雨水流量_ls = 0; // L/(s·ha), k·ψ·q
    double A_单位雨水流量_m3s = 0;
    double A_单位雨水流量_m3h = 0;
    double A_总雨水流量_ls = 0;   // L/s
    double A_总雨水流量_m3s = 0;  // m³/s
    double A_总雨水流量_m3h = 0;  // m³/h
    double A_雨水流量_ls = 0;     // L/s per pipe
    double A_雨水流量_m3s = 0;    // m³/s per pipe
    double A_雨水流量_m3h = 0;    // m³/h per pipe
    double A_明沟宽_m = 0;        // m, ditch bottom width
    double A_明沟水深_m = 0;      // m, depth found
    double A_明沟流速_ms = 0;     // m/s
    double A_明沟粗糙系数 = 0;    // Manning's n
    double A_明沟边坡系数 = 0;    // side slope m, 0 for a rectangular ditch
    double A_明沟最大流量_ls = 0; // L/s at the depth found
    double A_明沟最大流量_m3s = 0;
    double A_明沟最大流量_m3h = 0;
    bool A_横管状态 = false;
    double A_横管坡度 = 0; // ‰
    double A_横管流速_ms = 0;
    double A_横管排水能力_ls = 0;
    double A_横管排水能力_m3s = 0;
    double A_横管排水能力_m3h = 0;
    double A_横管管径 = 0;     // mm, nominal
    double A_横管计算管径 = 0; // mm, used in the hydraulics
    QString A_横管管径前缀;
    bool A_悬吊管状态 = false;
    double A_悬吊管坡度 = 0; // ‰
    double A_悬吊管流速_ms = 0;
    double A_悬吊管排水能力_ls = 0;
    double A_悬吊管排水能力_m3s = 0;
    double A_悬吊管排水能力_m3h = 0;
    double A_悬吊管管径 = 0;     // mm, nominal
    double A_悬吊管计算管径 = 0; // mm
    QString A_悬吊管管径前缀;
    QString A_立管管径; // prefix and diameter, empty when no size suffices
    double A_立管排水能力_ls = 0;
    bool A_是复算 = false;
};
