#pragma once
// The old run-time library's path splitter: drive, directory, name, extension.
#include <QString>

// Report bits of the path splitter.
enum PathParts : int {
    WILDCARDS = 1, // "*" or "?" in the name or the extension
    EXTENSION = 2,
    FILENAME = 4,
    DIRECTORY = 8,
    DRIVE = 16,
};

struct SplitPathResult {
    QString drive;     // "C:" when the second character is ":"
    QString directory; // up to and including the separator before the name
    QString name;      // the last component without its extension
    QString extension; // the last "." of the last component and what follows
    int parts = 0;     // PathParts bits of the parts present and not empty
};

// Splits a path into drive, directory, name and extension. "\" and "/" both
// separate; a character outside ASCII is one unit and never a separator. The
// whole path counts: no part is cut to a length.
SplitPathResult SplitPath(const QString &path);
