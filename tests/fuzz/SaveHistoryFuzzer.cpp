// The history's records and its folder listing, whatever bytes come in.
// Records: a records file is taken only when it is exactly the records text
// of what it holds (so a damaged or made-up one is never believed), and a
// record made for a file holds for that file and no other. Listing:
// whatever names a folder holds, the versions listed are among them, each
// inside the save's folder, oldest first, never a name outside the rules.
#include "FuzzSupport.h"

#include "platform/FileIdentity.h"
#include "save/SaveHistory.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

const QString kFolder =
    QStringLiteral("/home/user/.local/share/korvane/history/save1.fts-0123456789abcdef");

FileIdentity FileFrom(FuzzInput &input)
{
    FileIdentity file;
    file.kind = FileIdentity::Kind::Regular;
    file.device = input.Long() | (quint64(input.Long()) << 32);
    file.inode = input.Long() | (quint64(input.Long()) << 32);
    file.modifiedNs = qint64(input.Long() | (quint64(input.Long()) << 32));
    file.changedNs = qint64(input.Long() | (quint64(input.Long()) << 32));
    file.size = qint64(input.Long() & 0x7FFFFFFF);
    return file;
}

void Records(FuzzInput &input, const std::uint8_t *rest, std::size_t size)
{
    // Any text: believed only as the records file of what it holds.
    const QByteArray text(reinterpret_cast<const char *>(rest), qsizetype(size));
    int format = 0;
    if (const std::optional<QList<SaveHistory::Record>> records =
            SaveHistory::ParseRecords(text, &format)) {
        FUZZ_CHECK(SaveHistory::RecordsText(*records, format) == text,
                   "a records file believed that is not the records of what it holds: %s",
                   text.toHex().constData());
    }
    // A record made for a file: read back the same, holding for that file
    // only, and for no change of one bit.
    const FileIdentity file = FileFrom(input);
    const std::size_t got = std::min<std::size_t>(16, input.Left());
    QByteArray hash(reinterpret_cast<const char *>(input.Take(got)), qsizetype(got));
    hash = hash.leftJustified(16, '\0');
    const QString name = QStringLiteral("20261220T130501.123Z.fts");
    const QByteArray made = SaveHistory::RecordsText({SaveHistory::RecordFor(name, hash, file)});
    const std::optional<QList<SaveHistory::Record>> back = SaveHistory::ParseRecords(made);
    FUZZ_CHECK(back && back->size() == 1 && back->first().name == name && back->first().hash == hash
                   && back->first().HoldsFor(file),
               "a record made is not read back");
    FileIdentity other = file;
    switch (input.Byte() % 5) {
    case 0: other.device ^= 1; break;
    case 1: other.inode ^= 1; break;
    case 2: other.modifiedNs ^= 1; break;
    case 3: other.changedNs ^= 1; break;
    default: other.size ^= 1; break;
    }
    FUZZ_CHECK(!back || !back->first().HoldsFor(other), "a record holds for another file");
    QByteArray flipped = made;
    const int at = int(input.Word() % made.size());
    flipped[at] = char(flipped.at(at) ^ (1 << (input.Byte() % 8)));
    FUZZ_CHECK(!SaveHistory::ParseRecords(flipped), "a damaged records file believed (byte %d)", at);
}

void Listing(const std::uint8_t *rest, std::size_t size)
{
    // The folder's names, one a line, as any file system might hold them.
    const QStringList names =
        QString::fromUtf8(reinterpret_cast<const char *>(rest), qsizetype(size)).split(u'\n');
    QList<FolderEntry> files;
    QSet<QString> given;
    for (const QString &name : names) {
        FileIdentity identity;
        identity.kind = FileIdentity::Kind::Regular;
        identity.size = name.size();
        files.append({name, identity});
        given.insert(name);
    }
    static const QRegularExpression
        rule(QStringLiteral("^\\d{8}T\\d{6}\\.\\d{3}Z(-[1-9]\\d{0,8})?\\.fts$"));
    const QList<SaveVersion> versions = SaveHistory::ListVersions(kFolder, files);
    for (qsizetype i = 0; i < versions.size(); ++i) {
        const SaveVersion &version = versions[i];
        FUZZ_CHECK(given.contains(version.name), "a version not in the folder: %s",
                   Printable(version.name).constData());
        FUZZ_CHECK(version.path == kFolder + u'/' + version.name && !version.name.contains(u'/')
                       && version.name != QStringLiteral("..") && version.name != QStringLiteral("."),
                   "a version outside the save's folder: %s", Printable(version.path).constData());
        FUZZ_CHECK(rule.match(version.name).hasMatch(), "a name outside the rules: %s",
                   Printable(version.name).constData());
        FUZZ_CHECK(version.time.isValid(), "a version without a time: %s",
                   Printable(version.name).constData());
        if (i > 0)
            FUZZ_CHECK(versions[i - 1].time <= version.time, "not oldest first: %s before %s",
                       Printable(versions[i - 1].name).constData(), Printable(version.name).constData());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    FuzzInput input(data + 1, size - 1);
    if (data[0] % 2 == 0)
        Records(input, data + 1, size - 1);
    else
        Listing(data + 1, size - 1);
    return 0;
}
