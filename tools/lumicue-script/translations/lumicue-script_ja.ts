<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>LrcFormat</name>
    <message>
        <source>line has no time tag and is left out</source>
        <translation>時間タグのない行なので取り込みません</translation>
    </message>
    <message>
        <source>offset &apos;%1&apos; is not a whole number of milliseconds and is ignored</source>
        <translation>offset「%1」はミリ秒の整数ではないため無視します</translation>
    </message>
    <message>
        <source>time is an hour or later and is left out: the clock shows 59:59.99 at most</source>
        <translation>時間が 1 時間以上なので取り込みません（時計は 59:59.99 までです）</translation>
    </message>
</context>
<context>
    <name>LumicueScript</name>
    <message>
        <source>Reads IN like show and writes OUT exactly as &quot;保存&quot; writes a cue list
(UTF-16LE with a byte-order mark, CR LF) through a temporary file, so OUT is
never left half-written. IN and OUT may be the same file. IN named .lrc is
read as LRC; OUT named .lrc gets UTF-8 LRC, one [mm:ss.xx] line per timed
row that is sent, and the rows LRC cannot hold are counted on stderr.</source>
        <translation>IN を show と同じように読み、「保存」がキューリストを書くのと同じ形（BOM 付き UTF-16LE、
CR LF）で OUT に書きます。一時ファイルを通すので、OUT が書きかけで残ることはありません。
IN と OUT は同じファイルでもかまいません。.lrc という名前の IN は LRC として読みます。
.lrc という名前の OUT には UTF-8 の LRC を、時間のある送信行ごとに [mm:ss.xx] の行で書き、
LRC に書けない行の数を標準エラーに出します。</translation>
    </message>
    <message>
        <source>Exit status: 0 written; 1 IN could not be read or OUT could not be written
(OUT is left as it was); 2 bad usage.
</source>
        <translation>終了コード：0 書き込んだ、1 IN を読めなかった・OUT に書き込めなかった（OUT は元のまま）、
2 使い方の誤り。
</translation>
    </message>
    <message>
        <source>%1 rows left out of %2: LRC holds only timed rows that are sent (no untimed, display-only or end mark rows)</source>
        <translation>%2 に書けなかった行が %1 行あります：LRC に書けるのは時間のある送信行だけです（時間のない行・表示だけの行・終了マークは書けません）</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;; %2</source>
        <translation>「%1」というコマンドはありません。%2</translation>
    </message>
    <message>
        <source> (see lumicue-script --help)</source>
        <translation>（lumicue-script --help で使い方を表示します）</translation>
    </message>
    <message>
        <source>Usage: lumicue-script %1 [options] %2
</source>
        <translation>使い方: lumicue-script %1 [オプション] %2
</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>この説明を表示して終わります。</translation>
    </message>
    <message>
        <source>Decode the file as unicode (UTF-16LE), utf8 or shift-jis (code page 932), as the open dialog offers. Without it the byte-order mark decides, else UTF-8. A .lrc file is read as LRC: byte-order mark, else UTF-8, else this encoding.</source>
        <translation>ファイルの文字コードを unicode（UTF-16LE）、utf8、shift-jis（コードページ 932）から選びます（「読込み」と同じ選択肢）。指定しないと BOM で決め、なければ UTF-8 として読みます。.lrc ファイルは LRC として、BOM、なければ UTF-8、どちらでもなければこの文字コードで読みます。</translation>
    </message>
    <message>
        <source>The text of the 文字数 box: the line limit (default 45; 46 when not a number).</source>
        <translation>「文字数」欄の文字：一行の文字数の上限（既定 45。数字でなければ 46）。</translation>
    </message>
    <message>
        <source>The file to write.</source>
        <translation>書き込むファイル。</translation>
    </message>
    <message>
        <source>The script file to read.</source>
        <translation>読み込む台本ファイル。</translation>
    </message>
    <message>
        <source>unknown encoding &apos;%1&apos; (unicode, utf8 or shift-jis)</source>
        <translation>「%1」という文字コードは使えません（unicode、utf8、shift-jis のどれかです）</translation>
    </message>
    <message>
        <source>%1 needs %2</source>
        <translation>%1 には %2 が必要です</translation>
    </message>
    <message>
        <source> and </source>
        <translation> と </translation>
    </message>
    <message>
        <source>usage: lumicue-script show|check|convert [options] FILE...</source>
        <translation>使い方: lumicue-script show|check|convert [オプション] ファイル...</translation>
    </message>
    <message>
        <source>standard output could not be written</source>
        <translation>標準出力に書き込めませんでした</translation>
    </message>
    <message>
        <source>Prints the cue list &quot;準備完了&quot; would make of FILE, one row per line:
time, character count (× past the limit), count mark, text, code page 932
byte count and mode, separated by TAB, in UTF-8. Inside a field \\, \t,
\r and \n stand for backslash, TAB, CR and LF.</source>
        <translation>FILE から「準備完了」が作るキューリストを一行ずつ表示します：
時間、文字数（上限を超えると ×）、カウント記号、文字列、コードページ 932 のバイト数、
モードを TAB で区切り、UTF-8 で出します。欄の中の \\、\t、\r、\n は
それぞれバックスラッシュ、TAB、CR、LF を表します。</translation>
    </message>
    <message>
        <source>Exit status: 0 printed; 1 the file could not be read or decoded, or standard
