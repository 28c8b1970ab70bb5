// The hive file reader and writer: whatever bytes come in, parsing never
// fails, and parse -> serialise -> parse gives the same keys and values; a
// second round writes the same bytes again. A dword set afterwards (as the
// placement store does) reads back after the next round trip, and leaves every
// other value as it was.
#include "FuzzSupport.h"

#include "platform/RegistryHive.h"

#include <QList>
#include <QStringList>

#include <utility>

namespace {
using Hive = RegistryHive;

// One "name"=... or @=... line of a serialised hive, with the section it
// stands in. Read plainly from the text, so that the hive's own reading is
// not taken on trust.
struct Entry {
    QString key;
    QString name;
};

QList<Entry> Entries(const QByteArray &serialised)
{
    QList<Entry> entries;
    QString key;
    for (const QString &raw : QString::fromUtf8(serialised).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            key = line.mid(1, line.size() - 2);
            continue;
        }
        if (line.startsWith(u'@')) {
            entries.append({key, QString()});
        } else if (line.startsWith(u'"')) {
            QString name;
            qsizetype i = 1;
            for (; i < line.size() && line[i] != u'"'; ++i) {
                if (line[i] == u'\\' && i + 1 < line.size()
                    && (line[i + 1] == u'"' || line[i + 1] == u'\\'))
                    ++i;
                name += line[i];
            }
            if (i < line.size())
                entries.append({key, name});
        }
    }
    return entries;
}

bool Same(const std::optional<Hive::Value> &a, const std::optional<Hive::Value> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->name != b->name || a->kind != b->kind)
        return false;
    switch (a->kind) {
    case Hive::Kind::Dword: return a->dword == b->dword;
    case Hive::Kind::Sz: return a->text == b->text;
    case Hive::Kind::Binary: return a->bytes == b->bytes;
    case Hive::Kind::Other: return true;
    }
    return true;
}

QByteArray Show(const std::optional<Hive::Value> &v)
{
    if (!v)
        return "none";
    const char *kinds[] = {"dword", "sz", "binary", "other"};
    return "\"" + Printable(v->name) + "\" " + kinds[int(v->kind)] + " " + QByteArray::number(v->dword)
           + " \"" + Printable(v->text) + "\" " + v->bytes.toHex();
}

// Every value that a plain reading of the text finds reads the same in both.
void SameValues(const Hive &a, const Hive &b, const QList<Entry> &entries, const char *what)
{
    for (const Entry &e : entries) {
        const std::optional<Hive::Value> va = a.Find(e.key, e.name);
        const std::optional<Hive::Value> vb = b.Find(e.key, e.name);
        FUZZ_CHECK(Same(va, vb), "%s: [%s] \"%s\" was %s, now %s", what, Printable(e.key).constData(),
                   Printable(e.name).constData(), Show(va).constData(), Show(vb).constData());
    }
}

const QString kUnits[] = {QStringLiteral("UNIT1"), QStringLiteral("UNIT2"), QStringLiteral("UNIT3"),
                          QStringLiteral("Aboutman")};
const QString kNames[] = {QStringLiteral("Top"), QStringLiteral("Left"), QStringLiteral("Width"),
                          QStringLiteral("Height")};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Hive first = Hive::Parse(bytes);
    const QByteArray once = first.Serialise();
    const Hive second = Hive::Parse(once);
    const QByteArray twice = second.Serialise();

    FUZZ_CHECK(second.Parsed(), "a serialised hive does not parse:\n%s", once.constData());
    FUZZ_CHECK(first.Keys() == second.Keys(), "keys differ after a round trip:\n%s\n--\n%s",
               once.constData(), twice.constData());
    for (const QString &key : first.Keys())
        FUZZ_CHECK(second.HasKey(key), "key [%s] lost", Printable(key).constData());
    const QList<Entry> entries = Entries(once);
    SameValues(first, second, entries, "round trip");

    // Store one dword, as the placement store does, under a key and name of the
    // file itself or of the program's own, picked by the input.
    std::size_t pick = 0;
    quint32 value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        pick = pick * 31 + data[i];
        value = value * 131 + data[i];
    }
    QString key;
    QString name;
    if (!entries.isEmpty() && pick % 2 == 0) {
        const Entry &e = entries[qsizetype((pick / 2) % std::size_t(entries.size()))];
        key = e.key;
        name = e.name;
    } else {
        key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\") + kUnits[(pick / 2) % 4];
        name = kNames[(pick / 8) % 4];
    }
    Hive changed = first; // as the store does: the file as read, one value set
    changed.SetDword(key, name, value);
    const QByteArray stored = changed.Serialise();
    const Hive reread = Hive::Parse(stored);
    FUZZ_CHECK(reread.Parsed() && reread.HasKey(key), "[%s] missing after a store:\n%s",
               Printable(key).constData(), stored.constData());
    const std::optional<Hive::Value> got = reread.Find(key, name);
    FUZZ_CHECK(got && got->kind == Hive::Kind::Dword && got->dword == value,
               "[%s] \"%s\" set to %u reads %s after a store:\n%s", Printable(key).constData(),
               Printable(name).constData(), value, Show(got).constData(), stored.constData());
    QList<Entry> others;
    for (const Entry &e : entries)
        if (QString::compare(e.key, key, Qt::CaseInsensitive) != 0
            || QString::compare(e.name, name, Qt::CaseInsensitive) != 0)
            others.append(e);
    SameValues(first, reread, others, "after a store");

    // Checked last: a hive that changes from one store to the next but keeps
    // its values.
    FUZZ_CHECK(once == twice, "the second round writes other bytes:\n%s\n--\n%s", once.constData(),
               twice.constData());
    return 0;
}
