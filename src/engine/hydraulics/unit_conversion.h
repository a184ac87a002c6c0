#pragma once

// Completes a quantity given in one of its three units. The first non-zero argument, in the
// order of the parameters below, is the source and the other two are overwritten; with all three
// 0 nothing changes. Callers converting from a given unit set the other two to 0 first.

// Intensity: q in L/(s·ha), i in mm/min and in mm/h.
void ConvertIntensity(double& q_lsha, double& i_mmmin, double& i_mmh);

// Flow. Note the source order: L/s, then m³/h, then m³/s.
void ConvertFlow(double& q_ls, double& q_m3s, double& q_m3h);
