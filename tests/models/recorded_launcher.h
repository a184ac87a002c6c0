#pragma once

#include "models/update_model.h"

#include <QStringList>

// Records the programs and scripts the update would start instead of starting them.
struct RecordedLauncher : ProcessLauncher {
    QStringList started; // "script:<path>" and "program:<path>" in order
    bool StartProgram(const QString& path) override {
        started.append(QStringLiteral("program:") + path);
        return true;
    }
    bool StartHiddenScript(const QString& path, ScriptKind) override {
        started.append(QStringLiteral("script:") + path);
        return true;
    }
};
