// A file: address and whether it names a file on this computer.
#include "platform/FileAddress.h"

#include <QSysInfo>

namespace FileAddress {

bool NamesThisComputer(const QUrl &url)
{
    if (!url.isValid() || !url.isLocalFile())
        return false;
    const QString host = url.host();
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
           || host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

QString LocalFile(QUrl url)
{
    if (!NamesThisComputer(url))
        return QString();
    // Without its host, so that "file://localhost/a" is "/a", not "//localhost/a".
    url.setHost(QString());
    return url.toLocalFile();
}

QString NotLocalText(const QString &address)
{
    return QStringLiteral("%1 はこのコンピューター上のファイルではないため、開けません。").arg(address);
}

} // namespace FileAddress
