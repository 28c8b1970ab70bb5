#pragma once
// The old run-time library's Trim: codes up to 32 removed at both ends.
#include <QString>

// Drops every character of code 32 or less (blanks, control characters) from
// both ends of the text.
QString Trim(const QString &text);
