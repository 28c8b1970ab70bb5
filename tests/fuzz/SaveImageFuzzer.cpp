// The save image driven by a random sequence of Offset changes, reads, writes,
// loads and saves, checked step by step against a plain byte vector holding
// the same image: 32-bit wrap of Offset + position, zero-filled growth, bytes
// past the end read as 0, negative positions reach nothing.
#include "FuzzSupport.h"

#include "save/SaveImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {
// Growth beyond this is not asked for, to keep each run fast; positions past
// it are still tried wherever the image would not grow.
constexpr qint64 kCap = 1024 * 1024;
// Full-image comparisons and file round trips only below these sizes.
constexpr std::size_t kCompareHead = 4096;
constexpr std::size_t kFileLimit = 256 * 1024;

struct Model {
    std::vector<std::uint8_t> image;
    qint32 offset = 0;

    qint32 At(qint32 position) const { return qint32(quint32(offset) + quint32(position)); }
    quint32 Read(qint32 position, int width) const
    {
        const qint32 p = At(position);
        if (p < 0)
            return 0;
        quint32 bits = 0;
        for (int i = 0; i < width; ++i) {
            const qint64 at = qint64(p) + i;
            if (at < qint64(image.size()))
                bits |= quint32(image[std::size_t(at)]) << (8 * i);
        }
        return bits;
    }
    void Write(quint32 bits, qint32 position, int width)
    {
        const qint32 p = At(position);
        if (p < 0 || qint64(p) + width > INT32_MAX)
            return;
        if (std::size_t(p) + width > image.size())
            image.resize(std::size_t(p) + width, 0);
        for (int i = 0; i < width; ++i)
            image[std::size_t(p) + i] = std::uint8_t(bits >> (8 * i));
    }
};

// Positions are drawn so that the interesting places come up often: near the
// record base, around the end of the image, near the top of the 32-bit range,
// or anywhere at all.
qint32 Position(FuzzInput &in, const Model &model)
{
    switch (in.Byte() % 4) {
    case 0: return qint8(in.Byte());
    case 1:
        return qint32(quint32(model.image.size()) - quint32(model.offset) + quint32(qint8(in.Byte())));
    case 2: return qint32(in.Long());
    default: return qint32(quint32(INT32_MAX) - quint32(model.offset) - (in.Byte() % 8));
    }
}

// In TMPDIR when that is set (tools/run-fuzzers.sh points it at a folder it
// removes afterwards), else on tmpfs where there is one: the save's flush to
// disk then costs nothing.
const QString &TempFile()
{
    static const QString base =
        qEnvironmentVariableIsSet("TMPDIR") || !QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QDir::tempPath()
            : QStringLiteral("/dev/shm");
    static QTemporaryDir dir(base + QStringLiteral("/korvane-fuzz-XXXXXX"));
    static const QString path = dir.path() + QStringLiteral("/image.fts");
    return path;
}

QByteArray Bytes(const std::vector<std::uint8_t> &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size()));
}

