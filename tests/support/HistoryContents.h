#pragma once
// What a save's history holds, oldest first, so that a test compares it in
// one QCOMPARE. A version that cannot be read shows as "<unreadable>".
#include "save/SaveHistory.h"

#include <QByteArray>
#include <QList>
#include <QString>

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
