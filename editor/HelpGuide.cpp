// The editors' help: the help file's name and the own guide's text.
#include "editor/HelpGuide.h"

#include "editor/EditorFrame.h"

#include "platform/PathSplitter.h"
#include "save/SaveHistory.h"
#include "save/SaveLayout.h"
#include "widgets/HelpLayer.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// The fields of one table as the guide lists them: "Ｌｅｖｅｌ（0～99）・...".
QString GuideFields(const SaveLayout::SlotTable &table)
{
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

QString HelpGuideText()
{
    return QStringLiteral(
               "KORVANE ～since 2047～ 改造プログラム\n\n"
               "1. 「ファイル読み込み」でセーブデータ（save*.fts）を選びます。\n"
               "2. タブで人物または機体を選び、数値を書き換えます。\n"
               "　人物：%1\n"
               "　機体：%2\n"
               "　範囲外の値は、入力欄を離れるときに 0 に戻ります。\n"
               "　読み込んだとき（書き込んだ後は、書き込んだとき）と値の違う入力欄は薄い黄色で表示され、"
               "そのような変更のあるタブも薄い黄色になります。書き込むと元の色に戻ります。\n"
               "3. ほかのタブに移ると、表示していた値が読み込んだデータに記憶されます。\n"
               "4. 「クリアー」は、表示中のタブの入力を記憶されている値に戻します。\n"
               "5. 「ファイル書き込み」は、元のファイルを拡張子 .BAK の名前で残してから、"
               "データをファイルに書き込みます。\n"
               "　読み込んだ後にほかのプログラム（ゲームなど）がファイルを書き換えていたときは、"
               "上書きしてよいかを確かめます。.BAK も以前の版も作れなかったときも、書き込むかを確かめます。"
               "どちらも「いいえ」なら何も書き込みません。\n"
               "6. 「戻る」で選択画面に戻ります。書き込んでいない変更があるときは、「戻る」、"
               "ウィンドウの閉じるボタン、「ファイル読み込み」のどれでも、先に"
               "「書き込んでいない変更があります。破棄してよろしいですか？」と確かめます。"
               "「いいえ」なら画面はそのまま残り、変更はあとで書き込めます。\n"
               "7. 書き込む前のファイルは、そのたびに履歴フォルダー %3 に、セーブデータごとに"
               "以前の版として残ります。最初の版と最新の版はいつも残り、ほかの版は新しいものから、"
               "合わせて 20 版・256 MiB に収まるだけ残ります。"
               "画面の下のファイル名を右クリックして「以前の版を開く…」を選ぶと（キーボードでは、"
               "入力欄の外で Shift+F10 かアプリケーションキーを押して出るメニューから選ぶか、"
               "どこでも %4 を押します）、残っている版が"
               "日時・大きさ・今のファイルとの違いとともに一覧になります。選んだ版は書き込んでいない"
               "変更として読み込まれ、「ファイル書き込み」でその版に戻ります。\n")
        .arg(GuideFields(SaveLayout::CharacterTable()), GuideFields(SaveLayout::MechaTable()),
             SaveHistory::RootFolder(),
             EditorFrame::EarlierVersionsShortcut().toString(QKeySequence::NativeText));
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
