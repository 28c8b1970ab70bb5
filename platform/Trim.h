#pragma once
#include <QString>

// Drops every character of code 32 or less (blanks, control characters) from
// both ends of the text.
QString Trim(const QString &text);
