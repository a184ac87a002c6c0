/*
 * Links the editor's save to the upload: it picks the formula out of the saved lines and hands it
 * to the share model with the address, agent name and temporary folder held here. The defaults
 * apply until SetSettings replaces them.
 */
#include "online/share_controller.h"

#include "storage/formulas/user_formula_lines.h"

#include <QDir>

QStringList SavedFormulaLines(const QStringList& userFormulaLinesAfterSave) {
    // Searching from the end passes over trailing lines that are no formula.
    for (auto it = userFormulaLinesAfterSave.crbegin(); it != userFormulaLinesAfterSave.crend();
         ++it) {
        if (ClassifyUserLine(*it) == UserLineKind::Formula)
            return {*it};
    }
    return {};
}

ShareController::ShareController(QNetworkAccessManager& network, UserPrompts& prompts,
                                 QObject* parent)
    : QObject(parent), model_(network, prompts), settings_(DefaultNetworkSettings()),
      tempDir_(QDir::tempPath()) {}

bool ShareController::ShareSavedFormula(const ShareChoice& choice,
                                        const QStringList& userFormulaLinesAfterSave) {
    if (!choice.share)
        return false;
    return model_.Share(choice, SavedFormulaLines(userFormulaLinesAfterSave), tempDir_,
                        settings_.shareAddress, settings_.shareUserAgent);
}