output could not be written; 2 bad usage.
</source>
        <translation>終了コード：0 表示した、1 ファイルを読めなかった・文字コードを解釈できなかった、
または標準出力に書き込めなかった、2 使い方の誤り。
</translation>
    </message>
    <message>
        <source>Warns, one line each, about what would go wrong on stage: texts over the line
limit, times &quot;開始&quot; would reject, times going backwards, unset times, tags
left in the text, brackets that look like broken tags, LRC tags at the top
of a script not named .lrc. A .lrc file is checked as LRC, on its own lines:
also offsets that are no number and lines left out. A setlist (.m3u8, .m3u)
has every song checked, each finding on its song&apos;s file; a song that cannot
be opened is a finding on the setlist&apos;s line.</source>
        <translation>本番で困ることを一行ずつ警告します：行の文字数制限を超えた文字、「開始」が受け付けない時間、
前の行より早い時間、未設定の時間、文字に残ったタグ、タグの書き損じに見える括弧、
.lrc という名前でない台本の先頭にある LRC タグ。.lrc ファイルは LRC として自分の行で調べ、
数値でない offset と取り込まれない行も警告します。セットリスト（.m3u8、.m3u）は
曲ごとに調べて、見つけたことをその曲のファイルに付けて出し、開けない曲は
セットリストの行に付けて出します。</translation>
    </message>
    <message>
        <source>Exit status: 0 clean; 1 warnings (for a setlist also a song that cannot be
opened); 2 the file could not be read or decoded, standard output could not
be written, or bad usage.
</source>
        <translation>終了コード：0 問題なし、1 警告あり（セットリストでは開けない曲があるときも）、
2 ファイルを読めなかった・文字コードを解釈できなかった、標準出力に書き込めなかった、
または使い方の誤り。
</translation>
    </message>
    <message>
        <source>Usage: lumicue-script COMMAND [options] FILE...
Checks and converts Lumicue scripts with the program&apos;s own reading and saving.

Commands:
  show FILE       Print the cue list &quot;準備完了&quot; would make of FILE, one row per line.
  check FILE      Warn about lines that would go wrong on stage; for a setlist
                  (.m3u8, .m3u) in every song it names.
  convert IN OUT  Write IN as &quot;保存&quot; writes a cue list (UTF-16LE, CR LF; UTF-8 LRC
                  when OUT ends in .lrc).
A FILE or IN ending in .lrc is read as LRC lyrics and converted into a script.

Options:
  -h, --help      Show this help and exit; &quot;lumicue-script COMMAND --help&quot; shows a
                  command&apos;s options.
  -v, --version   Show the version and exit.

Exit status 2 means bad usage; each command&apos;s help gives its other exit codes.
</source>
        <translation>使い方: lumicue-script コマンド [オプション] ファイル...
ルミキュー本体と同じ読み込み・保存で、台本を確かめたり変換したりします。

コマンド:
  show FILE       FILE から「準備完了」が作るキューリストを、一行ずつ表示します。
  check FILE      本番で困る行を警告します。セットリスト（.m3u8、.m3u）では
                  そこに書かれたすべての曲を調べます。
  convert IN OUT  IN を「保存」と同じ形で OUT に書きます（UTF-16LE、CR LF。OUT の名前が
                  .lrc で終わるときは UTF-8 の LRC）。
名前が .lrc で終わる FILE や IN は、LRC の歌詞として読み、台本に変換します。

オプション:
  -h, --help      この説明を表示して終わります。「lumicue-script コマンド --help」で
                  コマンドごとのオプションを表示します。
  -v, --version   版を表示して終わります。

終了コード 2 は使い方の誤りです。ほかの終了コードは各コマンドの説明にあります。
</translation>
    </message>
</context>
<context>
    <name>ScriptCheck</name>
    <message>
        <source>text has %1 characters, over the limit of %2</source>
        <translation>文字列が %1 文字あり、上限の %2 文字を超えています</translation>
    </message>
    <message>
        <source>unset time 99:99.99: playback waits here and no later row fires</source>
        <translation>時間が未設定（99:99.99）です：時計はここで待ち、これより後の行は送られません</translation>
    </message>
    <message>
        <source>time %1 has 60 or more minutes or seconds: 開始 and time shifting refuse it%2</source>
        <translation>時間 %1 の分か秒が 60 以上です：「開始」と時間シフトが受け付けません%2</translation>
    </message>
    <message>
        <source>, and it never comes due</source>
        <translation>。また、この行の時間は来ません</translation>
    </message>
    <message>
        <source>time %1 is earlier than %2 on line %3: it fires at once after that row</source>
        <translation>時間 %1 が %3 行目の %2 より前です：その行のすぐ後に送られます</translation>
    </message>
    <message>
        <source>LRC tag %1 would be sent as a comment: name the file .lrc to read it as LRC</source>
        <translation>LRC のタグ %1 がコメントとして送られます：LRC として読むにはファイル名を .lrc にしてください</translation>
    </message>
    <message>
        <source>tag %1 is out of order and stays in the text that is sent</source>
        <translation>タグ %1 の順序が違うため、送る文字列に残ります</translation>
    </message>
    <message>
        <source>text starts with &quot;%1&quot;, which looks like a mistyped time tag ([mm:ss] or [mm:ss.zz], two digits each)</source>
        <translation>文字列が「%1」で始まっています。時間タグの書き損じのようです（[mm:ss] か [mm:ss.zz]、各 2 桁）</translation>
    </message>
</context>
</TS>
