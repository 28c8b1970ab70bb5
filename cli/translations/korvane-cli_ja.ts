<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>CliText</name>
    <message>
        <source>Shows this help.</source>
        <translation>このヘルプを表示します。</translation>
    </message>
    <message>
        <source>Shows the version of korvane-cli.</source>
        <translation>korvane-cli の版を表示します。</translation>
    </message>
    <message>
        <source>Prints one JSON document instead of a table.</source>
        <translation>表の代わりに JSON 文書を一つ出力します。</translation>
    </message>
    <message>
        <source>Writes even when neither the .BAK nor the copy in the history can be made.</source>
        <translation>.BAK も履歴の写しも作れないときにも書き込みます。</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1～%2</translation>
    </message>
    <message>
        <source>Characters</source>
        <translation>人物</translation>
    </message>
    <message>
        <source>slot</source>
        <translation>スロット</translation>
    </message>
    <message>
        <source>tab</source>
        <translation>タブ</translation>
    </message>
    <message>
        <source>level</source>
        <translation>Ｌｅｖｅｌ</translation>
    </message>
    <message>
        <source>exp</source>
        <translation>Ｅｘｐ</translation>
    </message>
    <message>
        <source>command</source>
        <translation>指揮力</translation>
    </message>
    <message>
        <source>Mecha</source>
        <translation>機体</translation>
    </message>
    <message>
        <source>type</source>
        <translation>機体種類</translation>
    </message>
    <message>
        <source>entry</source>
        <translation>一覧の表示</translation>
    </message>
    <message>
        <source>durability</source>
        <translation>耐久力</translation>
    </message>
    <message>
        <source>mobility</source>
        <translation>機動力</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>A command is missing.</source>
        <translation>コマンドが指定されていません。</translation>
    </message>
    <message>
        <source>Unknown command &apos;%1&apos;.</source>
        <translation>コマンド &apos;%1&apos; はありません。</translation>
    </message>
    <message>
        <source>See &apos;%1 --help&apos;.</source>
        <translation>&apos;%1 --help&apos; を参照してください。</translation>
    </message>
    <message>
        <source>See &apos;%1 %2 --help&apos;.</source>
        <translation>&apos;%1 %2 --help&apos; を参照してください。</translation>
    </message>
    <message>
        <source>Usage: %1 COMMAND [options] [arguments]</source>
        <translation>使い方: %1 コマンド [オプション] [引数]</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>コマンド:</translation>
    </message>
    <message>
        <source>Shows both slot tables and the file&apos;s size.</source>
        <translation>二つのスロット表とファイルの大きさを表示します。</translation>
    </message>
    <message>
        <source>Changes fields of one slot.</source>
        <translation>一つのスロットの項目を変更します。</translation>
    </message>
    <message>
        <source>Prints the slot tables as JSON.</source>
        <translation>スロット表を JSON で出力します。</translation>
    </message>
    <message>
        <source>Writes the fields of a JSON document that differ from the file&apos;s.</source>
        <translation>JSON 文書の項目のうち、ファイルと異なるものを書き込みます。</translation>
    </message>
    <message>
        <source>Shows the fields in which two saves differ.</source>
        <translation>二つのセーブデータで異なる項目を表示します。</translation>
    </message>
    <message>
        <source>Lists the kept earlier versions.</source>
        <translation>保存されている以前の版を一覧表示します。</translation>
    </message>
    <message>
        <source>Puts a kept version back (the newest by default).</source>
        <translation>保存されている版を書き戻します（既定は最新の版）。</translation>
    </message>
    <message>
        <source>Exit status:</source>
        <translation>終了コード:</translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <translation>使い方: %1</translation>
    </message>
    <message>
        <source>%1 was changed or removed by another program since korvane-cli read it: nothing was written.</source>
        <translation>%1 は korvane-cli が読み込んだ後に他のプログラムによって変更または削除されました。何も書き込んでいません。</translation>
    </message>
    <message>
        <source>Neither the .BAK nor the copy in the history could be made: nothing was written. --no-backup writes all the same.</source>
        <translation>.BAK も履歴の写しも作れませんでした。何も書き込んでいません。--no-backup を付けると、それでも書き込みます。</translation>
    </message>
    <message>
        <source>Shows the 32 character slots and the 32 mecha slots of a save and its size.</source>
        <translation>セーブデータの人物 32 スロットと機体 32 スロット、およびファイルの大きさを表示します。</translation>
    </message>
    <message>
        <source>The save file.</source>
        <translation>セーブデータのファイル。</translation>
    </message>
    <message>
        <source>This file is shorter than a save that holds every field (%1 bytes or more): a field past its end is shown as -, and writing it makes the file longer.</source>
        <translation>このファイルは、すべての項目を収めるセーブデータ（%1 バイト以上）より短いファイルです。ファイルの終わりより後の項目は - と表示し、書き込むとファイルが長くなります。</translation>
    </message>
    <message>
        <source>Prints the slot tables of a save as JSON; a field past the file&apos;s end is null.</source>
        <translation>セーブデータのスロット表を JSON で出力します。ファイルの終わりより後の項目は null です。</translation>
    </message>
    <message>
        <source>Changes fields of one slot. Every value is checked before anything is written.</source>
        <translation>一つのスロットの項目を変更します。書き込む前にすべての値を確認します。</translation>
    </message>
    <message>
        <source>level, exp, command (0 to 99); type (0 to 28), durability (0 to 999), mobility (0 to 99).</source>
        <translation>level, exp, command（0～99）、type（0～28）, durability（0～999）, mobility（0～99）。</translation>
    </message>
    <message>
        <source>Unknown table &apos;%1&apos;: use character or mecha.</source>
        <translation>表 &apos;%1&apos; はありません。character か mecha を指定してください。</translation>
    </message>
    <message>
        <source>There is no slot &apos;%1&apos;: use 0 to %2.</source>
        <translation>スロット &apos;%1&apos; はありません。0～%2 を指定してください。</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not FIELD=VALUE.</source>
        <translation>&apos;%1&apos; は 項目=値 の形ではありません。</translation>
    </message>
    <message>
        <source>Unknown field &apos;%1&apos;: a %2 slot has %3.</source>
        <translation>項目 &apos;%1&apos; はありません。%2 のスロットの項目は %3 です。</translation>
    </message>
    <message>
        <source>The field %1 is given twice.</source>
        <translation>項目 %1 が二度指定されています。</translation>
    </message>
    <message>
        <source>%1 slot %2, %3</source>
        <translation>%1 スロット %2 の %3</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is not an integer.</source>
        <translation>%1: &apos;%2&apos; は整数ではありません。</translation>
    </message>
    <message>
        <source>%1: %2 is outside %3.</source>
        <translation>%1: %2 は有効値（%3）の範囲外です。</translation>
    </message>
    <message>
        <source>Nothing was written.</source>
        <translation>何も書き込んでいません。</translation>
    </message>
    <message>
        <source>The file grows from %1 to %2 bytes.</source>
        <translation>ファイルが %1 バイトから %2 バイトに長くなります。</translation>
    </message>
    <message>
        <source>Writes the fields of a JSON document in the shape export prints that differ from the file&apos;s; null writes nothing. Only those fields are checked against the ranges, all of them before anything is written.</source>
        <translation>export が出力する形の JSON 文書の項目のうち、ファイルと異なるものを書き込みます。null は何も書き込みません。範囲を確認するのはそれらの項目だけで、書き込む前にすべてを確認します。</translation>
    </message>
    <message>
        <source>The JSON document, or - for standard input.</source>
        <translation>JSON 文書のファイル。- なら標準入力。</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 を読み込めません: %2</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>標準入力</translation>
    </message>
    <message>
        <source>%1: %2 (%3 slot %4, %5) is outside %6.</source>
        <translation>%1: %2（%3 スロット %4 の %5）は有効値（%6）の範囲外です。</translation>
    </message>
    <message>
        <source>Shows the fields in which two saves differ, slot by slot, and how many other bytes differ. Exit status 0: no difference, 1: they differ.</source>
        <translation>二つのセーブデータで異なる項目をスロットごとに、そのほかの異なるバイトの数とともに表示します。終了コード 0: 違いなし、1: 違いあり。</translation>
    </message>
    <message>
        <source>One save file, a .BAK for example.</source>
        <translation>一方のセーブデータ（たとえば .BAK）。</translation>
    </message>
    <message>
        <source>The other save file.</source>
        <translation>もう一方のセーブデータ。</translation>
    </message>
    <message>
        <source>%1: %2 bytes, %3: %4 bytes.</source>
        <translation>%1: %2 バイト、%3: %4 バイト。</translation>
    </message>
    <message>
        <source>table</source>
        <translation>表</translation>
    </message>
    <message>
        <source>field</source>
        <translation>項目</translation>
    </message>
    <message>
        <source>Lists the kept earlier versions of a save, oldest first: time, size and what differs from the file now.</source>
        <translation>保存されている以前の版を古い順に一覧表示します: 時刻、大きさ、現在のファイルとの違い。</translation>
    </message>
    <message>
        <source>version</source>
        <translation>版</translation>
    </message>
    <message>
        <source>time</source>
        <translation>時刻</translation>
    </message>
    <message>
        <source>size</source>
        <translation>バイト数</translation>
    </message>
    <message>
        <source>differs from the file now in</source>
        <translation>現在のファイルとの違い</translation>
    </message>
    <message>
        <source>(the file cannot be read)</source>
        <translation>（ファイルを読み込めません）</translation>
    </message>
    <message>
        <source>(this version cannot be read)</source>
        <translation>（この版を読み込めません）</translation>
    </message>
    <message>
        <source>No earlier version of %1 is kept.</source>
        <translation>%1 の以前の版は保存されていません。</translation>
    </message>
    <message>
        <source>Puts a kept version of a save back, through the same write as every other: the version it replaces is kept too.</source>
        <translation>保存されている版を、ほかの書き込みと同じ手順で書き戻します。置き換えられる版も保存されます。</translation>
    </message>
    <message>
        <source>A version as history lists it; the newest by default.</source>
        <translation>history が表示する版の名前。既定は最新の版。</translation>
    </message>
    <message>
        <source>No earlier version of %1 is kept: there is nothing to restore.</source>
        <translation>%1 の以前の版は保存されていません。書き戻すものがありません。</translation>
    </message>
    <message>
        <source>%1 is no kept version of %2; &apos;%3 history %2&apos; lists them.</source>
        <translation>%1 は %2 の保存されている版ではありません。&apos;%3 history %2&apos; で一覧を表示できます。</translation>
    </message>
    <message>
        <source>The kept version %1 cannot be read.</source>
        <translation>保存されている版 %1 を読み込めません。</translation>
    </message>
    <message>
        <source>line %1, column %2</source>
        <translation>%1 行 %2 列</translation>
    </message>
    <message>
        <source>%1: %2 is not a whole number.</source>
        <translation>%1: %2 は整数ではありません。</translation>
    </message>
    <message>
        <source>%1: expected a number, a text with an integer, or null.</source>
        <translation>%1: 数値、整数の文字列、または null が必要です。</translation>
    </message>
    <message>
        <source>%1: the slot number is missing.</source>
        <translation>%1: スロット番号がありません。</translation>
    </message>
    <message>
        <source>%1.slot: expected a slot number from 0 to %2.</source>
        <translation>%1.slot: 0～%2 のスロット番号が必要です。</translation>
    </message>
    <message>
        <source>%1: expected an array of slots.</source>
        <translation>%1: スロットの配列が必要です。</translation>
    </message>
    <message>
        <source>%1: expected an object with a slot number.</source>
        <translation>%1: スロット番号を持つオブジェクトが必要です。</translation>
    </message>
    <message>
        <source>%1: slot %2 is given twice.</source>
        <translation>%1: スロット %2 が二度指定されています。</translation>
    </message>
    <message>
        <source>%1.%2: unknown field; a %3 slot has %4.</source>
        <translation>%1.%2: この項目はありません。%3 のスロットの項目は %4 です。</translation>
    </message>
    <message>
        <source>%1: this is not JSON: %2.</source>
        <translation>%1: JSON ではありません: %2。</translation>
    </message>
    <message>
        <source>The document must be an object with &quot;characters&quot; or &quot;mecha&quot;.</source>
        <translation>文書は &quot;characters&quot; または &quot;mecha&quot; を持つオブジェクトでなければなりません。</translation>
    </message>
    <message>
        <source>.%1: unknown key; the document has &quot;characters&quot; and &quot;mecha&quot;.</source>
        <translation>.%1: このキーはありません。文書のキーは &quot;characters&quot; と &quot;mecha&quot; です。</translation>
    </message>
    <message>
        <source>other bytes: %1</source>
        <translation>そのほかのバイト: %1</translation>
    </message>
    <message>
        <source>%1: %2 bytes</source>
        <translation>%1: %2 バイト</translation>
    </message>
    <message>
        <source>The slot table: character or mecha.</source>
        <translation>スロット表: character（人物）か mecha（機体）。</translation>
    </message>
    <message>
        <source>Other bytes that differ: %1</source>
        <translation>そのほかの異なるバイト: %1</translation>
    </message>
    <message>
        <source>Reads and changes the save files of KORVANE ~since 2047~ with the checks of
