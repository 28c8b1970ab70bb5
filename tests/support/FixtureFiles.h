#pragma once
// Reading and writing the files a test sets up and checks, for every suite.
// Qt Core only, so the save folder's suites can use it too.
#include <QByteArray>
#include <QString>

// The file's bytes; nothing for a file that is not there, and "<unreadable>"
// for one that cannot be read, so that a comparison fails visibly.
QByteArray ReadWholeFile(const QString &path);

// Creates or truncates the file and writes the bytes; true when all of them
// reached the file.
bool WriteWholeFile(const QString &path, const QByteArray &bytes);
