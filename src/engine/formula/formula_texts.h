#pragma once

#include "engine/formula/formula_object.h"

// Rewrites the display text A_显示公式 and the computation text A_计算公式 of the formula from its
// parameter texts and Formula_Type, and returns the five texts of the typeset panel. It never
// fails: a record that does not make a valid expression fails later, when it is evaluated.
//
// The computation text holds the letters t and P (either case) for the duration and the return
// period: a CompiledFormula of it takes them as variables.
FormulaPanelTexts BuildFormulaTexts(TFormulaObject& formula);
