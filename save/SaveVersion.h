#pragma once
// Describes one kept version of a save, as the history lists it.
#include "platform/FileIdentity.h"

#include <QDateTime>
#include <QString>

struct SaveVersion {
    QString name;   // "20261220T130501.123Z.fts": what the command-line tool calls a version
    QString path;   // where the version's file is
    QDateTime time; // UTC
    qint64 size = 0;
    FileIdentity identity; // the file as the listing found it
    // Is set when its content no longer matches its record (told only by a
    // listing that checks content); such a version is not put back unless
    // asked for all the same.
    bool damaged = false;
};
