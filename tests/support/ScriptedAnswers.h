#pragma once
// The answers a test gives to a guarded write's questions, and what was
// asked: the paths of the changed-on-disk question, how often the others came.
#include "save/SaveGuard.h"

#include <QString>
#include <QStringList>

struct ScriptedAnswers {
    bool overwrite = false;
    bool withoutBackUp = false;
    bool withoutVersion = false;
    QStringList changedAsked;
    int backUpAsked = 0;
    int versionAsked = 0;

    SaveGuard::Answers Make()
    {
        SaveGuard::Answers answers;
        answers.overwriteChanged = [this](const QString &path) {
            changedAsked << path;
            return overwrite;
        };
        answers.writeWithoutBackUp = [this] {
            ++backUpAsked;
            return withoutBackUp;
        };
        answers.writeWithoutVersion = [this] {
            ++versionAsked;
            return withoutVersion;
        };
        return answers;
    }
};
