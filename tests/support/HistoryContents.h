#pragma once
// What a save's history holds, oldest first, so that a test compares it in
// one QCOMPARE (a version that cannot be read shows as "<unreadable>"), and
// a version kept as a guarded write keeps one.
#include "save/SaveHistory.h"
#include "save/VersionKeeper.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

inline QList<QByteArray> ContentsOf(const SaveHistory &history)
{
    QList<QByteArray> contents;
    for (const SaveVersion &version : history.Versions())
        contents << history.Read(version.name, true).value_or(QByteArray("<unreadable>"));
    return contents;
}

inline QList<QByteArray> HistoryOf(const QString &save)
{
    return ContentsOf(SaveHistory(save));
}

// Keeps bytes as the save's newest version the way a guarded write does, in
// one piece: true when the history holds them and they read back equal.
inline bool KeepVersion(SaveHistory history, const QByteArray &bytes)
{
    const std::unique_ptr<VersionKeeper> keeper = history.StartKeeping(bytes.size());
    return keeper && keeper->Add(bytes.constData(), bytes.size()) && keeper->Finish()
           && keeper->ReadBackEqual();
}
