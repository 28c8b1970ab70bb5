#include "editor/HelpGuide.h"

#include "platform/HelpLayer.h"
#include "platform/PathSplitter.h"
#include "save/SaveLayout.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// The fields of one table as the guide lists them: "Ｌｅｖｅｌ（0～99）・...".
QString GuideFields(const SlotTables::SlotTable &table)
{
    QStringList parts;
    for (const SlotTables::Field &field : table.fields) {
        if (field.kind == SlotTables::FieldKind::TypeList)
            parts.append(QStringLiteral("%1（%2、1～%3）")
                             .arg(field.label, SlotTables::MechaTypeNames().first())
                             .arg(field.entryMaximum));
        else
            parts.append(QStringLiteral("%1（0～%2）").arg(field.label).arg(field.entryMaximum));
    }
    return parts.join(QStringLiteral("・"));
}

} // namespace

QString HelpGuideText()
{
    return QStringLiteral(
               "KORVANE ～since 2047～ 改造プログラム\n\n"
               "1. 「ファイル読み込み」でセーブデータ（save*.fts）を選びます。\n"
               "2. タブで人物または機体を選び、数値を書き換えます。\n"
               "　人物：%1\n"
               "　機体：%2\n"
               "　範囲外の値は、入力欄を離れるときに 0 に戻ります。\n"
               "3. ほかのタブに移ると、表示していた値が読み込んだデータに記憶されます。\n"
               "4. 「クリアー」は、表示中のタブの入力を記憶されている値に戻します。\n"
               "5. 「ファイル書き込み」は、元のファイルを拡張子 .BAK の名前で残してから、"
               "データをファイルに書き込みます。\n"
               "6. 「戻る」で選択画面に戻ります。書き込んでいない変更は失われます。\n")
        .arg(GuideFields(SlotTables::CharacterTable()), GuideFields(SlotTables::MechaTable()));
}

QString HelpFileFor(const QString &programPath)
{
    const SplitPathResult parts = SplitPath(programPath);
    return parts.drive + parts.directory + parts.name + QStringLiteral(".HLP");
}

void InstallEditorHelp()
{
    HelpLayer::SetHelpFile(HelpFileFor(QCoreApplication::applicationFilePath()));
    HelpLayer::SetGuideText(HelpGuideText());
}
