#pragma once
// Copying and deleting whole files, for the backup copier.
#include "platform/SystemError.h"

#include <QString>

// Copies source over destination through the file writer: a copy that fails
// half-way leaves any file that was at the destination as it was, and a link
// at the destination is replaced, never written through. The copy takes
// source's permission bits and group, never more. error, when given,
// receives the writer's reason for a failure (none when the source could
// not be read).
bool CopyFileReplacing(const QString &source, const QString &destination, SystemError *error = nullptr);

// Removes a file; whether that worked is the result.
bool DeleteFileAt(const QString &path);
