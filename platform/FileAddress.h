#pragma once
// A file: address, as a start's command line or a drop on a window gives it:
// it names a file here only without a host or with this computer's name, and
// an address of another computer is refused with one text wherever it came.
#include <QString>
#include <QUrl>

namespace FileAddress {

// Whether url is a file: address of this computer (no host, "localhost" or
// this computer's name).
bool NamesThisComputer(const QUrl &url);

// The file a file: address of this computer names, its host dropped; empty
// for any other address.
QString LocalFile(QUrl url);

// The refusal of address, which names no file on this computer.
QString NotLocalText(const QString &address);

} // namespace FileAddress
