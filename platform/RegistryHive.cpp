// The hive file: registry export text parsed and written back.
#include "platform/RegistryHive.h"

#include <QLoggingCategory>
#include <QStringDecoder>

#include <algorithm>

const QString RegistryHive::kHeader = QStringLiteral("Windows Registry Editor Version 5.00");

namespace {

// A large hive is slow to parse: each parse is told under this category's
// debug messages (QT_LOGGING_RULES="korvane.registry.hive.debug=true"), so
// that a store or a restore can be seen to parse the hive once.
Q_LOGGING_CATEGORY(hiveLog, "korvane.registry.hive", QtWarningMsg)

bool SameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString TrimmedRight(const QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && (IsBlank(line[end - 1]) || line[end - 1] == u'\r'))
        --end;
    return line.left(end);
}

bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Reads a quoted text starting at pos (on the opening quote). "\"" and "\\"
// stand for one character; any other backslash is kept as it stands.
std::optional<QString> ReadQuoted(const QString &line, qsizetype &pos)
{
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString text;
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"') {
            pos = i + 1;
            return text;
        }
        if (c == u'\\' && i + 1 < line.size() && (line[i + 1] == u'"' || line[i + 1] == u'\\')) {
            text += line[++i];
            continue;
        }
        text += c;
    }
    return std::nullopt;
}

std::optional<QByteArray> ReadHexBytes(QStringView list)
{
    QByteArray bytes;
    if (list.trimmed().isEmpty())
        return bytes;
    for (QStringView item : list.split(u',')) {
        item = item.trimmed();
        if (item.isEmpty() || item.size() > 2 || !IsHexDigit(item[0])
            || (item.size() == 2 && !IsHexDigit(item[1])))
            return std::nullopt;
        bytes.append(char(item.toUInt(nullptr, 16)));
    }
    return bytes;
}

// The data after "=": what kind of value it is and what it holds. Only a
// dword of exactly eight hex digits is an integer.
void ReadData(const QString &data, RegistryHive::Value &value)
{
    value.kind = RegistryHive::Kind::Other;
    if (data.startsWith(u'"')) {
        qsizetype pos = 0;
        if (std::optional<QString> text = ReadQuoted(data, pos); text && pos == data.size()) {
            value.kind = RegistryHive::Kind::Sz;
            value.text = *text;
        }
        return;
    }
    const QLatin1StringView dwordPrefix("dword:");
    if (data.startsWith(dwordPrefix, Qt::CaseInsensitive)) {
        const QStringView digits = QStringView(data).mid(dwordPrefix.size());
        if (digits.size() == 8 && std::all_of(digits.begin(), digits.end(), IsHexDigit)) {
            value.kind = RegistryHive::Kind::Dword;
            value.dword = digits.toUInt(nullptr, 16);
        }
        return;
    }
    const QLatin1StringView hexPrefix("hex:");
    if (data.startsWith(hexPrefix, Qt::CaseInsensitive)) {
        if (std::optional<QByteArray> bytes = ReadHexBytes(QStringView(data).mid(hexPrefix.size()))) {
            value.kind = RegistryHive::Kind::Binary;
            value.bytes = *bytes;
        }
    }
}

// A value line: "name"=data or @=data. Gives nothing for any other line.
std::optional<RegistryHive::Value> ReadValueLine(const QString &line)
{
    RegistryHive::Value value;
    qsizetype pos = 0;
    if (line.startsWith(u'@')) {
        pos = 1;
    } else {
        std::optional<QString> name = ReadQuoted(line, pos);
        if (!name)
            return std::nullopt;
        value.name = *name;
    }
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    if (pos >= line.size() || line[pos] != u'=')
        return std::nullopt;
    ++pos;
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    ReadData(line.mid(pos), value);
    return value;
}

// Binary data of any hex kind may go on over several lines, each but the
// last ending in a backslash.
bool Continues(const QString &line)
{
    if (!line.endsWith(u'\\') || !(line.startsWith(u'"') || line.startsWith(u'@')))
        return false;
    qsizetype pos = 0;
    if (line.startsWith(u'"') && !ReadQuoted(line, pos))
        return false;
    const qsizetype equals = line.indexOf(u'=', pos);
    return equals >= 0
           && QStringView(line).mid(equals + 1).trimmed().startsWith(u"hex", Qt::CaseInsensitive);
}

std::optional<QString> Decode(const QByteArray &bytes)
{
    if (bytes.size() > RegistryHive::kMaxFileSize)
        return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArrayView body(bytes);
    // Files exported by the Windows editor are UTF-16 with a byte-order mark.
    if (body.startsWith("\xFF\xFE")) {
        decoder = QStringDecoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        body = body.sliced(2);
    } else if (body.startsWith("\xFE\xFF")) {
        decoder = QStringDecoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
        body = body.sliced(2);
    } else if (body.startsWith("\xEF\xBB\xBF")) {
        body = body.sliced(3);
    }
    QString text = decoder.decode(body);
    // A lone surrogate could not be written back as UTF-8.
    if (decoder.hasError() || text.contains(QChar(u'\0')) || !QStringView(text).isValidUtf16())
        return std::nullopt;
    return text;
}

} // namespace

