// The command line of the window program.
#include "app/CommandLine.h"

#include "platform/FileAddress.h"
#include "platform/PathForm.h"
#include "platform/ProgramVersion.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace {

// Asks the system's locale, not QLocale's default, on each call. Only the language counts, so a
// Japanese system set to another territory still gets the Japanese texts.
bool Japanese()
{
    return QLocale::system().language() == QLocale::Japanese;
}

// "scheme:/..." as an address gives it; a drive letter ("C:/") has a scheme
// of one letter and stays a file name, as does a name with a colon and no
// slash after it ("a:b.fts").
bool LooksLikeUrl(const QString &argument)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:/"));
    return argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
           || scheme.match(argument).hasMatch();
}

} // namespace

CommandLine CommandLine::Read(int argc, char *argv[])
{
    return Read(ProgramArguments(argc, argv));
}

CommandLine CommandLine::Read(const QStringList &arguments)
{
    CommandLine line;
    // With the program's name alone, or an empty list, the defaults stand: a run with no file and
    // no refusal. at(1) below relies on this check.
    if (arguments.size() < 2)
        return line;
    const QString argument = arguments.at(1);

    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);
    // Only the options themselves: anything else the parser would refuse is
    // a file name, as it always was.
    if (argument.startsWith(u'-') && parser.parse({QStringLiteral("korvane"), argument})
        && parser.positionalArguments().isEmpty()) {
        if (parser.isSet(help)) {
            line.request = Request::Help;
            return line;
        }
        if (parser.isSet(version)) {
            line.request = Request::Version;
            return line;
        }
    }

    QString name = argument;
    if (LooksLikeUrl(argument)) {
        const QUrl url(argument);
        if (!FileAddress::NamesThisComputer(url)) {
            // The request stays Run here, so the caller has to look at the refusal itself;
            // RunKorvane shows it.
            line.refusal = FileAddress::NotLocalText(argument);
            return line;
        }
        name = FileAddress::LocalFile(url);
    }
    // An empty argument ends here as well, so FullPathForm is not called with an empty name.
    if (name.isEmpty())
        return line;
    // Made full in this process, because a relative name means something only against its own
    // working directory, and EndsBeforeWindows may send the path to a running instance.
    line.file = FullPathForm(name);
    return line;
}

// The closing line break is for the console; PrintAndEnd trims it when a box shows the text.
QString CommandLine::HelpText()
{
    if (Japanese())
        return QStringLiteral(
            "使い方: korvane [ファイル]\n"
            "「KORVANE ～since 2047～」のセーブデータの人物と機体を書き換えます。\n"
            "\n"
            "ファイル（セーブデータ、または file: で始まる URL）は、最初に開いた画面に読み込みます。\n"
            "すでに起動しているときは、起動している画面に渡します。\n"
            "\n"
            "オプション:\n"
            "  -h, --help   この説明を表示して終了します。\n"
            "  --version    版を表示して終了します。\n");
    return QStringLiteral("Usage: korvane [FILE]\n"
                          "Edits the characters and mecha in KORVANE ~since 2047~ save files.\n"
                          "\n"
                          "FILE (a save file, or a file: URL) loads into the first editor opened.\n"
                          "While the program runs already, the file goes to its window instead.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help   Shows this help and ends.\n"
                          "  --version    Shows the version and ends.\n");
}

QString CommandLine::VersionText()
{
    // The three pieces join at compile time, so KORVANE_VERSION has to be a string literal.
    return QStringLiteral("korvane " KORVANE_VERSION "\n");
}

// EndsBeforeWindows writes this to output 2 as UTF-8 before it returns exit code 1.
QString CommandLine::NoDisplayText()
{
    if (Japanese())
        return QStringLiteral("korvane: ウィンドウを開くディスプレイがありません（DISPLAY も "
                              "WAYLAND_DISPLAY も設定されていないか、つながりません）。"
                              "korvane-cli はディスプレイなしで使えます。\n");
    return QStringLiteral("korvane: no display to open the window on (DISPLAY or WAYLAND_DISPLAY is "
                          "not set or cannot be reached); korvane-cli works without one.\n");
}
