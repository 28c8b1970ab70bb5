#pragma once
// The questions a window's write asks through the save guard, and what it
// reports once written: the texts and flags of the message layer, in one
// place so that the frame only wires them.
#include "save/SaveGuard.h"

#include <QString>

class WriteQuestions {
public:
    // The answers for guard's next write, each a Yes/No question with No
    // the default; the version question names the history's folder first
    // when its place is at fault.
    static SaveGuard::Answers For(const SaveGuard &guard);
    // What a write that guard made tells: whether the .BAK was updated.
    static QString WrittenReport(const SaveGuard &guard);
};
