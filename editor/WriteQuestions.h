#pragma once
// Holds the questions a window's write asks through the save guard, and what
// it reports once written. The texts and flags of the message layer are kept
// in one place so that the frame only wires them.
#include "save/SaveGuard.h"

#include <QString>

class WriteQuestions {
public:
    // Returns the answers for guard's next write. Each asks a Yes/No question
    // with No the default; the version question first names the history's
    // folder when its place is at fault.
    static SaveGuard::Answers For(const SaveGuard &guard);
    // Returns what a write that guard made tells: whether the .BAK was updated.
    static QString WrittenReport(const SaveGuard &guard);
};
