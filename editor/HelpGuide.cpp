// The editors' help finds the help file and fills in the facts it names.
#include "editor/HelpGuide.h"

#include "editor/EditorFrame.h"

#include "platform/PathForm.h"
#include "platform/PathSplitter.h"
#include "save/SaveHistory.h"
#include "save/SaveLayout.h"
#include "widgets/HelpFile.h"
#include "widgets/HelpLayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace {

// Lists the fields of one table as the guide shows them: "Ｌｅｖｅｌ（0～99）・...".
QString GuideFields(const SaveLayout::SlotTable &table)
{
    // Each range comes from the field's entryMaximum, the same limit EditorFrame::CheckRange
    // tests, so a changed table changes the guide too. For the type list the value 0 is shown by
    // the first type name: with a maximum of 30 the entry ends in that name followed by 1～30.
    QStringList parts;
    for (const SaveLayout::Field &field : table.fields) {
        if (field.kind == SaveLayout::FieldKind::TypeList)
            parts.append(QStringLiteral("%1（%2、1～%3）")
                             .arg(field.label, SaveLayout::MechaTypeNames().first())
                             .arg(field.entryMaximum));
        else
            parts.append(QStringLiteral("%1（0～%2）").arg(field.label).arg(field.entryMaximum));
    }
    return parts.join(QStringLiteral("・"));
}

} // namespace

QString HelpFileFor(const QString &programPath)
{
    const SplitPathResult parts = SplitPath(programPath);
    // The program's own extension is left out: C:/Games/Korvane.exe gives C:/Games/Korvane.HLP. No
    // separator is added, so the directory part has to end with its own.
    return parts.drive + parts.directory + parts.name + QStringLiteral(".HLP");
}

QString InstalledHelpFileFor(const QString &programPath)
{
    const QString beside = HelpFileFor(programPath);
    if (QFileInfo(beside).isFile())
        return beside;
    // A Linux install keeps programs in <prefix>/bin and their data in
    // <prefix>/share, never a data file among the programs.
    const QFileInfo program(programPath);
    const QString shared = QDir::cleanPath(program.absolutePath() + QStringLiteral("/../share/korvane/")
                                           + QFileInfo(beside).fileName());
    return QFileInfo(shared).isFile() ? shared : beside;
}

QString BuiltInHelpFile()
{
    // The resources live in a static library, so they are registered where they are used.
    Q_INIT_RESOURCE(korvane);
    return QStringLiteral(":/korvane.HLP");
}

QMap<QString, QString> HelpFacts()
{
    return {
        {QStringLiteral("character-fields"), GuideFields(SaveLayout::CharacterTable())},
        {QStringLiteral("mecha-fields"), GuideFields(SaveLayout::MechaTable())},
        {QStringLiteral("history-folder"), ShownPath(SaveHistory::RootFolder())},
        {QStringLiteral("earlier-versions-key"),
         EditorFrame::EarlierVersionsShortcut().toString(QKeySequence::NativeText)},
        {QStringLiteral("load-key"), EditorFrame::LoadShortcut().toString(QKeySequence::NativeText)},
        {QStringLiteral("write-key"), EditorFrame::WriteShortcut().toString(QKeySequence::NativeText)},
    };
}

QString HelpGuideText()
{
    const std::optional<HelpFile> file = HelpFile::Read(BuiltInHelpFile());
    return file ? HelpFile::Filled(file->Topic(1), HelpFacts()) : QString();
}

void InstallEditorHelp()
{
    HelpLayer::SetHelpFile(InstalledHelpFileFor(QCoreApplication::applicationFilePath()));
    HelpLayer::SetBuiltInGuide(BuiltInHelpFile());
    HelpLayer::SetFacts(HelpFacts);
}
