#pragma once
// One guarded write as the editor makes it: the save loaded and its state on
// disk remembered, the image changed by the test, then written through the
// guard with the scripted answers.
#include "ScriptedAnswers.h"
#include "save/BackUpCopier.h"
#include "save/SaveGuard.h"
#include "save/SaveImage.h"

#include <QString>

struct GuardedChange {
    // Loads the save and remembers it; false when it does not load.
    bool Load(const QString &save)
    {
        image.SetFileName(save);
        if (!image.Load())
            return false;
        guard.Remember(image);
        return true;
    }
    SaveGuard::Outcome Write() { return guard.Write(image, copier, answers.Make()); }

    SaveImage image;
    BackUpCopier copier;
    SaveGuard guard;
    ScriptedAnswers answers;
};