the editor&apos;s windows: the same field ranges, the same .BAK and history before
every write.</source>
        <translation>KORVANE ～since 2047～ のセーブデータを、改造プログラムの画面と同じ確認のもとで
読み込み、変更します。項目の範囲も、書き込みの前に作る .BAK と履歴も同じです。</translation>
    </message>
    <message>
        <source>Fields: level, exp, command (0 to 99) of a character; type (0 to 28),
durability (0 to 999), mobility (0 to 99) of a mecha. SLOT: 0 (the
protagonist) to 31. A VALUE is an integer as the editors take it: 12, +12,
$1F, 0x1F. set, import and restore take --no-backup; &apos;%1 COMMAND --help&apos;
tells more.</source>
        <translation>項目: 人物は level（Ｌｅｖｅｌ）, exp（Ｅｘｐ）, command（指揮力）が 0～99、
機体は type（機体種類）が 0～28, durability（耐久力）が 0～999, mobility（機動力）が 0～99。
スロット番号は 0（主人公）～31。値は画面と同じ規則の整数です: 12, +12, $1F, 0x1F。
set, import, restore は --no-backup を受け付けます。詳しくは &apos;%1 コマンド --help&apos;。</translation>
    </message>
    <message>
        <source>  0  done (diff: no difference)</source>
        <translation>  0  完了（diff: 違いなし）</translation>
    </message>
    <message>
        <source>  1  bad usage or a value out of range, nothing written (diff: they differ)</source>
        <translation>  1  使い方の誤りか範囲外の値。何も書き込んでいない（diff: 違いあり）</translation>
    </message>
    <message>
        <source>  2  a file could not be read or written, or changed meanwhile; old file whole</source>
        <translation>  2  ファイルを読み書きできなかったか、その間に変更された。元のファイルはそのまま</translation>
    </message>
    <message>
        <source>The slot number, 0 (the protagonist) to 31.</source>
        <translation>スロット番号、0（主人公）～31。</translation>
    </message>
</context>
</TS>
