#pragma once
// The bytes a test writes when only their being its own matters.
#include <QByteArray>
#include <QtGlobal>

// Returns size bytes fixed by seed: the same seed gives the same bytes, two
// seeds give contents that differ throughout, and no short period repeats,
// so a torn, shifted or half-copied file never passes for the whole one.
QByteArray Pattern(qint64 size, quint32 seed);