void CompareWhole(SaveImage &saveImage, const Model &model, const std::vector<qint64> &written)
{
    FUZZ_CHECK(saveImage.GetSize() == qint32(model.image.size()), "size %d, model %zu",
               saveImage.GetSize(), model.image.size());
    const qint32 offset = saveImage.Offset();
    saveImage.SetOffset(0);
    auto check = [&](qint64 p) {
        if (p < 0 || p >= qint64(model.image.size()))
            return;
        FUZZ_CHECK(saveImage.ReadByte(qint32(p)) == model.image[std::size_t(p)],
                   "byte at %lld is %u, model %u", p, saveImage.ReadByte(qint32(p)),
                   model.image[std::size_t(p)]);
    };
    for (std::size_t p = 0; p < model.image.size() && p < kCompareHead; ++p)
        check(qint64(p));
    for (qint64 p : written)
        for (int i = -4; i < 8; ++i)
            check(p + i);
    saveImage.SetOffset(offset);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    SaveImage saveImage;
    Model model;
    std::vector<qint64> written;
    bool loaded = false;
    bool saved = false;
    int steps = 0;

    while (!in.AtEnd() && steps++ < 4096) {
        const int op = in.Byte() % 20;
        if (op == 0) {
            const qint32 offset = Position(in, model);
            saveImage.SetOffset(offset);
            model.offset = offset;
            FUZZ_CHECK(saveImage.Offset() == offset, "Offset %d after setting %d", saveImage.Offset(),
                       offset);
        } else if (op <= 8) {
            const qint32 position = Position(in, model);
            qint64 got = 0;
            qint64 want = 0;
            switch (op) {
            case 1:
                got = saveImage.ReadInteger(position);
                want = qint32(model.Read(position, 4));
                break;
            case 2:
                got = saveImage.ReadLongInt(position);
                want = qint32(model.Read(position, 4));
                break;
            case 3:
                got = saveImage.ReadSmallInt(position);
                want = qint16(model.Read(position, 2));
                break;
            case 4:
                got = saveImage.ReadShortInt(position);
                want = qint8(model.Read(position, 1));
                break;
            case 5:
                got = saveImage.ReadCardinal(position);
                want = model.Read(position, 4);
                break;
            case 6:
                got = saveImage.ReadLongWord(position);
                want = model.Read(position, 4);
                break;
            case 7:
                got = saveImage.ReadWord(position);
                want = quint16(model.Read(position, 2));
                break;
            default:
                got = saveImage.ReadByte(position);
                want = quint8(model.Read(position, 1));
                break;
            }
            FUZZ_CHECK(got == want, "read %d at %d (Offset %d, size %zu) gave %lld, model %lld", op,
                       position, model.offset, model.image.size(), got, want);
        } else if (op <= 16) {
            const qint32 position = Position(in, model);
            const quint32 value = in.Long();
            static constexpr int kWidth[8] = {4, 4, 2, 1, 4, 4, 2, 1};
            const int width = kWidth[op - 9];
            const qint32 p = model.At(position);
            if (p >= 0 && qint64(p) + width <= INT32_MAX && qint64(p) + width > kCap)
                continue; // would grow the image past what this harness allows
            switch (op) {
            case 9: saveImage.WriteInteger(qint32(value), position); break;
            case 10: saveImage.WriteLongInt(qint32(value), position); break;
            case 11: saveImage.WriteSmallInt(qint16(value), position); break;
            case 12: saveImage.WriteShortInt(qint8(value), position); break;
            case 13: saveImage.WriteCardinal(value, position); break;
            case 14: saveImage.WriteLongWord(value, position); break;
            case 15: saveImage.WriteWord(quint16(value), position); break;
            default: saveImage.WriteByte(quint8(value), position); break;
            }
            model.Write(value, position, width);
            if (p >= 0 && written.size() < 256)
                written.push_back(p);
        } else if (op == 17 && !loaded) {
            // A fresh image from a file that holds the next bytes of the input.
            loaded = true;
            const std::size_t length = std::min<std::size_t>(in.Word() % 4097, in.Left());
            const std::uint8_t *bytes = in.Take(length);
            QFile file(TempFile());
            FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write %s",
                       qPrintable(TempFile()));
            file.write(reinterpret_cast<const char *>(bytes), qint64(length));
            file.close();
            model.image.assign(bytes, bytes + length);
            saveImage.SetFileName(TempFile());
            FUZZ_CHECK(saveImage.Load(), "Load failed: %s", qPrintable(saveImage.ErrMsg()));
            written.clear();
        } else if (op == 18 && !saved && model.image.size() <= kFileLimit) {
            // Save writes the image as it is and changes nothing; loading the
            // file again gives the same image.
            saved = true;
            saveImage.SetFileName(TempFile());
            FUZZ_CHECK(saveImage.Save(), "Save failed: %s", qPrintable(saveImage.ErrMsg()));
            QFile file(TempFile());
            FUZZ_CHECK(file.open(QIODevice::ReadOnly), "cannot read %s", qPrintable(TempFile()));
            FUZZ_CHECK(file.readAll() == Bytes(model.image), "saved file differs from the image");
            file.close();
            CompareWhole(saveImage, model, written);
            FUZZ_CHECK(saveImage.Load(), "Load after Save failed: %s", qPrintable(saveImage.ErrMsg()));
            CompareWhole(saveImage, model, written);
        }
        FUZZ_CHECK(saveImage.GetSize() == qint32(model.image.size()), "size %d, model %zu after op %d",
                   saveImage.GetSize(), model.image.size(), op);
        FUZZ_CHECK(saveImage.ErrMsg().isEmpty(), "ErrMsg \"%s\" after op %d",
                   Printable(saveImage.ErrMsg()).constData(), op);
        FUZZ_CHECK(saveImage.Offset() == model.offset, "Offset %d, model %d", saveImage.Offset(),
                   model.offset);
    }
    CompareWhole(saveImage, model, written);
    return 0;
}
