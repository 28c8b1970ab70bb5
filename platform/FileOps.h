#pragma once
#include <QString>

// Copies source over destination. The copy goes to a temporary file beside
// the destination, which then replaces it in one step: a copy that fails
// half-way leaves any file that was at the destination as it was.
bool CopyFileReplacing(const QString &source, const QString &destination);

// Removes a file; whether that worked is the result.
bool DeleteFileAt(const QString &path);