RegistryHive RegistryHive::Parse(const QByteArray &bytes)
{
    qCDebug(hiveLog, "parsing %lld bytes", qint64(bytes.size()));
    RegistryHive hive;
    const std::optional<QString> text = Decode(bytes);
    if (!text)
        return hive;
    const QStringList lines = text->split(u'\n');

    qsizetype i = 0;
    while (i < lines.size() && TrimmedRight(lines[i]).isEmpty())
        ++i;
    if (i >= lines.size())
        return hive;
    const QString header = TrimmedRight(lines[i]).trimmed();
    if (header != kHeader && header != QLatin1String("REGEDIT4"))
        return hive;
    ++i;

    RegistryHive parsed;
    parsed.parsed_ = true;
    while (i < lines.size()) {
        QString line = TrimmedRight(lines[i++]);
        if (line.trimmed().isEmpty())
            continue;
        const QString lead = line.trimmed();
        if (lead.startsWith(u'[') && lead.endsWith(u']') && lead.size() >= 2) {
            parsed.sections_.append(Section{lead.mid(1, lead.size() - 2), {}});
            continue;
        }
        if (parsed.sections_.isEmpty()) {
            parsed.preamble_.append(line);
            continue;
        }
        Line entry;
        entry.raw.append(line);
        QString joined = line;
        while (Continues(joined) && i < lines.size() && !TrimmedRight(lines[i]).isEmpty()) {
            const QString next = TrimmedRight(lines[i++]);
            entry.raw.append(next);
            joined.chop(1);
            joined += next.trimmed();
        }
        // A blank line or the end of the file ends a value left open; keep
        // that blank line, so that no line a store adds is taken in.
        if (Continues(joined))
            entry.raw.append(QString());
        if (std::optional<Value> value = ReadValueLine(joined)) {
            entry.isValue = true;
            entry.value = *value;
        }
        parsed.sections_.last().lines.append(entry);
    }
    return parsed;
}

// Backslashes must be doubled first. In the other order the backslash put before a quote would
// itself be doubled, and the quote would end the text early when read back.
QString RegistryHive::Escape(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QLatin1String("\\\\"));
    escaped.replace(u'"', QLatin1String("\\\""));
    return escaped;
}

QString RegistryHive::render(const Value &value)
{
    // Only values this program sets are rendered; every other line is kept.
    const QString name = value.name.isEmpty() ? QStringLiteral("@") : u'"' + Escape(value.name) + u'"';
    // Any kind but Sz is written as a dword, so a setter must have given the value its kind before
    // the hive is stored.
    if (value.kind == Kind::Sz)
        return name + QStringLiteral("=\"") + Escape(value.text) + u'"';
    // Eight digits padded with zeros, the one form readData takes as an integer: 255 is written as
    // dword:000000ff.
    return name + QStringLiteral("=dword:%1").arg(value.dword, 8, 16, QLatin1Char('0'));
}

QByteArray RegistryHive::Serialise() const
{
    QString text = kHeader + QLatin1String("\n\n");
    if (!preamble_.isEmpty())
        text += preamble_.join(u'\n') + QLatin1String("\n\n");
    for (const Section &section : sections_) {
        text += u'[' + section.path + QLatin1String("]\n");
        for (const Line &line : section.lines)
            text += (line.raw.isEmpty() ? render(line.value) : line.raw.join(u'\n')) + u'\n';
        text += u'\n';
    }
    return text.toUtf8();
}

bool RegistryHive::HasKey(const QString &path) const
{
    // The root itself always exists.
    if (!path.contains(u'\\'))
        return true;
    const QString below = path + u'\\';
    for (const Section &section : sections_) {
        if (SameName(section.path, path) || section.path.startsWith(below, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void RegistryHive::CreateKey(const QString &path)
{
    const QStringList parts = path.split(u'\\');
    // Starts at two parts because the root needs no section. For R\A\B it checks R\A, then R\A\B,
    // so parents come before their children.
    for (qsizetype depth = 2; depth <= parts.size(); ++depth) {
        const QString prefix = parts.first(depth).join(u'\\');
        if (!HasKey(prefix))
            sections_.append(Section{prefix, {}});
    }
}

QStringList RegistryHive::Keys() const
{
    QStringList keys;
    for (const Section &section : sections_)
        keys.append(section.path);
    return keys;
}

int RegistryHive::lastSectionOf(const QString &path) const
{
    for (qsizetype s = sections_.size() - 1; s >= 0; --s) {
        if (SameName(sections_[s].path, path))
            return int(s);
    }
    return -1;
}

std::optional<RegistryHive::Value> RegistryHive::Find(const QString &path, const QString &name) const
{
    std::optional<Value> found;
    for (const Section &section : sections_) {
        if (!SameName(section.path, path))
            continue;
        for (const Line &line : section.lines) {
            if (line.isValue && SameName(line.value.name, name))
                found = line.value;
        }
    }
    return found;
}

RegistryHive::Value &RegistryHive::valueToSet(const QString &path, const QString &name)
{
    Line *last = nullptr;
    for (Section &section : sections_) {
        if (!SameName(section.path, path))
            continue;
        for (Line &line : section.lines) {
            if (line.isValue && SameName(line.value.name, name))
                last = &line;
        }
    }
    if (last == nullptr) {
        CreateKey(path);
        if (lastSectionOf(path) < 0)
            sections_.append(Section{path, {}});
        Line added;
        added.isValue = true;
        added.value.name = name;
        sections_[lastSectionOf(path)].lines.append(added);
        last = &sections_[lastSectionOf(path)].lines.last();
    }
    // Like the registry, a value keeps the spelling of its name.
    last->raw.clear();
    last->value.kind = Kind::Other;
    last->value.dword = 0;
    last->value.text.clear();
    last->value.bytes.clear();
    return last->value;
}

void RegistryHive::SetDword(const QString &path, const QString &name, quint32 value)
{
    // The signed values of Registry arrive here as their unsigned bit pattern: -1 is stored as
    // ffffffff and read back as -1.
    Value &set = valueToSet(path, name);
    set.kind = Kind::Dword;
    set.dword = value;
}

void RegistryHive::SetSz(const QString &path, const QString &name, const QString &text)
{
    Value &set = valueToSet(path, name);
    set.kind = Kind::Sz;
    set.text = text;
}
