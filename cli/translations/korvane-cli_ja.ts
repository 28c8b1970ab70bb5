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
        <source>Shows the version of %1.</source>
        <translation>%1 の版を表示します。</translation>
    </message>
    <message>
        <source>Prints one JSON document instead of a table.</source>
        <translation>表の代わりに JSON 文書を一つ出力します。</translation>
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
        <source>Mecha</source>
        <translation>機体</translation>
    </message>
    <message>
        <source>entry</source>
        <translation>一覧の表示</translation>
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
        <source>The save file.</source>
        <translation>セーブデータのファイル。</translation>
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
        <source>Writes even when the .BAK or the copy in the history cannot be made.</source>
        <translation>.BAK か履歴の写しを作れないときにも書き込みます。</translation>
    </message>
    <message>
        <source>Writes a file that is not a regular file or is too short to be a save, and restores a version marked damaged.</source>
        <translation>通常のファイルでないもの、セーブデータとしては短すぎるファイルにも書き込み、損傷の印がある版も書き戻します。</translation>
    </message>
    <message>
        <source>Prints no line about what was written.</source>
        <translation>書き込んだ内容を知らせる行を出力しません。</translation>
    </message>
    <message>
        <source>Prints what would change and writes nothing.</source>
        <translation>変わる内容を出力するだけで、何も書き込みません。</translation>
    </message>
    <message>
        <source>Standard output could not be written: %1</source>
        <translation>標準出力に書き込めません: %1</translation>
    </message>
    <message>
        <source>See &apos;%1 help %2&apos;.</source>
        <translation>&apos;%1 help %2&apos; を参照してください。</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 を読み込めません: %2</translation>
    </message>
    <message>
        <source>%1 cannot be read: it is larger than the 2 GiB a save can be.</source>
        <translation>%1 を読み込めません: セーブデータの上限 2 GiB を超えています。</translation>
    </message>
    <message>
        <source>%1 cannot be read: it is not a regular file.</source>
        <translation>%1 を読み込めません: 通常のファイルではありません。</translation>
    </message>
    <message>
        <source>%1 could not be written.</source>
        <translation>%1 に書き込めませんでした。</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>%1 に書き込めませんでした: %2</translation>
    </message>
    <message>
        <source>Warning: %1 is %2 bytes, shorter than a save that holds every field (%3 bytes): a field past its end is shown as - or null.</source>
        <translation>警告: %1 は %2 バイトで、すべての項目を持つセーブデータ（%3 バイト）より短いファイルです。末尾より後の項目は - または null と表示します。</translation>
    </message>
    <message>
        <source>%1 is not a regular file: nothing was written. --force writes all the same.</source>
        <translation>%1 は通常のファイルではありません。何も書き込んでいません。--force を付けると、それでも書き込みます。</translation>
    </message>
    <message>
        <source>%1 is %2 bytes, too short to hold the fields this would write (%3 bytes): it may be no save. Nothing was written; --force writes all the same.</source>
        <translation>%1 は %2 バイトで、書き込む項目（%3 バイト）を持つには短すぎます。セーブデータではないかもしれません。何も書き込んでいません。--force を付けると、それでも書き込みます。</translation>
    </message>
    <message>
        <source>Shows the help of %1 or of one command.</source>
        <translation>%1 またはコマンドのヘルプを表示します。</translation>
    </message>
    <message>
        <source>Shows the help of %1, or of the command named.</source>
        <translation>%1 のヘルプ、または指定したコマンドのヘルプを表示します。</translation>
    </message>
    <message>
        <source>One of the commands above.</source>
        <translation>上のコマンドのいずれか。</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;; the closest known one is &apos;%2&apos;.</source>
        <translation>オプション &apos;%1&apos; はありません。近いものは &apos;%2&apos; です。</translation>
    </message>
    <message>
        <source>%1 (0 to %2)</source>
        <translation>%1（0～%2）</translation>
    </message>
    <message>
        <source>Fields:</source>
        <translation>項目:</translation>
    </message>
    <message>
        <source>SLOT: 0 (the protagonist) to %1. A VALUE is an integer as the editors take it: 12, +12, $1F, 0x1F.</source>
        <translation>SLOT: 0（主人公）～%1。VALUE はエディタと同じ形の整数: 12、+12、$1F、0x1F。</translation>
    </message>
    <message>
        <source>done; for diff: the files do not differ</source>
        <translation>完了（diff: 違いなし）</translation>
    </message>
    <message>
        <source>diff: the files differ</source>
        <translation>diff: 違いあり</translation>
    </message>
    <message>
        <source>bad usage, a value out of range, bad or oversized JSON: nothing written</source>
        <translation>使い方の誤り、範囲外の値、誤ったまたは大きすぎる JSON: 何も書き込んでいません</translation>
    </message>
    <message>
        <source>a file could not be read or written, or a write was refused (changed on disk, no .BAK or version could be kept, not a save without --force): nothing written</source>
        <translation>ファイルを読み書きできない、または書き込みを取りやめた（ディスク上で変更された、.BAK か以前の版を残せない、--force なしでセーブデータでない）: 何も書き込んでいません</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>オプション:</translation>
    </message>
    <message>
        <source>Reads and changes the save files of KORVANE ~since 2047~ with the checks of the editor&apos;s windows: the same field ranges, the same .BAK and history before every write.</source>
        <translation>KORVANE ～since 2047～ のセーブデータを、エディタの画面と同じ確認で読み書きします。項目の範囲も、書き込みの前の .BAK と履歴も同じです。</translation>
    </message>
    <message>
        <source>&apos;%1 help COMMAND&apos; or &apos;%1 COMMAND --help&apos; tells more about one command.</source>
        <translation>コマンドの詳細は &apos;%1 help コマンド&apos; または &apos;%1 コマンド --help&apos; で表示します。</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>引数:</translation>
    </message>
    <message>
        <source>Example:</source>
        <translation>例:</translation>
    </message>
    <message>
        <source>%1 written anew: %2.</source>
        <translation>%1: データを書き換えました。変更: %2。</translation>
    </message>
    <message>
        <source>%1 written: %2. The file before is kept as %3 and as version %4.</source>
        <translation>%1: データを書き換えました。変更: %2。以前のファイルは %3 と以前の版 %4 に残しました。</translation>
    </message>
    <message>
        <source>%1 written: %2. The .BAK could not be updated; the file before is kept as version %3.</source>
        <translation>%1: データを書き換えました。（.BAK は更新できませんでした。以前の版は残しました）変更: %2。以前の版: %3</translation>
    </message>
    <message>
        <source>%1 written: %2. The file before is kept as %3; no version of it could be kept in the history.</source>
        <translation>%1: データを書き換えました。（以前の版は残せませんでした）変更: %2。以前のファイルは %3 に残しました。</translation>
    </message>
    <message>
        <source>%1 written: %2. Neither a .BAK nor a version of the file before could be kept.</source>
        <translation>%1: データを書き換えました。（.BAK も以前の版も残せませんでした）変更: %2。</translation>
    </message>
    <message>
        <source>now</source>
        <translation>現在</translation>
    </message>
    <message>
        <source>after</source>
        <translation>変更後</translation>
    </message>
    <message>
        <source>Nothing was written (--dry-run).</source>
        <translation>何も書き込んでいません（--dry-run）。</translation>
    </message>
    <message>
        <source>Prints the slot tables of a save as one JSON document, the one show --json prints and import reads; a field past the file&apos;s end is null.</source>
        <translation>セーブデータのスロット表を一つの JSON 文書で出力します。show --json が出力し import が読み込む文書です。ファイルの末尾より後の項目は null です。</translation>
    </message>
    <message>
        <source>Lists the kept earlier versions of a save, oldest first: name, time, size and what differs from the file now.</source>
        <translation>保存されている以前の版を古い順に一覧表示します: 名前、時刻、バイト数、現在のファイルとの違い。</translation>
    </message>
    <message>
        <source>the document is larger than %1 KiB, more than a save&apos;s JSON can be.</source>
        <translation>文書が %1 KiB を超えています。セーブデータの JSON としては大きすぎます。</translation>
    </message>
    <message>
        <source>%1: the document nests deeper than %2 levels of objects and arrays.</source>
        <translation>%1: 文書のオブジェクトと配列の入れ子が %2 段より深くなっています。</translation>
    </message>
    <message>
        <source>%1 cannot be read: it is in use by another program.</source>
        <translation>%1 を読み込めません: ほかのプログラムが使用中です。</translation>
    </message>
    <message>
        <source>%1: the key is given twice in one object.</source>
        <translation>%1: 一つのオブジェクトに同じキーが二度あります。</translation>
    </message>
    <message>
        <source>Changes fields of one slot. Every value is checked against its entry range before anything is written; one bad value, and nothing is written.</source>
        <translation>一つのスロットの項目を変更します。書き込む前にすべての値を有効範囲と照らし合わせ、一つでも誤りがあれば何も書き込みません。</translation>
    </message>
    <message>
        <source>The slot number, 0 (the protagonist) to %1.</source>
        <translation>スロット番号、0（主人公）～%1。</translation>
    </message>
    <message>
        <source>A field and its new value, in the ranges under Fields.</source>
        <translation>項目と新しい値。範囲は「項目:」にあります。</translation>
    </message>
    <message>
        <source>Writes the fields of a JSON document in the shape export prints that differ from the file&apos;s; null writes nothing. Only those fields are checked against the ranges, all of them before anything is written. A document over %1 KiB or with a key twice in one object is refused.</source>
        <translation>export が出力する形の JSON 文書の項目のうち、ファイルと異なるものを書き込みます。null は何も書き込みません。範囲を確かめるのはそれらの項目だけで、すべて書き込む前に確かめます。%1 KiB を超える文書、一つのオブジェクトに同じキーが二度ある文書は受け付けません。</translation>
    </message>
    <message>
        <source>Example: %1</source>
        <translation>例: %1</translation>
    </message>
    <message>
        <source>The file before could not be kept as a version in the history: nothing was written. --no-backup writes all the same.</source>
        <translation>以前の版を残せませんでした。何も書き込んでいません。--no-backup を付けると、それでも書き込みます。</translation>
    </message>
    <message>
        <source>DAMAGED: content no longer matches its record; %1</source>
        <translation>損傷: 内容が記録と一致しません。%1</translation>
    </message>
    <message>
        <source>Shows the %1 character slots and the %1 mecha slots of a save, each with its tab caption and its fields (a type with its entry in the type list), and the file&apos;s size. A field past the file&apos;s end is shown as -.</source>
        <translation>セーブデータの人物 %1 スロットと機体 %1 スロットを、タブと項目（機体種類は一覧の表示とともに）で、ファイルの大きさとともに表示します。ファイルの末尾より後の項目は - と表示します。</translation>
    </message>
    <message>
        <source>The kept version %1 is damaged: its content no longer matches its record. Nothing was written; --force restores it all the same.</source>
        <translation>保存されている版 %1 は損傷しています（内容が記録と一致しません）。何も書き込んでいません。--force を付けると、それでも書き戻します。</translation>
    </message>
    <message>
        <source>Other users can change %1, so no earlier version is kept or read there. Make it and every folder above it writable by you alone.</source>
        <translation>以前の版を残すフォルダ %1 は、ほかのユーザーが変更できるため使えません。このフォルダとその上のフォルダを自分だけが書き込めるようにしてください。</translation>
    </message>
    <message>
        <source>The folder of earlier versions under %1 is not yours alone, so no earlier version is kept or read there. Make every folder in it yours, mode 0700.</source>
        <translation>%1 の中の以前の版を残すフォルダは自分だけのものではないため使えません。その中のフォルダをすべて自分のもの（モード 0700）にしてください。</translation>
    </message>
    <message>
        <source>It grew from %1 to %2 bytes.</source>
        <translation>ファイルは %1 バイトから %2 バイトに長くなりました。</translation>
    </message>
</context>
</TS>
