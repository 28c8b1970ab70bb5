#pragma once
// The old run-time library's integer conversion: StrToInt and TryStrToInt.
#include <QString>
#include <QtGlobal>

#include <optional>

// The integer conversion of a box's text: trimmed (Trim.h), then an optional
// sign and decimal digits whose value fits 32 bits, or "$", "x", "X", "0x",
// "0X" followed by one to eight hex digits (the bit pattern, so "$FFFFFFFF"
// is -1). Anything else is no integer.
std::optional<qint32> TryStrToInt(const QString &text);

// As TryStrToInt; a text that is no integer raises ConversionError with
// "'%s' は整数ではありません", the trimmed text in place of %s: all of it
// up to kLongestShown characters, else ShownPartOf it, so that a pasted
// megabyte makes a message of a line.
qint32 StrToInt(const QString &text);

// A long text as a message quotes it: its start and its end around "…",
// kLongestShown UTF-16 units in all; a shorter text as it is.
QString ShownPartOf(const QString &text);
constexpr qsizetype kLongestShown = 40;
constexpr qsizetype kShownHead = 24;
