// One Load followed by one Save of the file named on the command line, in a
// process of its own. Its peak resident memory goes to descriptor 3 in KiB.
// It is read from /proc (VmHWM) and not from wait4's ru_maxrss: a spawned
// child's ru_maxrss starts from its parent's peak, which here holds images.
#include "save/SaveImage.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

QByteArray PeakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0);
    }
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    {
        SaveImage saveImage;
        saveImage.SetFileName(QString::fromLocal8Bit(argv[1]));
        if (!saveImage.Load() || !saveImage.Save()) {
            std::fprintf(stderr, "%s\n", qPrintable(saveImage.ErrMsg()));
            return 1;
        }
    }
    const QByteArray peak = PeakResidentKiB() + '\n';
    if (::write(3, peak.constData(), size_t(peak.size())) != peak.size())
        return 1;
    return 0;
}
