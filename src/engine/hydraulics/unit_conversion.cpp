#include "engine/hydraulics/unit_conversion.h"

void ConvertIntensity(double& q_lsha, double& i_mmmin, double& i_mmh) {
    if (q_lsha != 0) {
        i_mmmin = q_lsha / 10000 * 60;
        i_mmh = i_mmmin * 60;
    } else if (i_mmmin != 0) {
        q_lsha = i_mmmin / 60 * 10000;
        i_mmh = i_mmmin * 60;
    } else if (i_mmh != 0) {
        q_lsha = i_mmh / 60 / 60 * 10000;
        i_mmmin = i_mmh / 60;
    }
}

void ConvertFlow(double& q_ls, double& q_m3s, double& q_m3h) {
    if (q_ls != 0) {
        q_m3h = q_ls * 3600 / 1000;
        q_m3s = q_ls / 1000;
    } else if (q_m3h != 0) {
        q_ls = q_m3h * 1000 / 3600;
        q_m3s = q_m3h / 3600;
    } else if (q_m3s != 0) {
        q_ls = q_m3s * 1000;
        q_m3h = q_m3s * 3600;
    }
}
