// The path splitter and the backup name built on it. The parts joined again
// give the path back; each part is what the rules make of the path; the backup
// name is drive, directory and name (or "~ZEMBKUP") with ".BAK", unless the
// name or extension holds a wildcard.
#include "FuzzSupport.h"

#include "platform/PathSplitter.h"
#include "save/BackUpCopier.h"

namespace {
// Both slashes end a directory part; a colon doesn't, so in "ab:c" the whole text is the last
// component.
bool IsSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

bool HasWildcard(const QString &text)
{
    return text.contains(u'*') || text.contains(u'?');
}

// The rules written out plainly, one part at a time.
SplitPathResult Model(const QString &path)
{
    SplitPathResult r;
    // Any first character will do, letter or not: "1:x" has the drive "1:". A path shorter than
    // two characters has none, and the size test keeps path[1] in range.
    const bool hasDrive = path.size() >= 2 && path[1] == u':';
    if (hasDrive)
        r.drive = path.left(2);
    const QString rest = path.mid(r.drive.size());
    // Staying at -1 when there is no separator makes mid(0) the whole rest and left(0) an empty
    // directory.
    qsizetype last = -1;
    for (qsizetype i = 0; i < rest.size(); ++i)
        if (IsSeparator(rest[i]))
            last = i;
    const QString component = rest.mid(last + 1);
    // A final "." or ".." belongs to the directory: "C:\a\.." gives "C:" and "\a\..", with no name
    // or extension. Split at its last dot, ".." would become name "." and extension ".".
    if (component == QLatin1String(".") || component == QLatin1String("..")) {
        r.directory = rest;
    } else {
        r.directory = rest.left(last + 1);
        // The last dot decides and stays with the extension, so the parts still join to the path:
        // "a.tar.gz" gives "a.tar" and ".gz", ".cfg" an empty name and ".cfg".
        const qsizetype dot = component.lastIndexOf(u'.');
        r.name = dot < 0 ? component : component.left(dot);
        r.extension = dot < 0 ? QString() : component.mid(dot);
    }
    // A wildcard in the directory sets no flag: "a*\b" is not a wildcard path here.
    r.parts = (r.extension.isEmpty() ? 0 : EXTENSION) | (r.name.isEmpty() ? 0 : FILENAME)
              | (r.directory.isEmpty() ? 0 : DIRECTORY) | (r.drive.isEmpty() ? 0 : DRIVE)
              | (HasWildcard(r.name) || HasWildcard(r.extension) ? WILDCARDS : 0);
    return r;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = FuzzText(data, size);
    const QByteArray shown = Printable(path);
    const SplitPathResult got = SplitPath(path);

    // Needs no model: a lost, doubled or moved character shows up here first.
    FUZZ_CHECK(got.drive + got.directory + got.name + got.extension == path,
               "parts of \"%s\" join to \"%s\"", shown.constData(),
               Printable(got.drive + got.directory + got.name + got.extension).constData());

    const SplitPathResult want = Model(path);
    FUZZ_CHECK(got.drive == want.drive && got.directory == want.directory && got.name == want.name
                   && got.extension == want.extension,
               "\"%s\" split as [%s|%s|%s|%s], model [%s|%s|%s|%s]", shown.constData(),
               Printable(got.drive).constData(), Printable(got.directory).constData(),
               Printable(got.name).constData(), Printable(got.extension).constData(),
               Printable(want.drive).constData(), Printable(want.directory).constData(),
               Printable(want.name).constData(), Printable(want.extension).constData());
    FUZZ_CHECK(got.parts == want.parts, "\"%s\" reports parts %d, model %d", shown.constData(),
               got.parts, want.parts);

    // A new object for each input, as ErrMsg() is checked below for this path alone.
    BackUpCopier backUp;
    const QString name = backUp.MakeBackUpFileName(path);
    if (want.parts & WILDCARDS) {
        FUZZ_CHECK(name.isEmpty(), "wildcard path \"%s\" gave \"%s\"", shown.constData(),
                   Printable(name).constData());
        FUZZ_CHECK(backUp.ErrMsg() == QStringLiteral("ファイル名にワイルドカードが含まれています。"),
                   "wildcard path \"%s\" left \"%s\"", shown.constData(),
                   Printable(backUp.ErrMsg()).constData());
    } else {
        // The extension is dropped: "C:\a\b.txt" gives "C:\a\b.BAK". The fallback name serves only
        // when all three parts are empty, as for "" or ".cfg"; "C:\" gives "C:\.BAK".
        QString base = want.drive + want.directory + want.name;
        if (base.isEmpty())
            base = QStringLiteral("~ZEMBKUP");
        FUZZ_CHECK(name == base + QStringLiteral(".BAK"), "backup name of \"%s\" is \"%s\"",
                   shown.constData(), Printable(name).constData());
        FUZZ_CHECK(backUp.ErrMsg().isEmpty(), "backup name of \"%s\" left \"%s\"", shown.constData(),
                   Printable(backUp.ErrMsg()).constData());
    }
    return 0;
}
