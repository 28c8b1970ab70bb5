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

// As TryStrToInt; a text that is no integer raises EConvertError with
// "'%s' は整数ではありません", the trimmed text in place of %s.
qint32 StrToInt(const QString &text);
