// Every fixed text of the converters' frame: work-log lines, status texts,
// messages and questions, and the window's captions and hints, with the
// ideographic-space indents as the log shows them. Knows no window.
#pragma once
#include <string_view>

namespace convert {

// Status texts of the step rows.
inline constexpr std::u16string_view kNotRun = u"－";
// These are views over string literals, which live as long as the program, so they can be passed
// and kept without copying. Spaces at either end are part of the text.
inline constexpr std::u16string_view kDone = u"完了";
inline constexpr std::u16string_view kFoldersMissing = u"未完了";
// Begins with the whole of kFoldersMissing and adds that a rerun is needed, so a test that looks
// only at the beginning cannot tell the two apart.
inline constexpr std::u16string_view kRerunNeeded = u"未完了（再実行必要）";
// This and the next two say there was no data of that kind, which is a different result from
// kNotConverted, where the data is outside the conversion.
inline constexpr std::u16string_view kNoNewArrivals = u"新着データなし";
inline constexpr std::u16string_view kNoReregistration = u"再登録データなし";
inline constexpr std::u16string_view kNoUsers = u"利用者データなし";
inline constexpr std::u16string_view kReserved = u"予約";
inline constexpr std::u16string_view kNotConverted = u"変換対象外";

// Work-log lines of both converters.
inline constexpr std::u16string_view kLogSchoolRead = u"・学校設定リード／";
// Ends in a full-width slash with nothing behind it, so whatever is appended reads on directly in
// the same log line.
inline constexpr std::u16string_view kLogBaseRead = u"・蔵書基礎データリード／";
// The seven table lines from here to kLogTanaRead stand in the order of CodeTable and kAllTables.
// Keep the two in step when a table is added, as nothing in the types ties a text to its table.
inline constexpr std::u16string_view kLogHimokuRead = u"・費目設定リード／";
inline constexpr std::u16string_view kLogShopRead = u"・書店設定リード／";
inline constexpr std::u16string_view kLogUkeireRead = u"・受入種別設定リード／";
inline constexpr std::u16string_view kLogSiryouRead = u"・資料種別設定リード／";
inline constexpr std::u16string_view kLogSyozokuRead = u"・所属設定リード／";
inline constexpr std::u16string_view kLogBetuRead = u"・別置設定リード／";
inline constexpr std::u16string_view kLogTanaRead = u"・書棚設定リード／";
inline constexpr std::u16string_view kLogFolders = u"◇V41フォルダー作成";
inline constexpr std::u16string_view kLogInspectionStart = u"　データ検査開始";
inline constexpr std::u16string_view kLogInspectionEnd = u"　データ検査終了";
// The deep indent puts the result under the inspection's lines. The slash at the end is the
// half-width one, unlike that of the read lines above.
inline constexpr std::u16string_view kLogInspectionResult = u"　　　　　　検査結果/";
inline constexpr std::u16string_view kLogStepFailed = u"　　　　変換失敗：";
inline constexpr std::u16string_view kLogConversionStart = u"◇データ変換開始";
// The indent is one ideographic space and one ordinary space, and an ordinary space closes the
// text to separate what is appended. An editor that trims or unifies blanks would change the log.
inline constexpr std::u16string_view kLogDuplicateCopy = u"　 /複本データ移動 ";
inline constexpr std::u16string_view kLogStatisticsCall = u"　・蔵書統計再集計コール開始";
inline constexpr std::u16string_view kLogStatisticsCalled = u"　・蔵書統計再集計コール終了";
// The call has two closing lines: this one for a call broken off, kLogStatisticsCalled for one
// that ended. Either pairs with kLogStatisticsCall.
inline constexpr std::u16string_view kLogStatisticsBroken = u"　・蔵書統計再集計コール中断";
// In the conversion lines a hollow diamond opens a part and a filled one closes it:
// kLogConversionStart is closed here, kLogSecondHalfStart by kLogSecondHalfEnd.
inline constexpr std::u16string_view kLogFirstHalfEnd = u"◆蔵書関連データ変換終了";
inline constexpr std::u16string_view kLogSecondHalfStart = u"◇利用者関連データ変換開始";
inline constexpr std::u16string_view kLogSecondHalfEnd = u"◆利用者関連データ変換終了";
// The same wording as kStepLendingStatistics.end, held a second time. Change both together or the
// log will show two versions of one event.
inline constexpr std::u16string_view kLogLendingStatisticsEnd = u"　・貸出統計データ変換終了";
// Says the index rebuild has been set up to be called, while kLogIndexCall reports the call
// itself. kKanryouIndexReserved tells the user the same: the rebuild starts after the menu is
// closed.
inline constexpr std::u16string_view kLogIndexReserved = u"◇インデックス再構成コール設定";
inline constexpr std::u16string_view kLogIndexCall = u"◇インデックス再構成コール";
inline constexpr std::u16string_view kLogMoveStart = u"◇V4貸出関係フォルダーを<BXGYO>に移動";
inline constexpr std::u16string_view kLogMoveFailed = u"　　移動失敗";
inline constexpr std::u16string_view kLogMoveDone = u"　　移動完了";
inline constexpr std::u16string_view kLogBackup = u"◆バックアップ実行";
inline constexpr std::u16string_view kLogBackupOverwrite = u"　・上書きバックアップ指定";
inline constexpr std::u16string_view kLogBackupCancelled = u"　バックアップ中止";
inline constexpr std::u16string_view kLogDeleteStart = u"◇V4.1変換データ削除";
// This and kLogNotDeleted end in a space because the name of the folder follows. kLogDiscardKept
// is then put behind that name.
inline constexpr std::u16string_view kLogDeleted = u"　・削除 ";
inline constexpr std::u16string_view kLogNotDeleted = u"　・削除失敗 ";
// After the discard folder's name: a file there keeps it.
inline constexpr std::u16string_view kLogDiscardKept = u"（廃棄データがあるため残しました）";
// Before the marker's path and the code: the old marker of the collection
// statistics could not be removed, so the program is not started.
inline constexpr std::u16string_view kLogStatisticsMarkerKept = u"　・蔵書統計の完了ファイルを削除できません ";
// The log's counterpart of the kDeleteNotMain message: deletion is refused on a terminal other
// than the main one, number 0. kLogDeleteKept records a deletion that was called off and gives no
// such reason.
inline constexpr std::u16string_view kLogDeleteRefused = u"　・メイン端末以外のため変換データ削除中止";
inline constexpr std::u16string_view kLogDeleteKept = u"　・変換データ削除中止";
inline constexpr std::u16string_view kLogBackupNotCopied = u"　　コピー失敗：";
// For links that lead out of the folder. They are logged as outside the copy, not as failed
// copies, which kLogBackupNotCopied reports. Both end in a colon for the path.
inline constexpr std::u16string_view kLogBackupLinkSkipped = u"　　コピー対象外（フォルダー外へのリンク）：";
inline constexpr std::u16string_view kLogLogSaved = u"◆ログファイルを保存";
inline constexpr std::u16string_view kLogProvisionalSaved = u"◆仮登録データを保存";

// One step of a phase: its start and end lines and the text of Lmsg.
struct StepTexts {
  // The three members have the same type and are filled by position below, so swapped texts would
  // still compile. An empty `end` means the step has no end line, and code that logs it has to
  // test for that.
  std::u16string_view start, end, running;
};
// Start and end lines of a conversion step differ only in their last word, 開始 or 終了, and share one
// indent, so the pair lines up in the log.
inline constexpr StepTexts kStepFolders{u"　・フォルダー作成開始", u"　・フォルダー作成終了", u"フォルダー作成中"};
inline constexpr StepTexts kStepBasic{u"　・基本データ変換開始", u"　・基本データ変換終了", u"基本データ変換中"};
inline constexpr StepTexts kStepBib{u"　・書誌データ変換開始", u"　・書誌データ変換終了", u"書誌データ変換中"};
inline constexpr StepTexts kStepNewArrivals{u"　・新着データ変換開始", u"　・新着データ変換終了", u"新着データ変換中"};
inline constexpr StepTexts kStepReregistration{u"　・再登録データ変換開始", u"　・再登録データ変換終了",
                                               u"再登録データ変換中"};
inline constexpr StepTexts kStepUsers{u"　・利用者データ変換開始", u"　・利用者データ変換終了", u"利用者データ変換中"};
inline constexpr StepTexts kStepLending{u"　・貸出データ変換開始", u"　・貸出データ変換終了", u"貸出データ変換中"};
inline constexpr StepTexts kStepLendingRecords{u"　・貸出記録データ変換開始", u"　・貸出記録データ変換終了",
                                               u"貸出記録データ変換中"};
inline constexpr StepTexts kStepLendingStatistics{u"　・貸出統計データ変換開始", u"　・貸出統計データ変換終了",
                                                  u"貸出統計データ変換中"};
// The inspection's steps (no end lines).
inline constexpr StepTexts kInspectEntries{u"　　・蔵書エントリーデータの検査開始", {}, u"蔵書エントリー検査中"};
// Inspection steps are indented by two ideographic spaces, one more than the conversion steps,
// which sets them below kLogInspectionStart.
inline constexpr StepTexts kInspectBib{u"　　・蔵書データの検査開始", {}, u"書誌データ検査中"};
// Logs the same start line as kInspectBib. Only the running text differs, so the log alone does
// not show which of the two was used.
inline constexpr StepTexts kInspectV32Bib{u"　　・蔵書データの検査開始", {}, u"蔵書データを検査中"};
inline constexpr StepTexts kInspectNewArrivals{u"　　・新着データの検査開始", {}, u"新着データ検査中"};
inline constexpr StepTexts kInspectLending{u"　　・貸出データの検査開始", {}, u"貸出データ検査中"};
inline constexpr StepTexts kInspectUsers{u"　　・利用者データの検査開始", {}, u"利用者データ検査中"};
inline constexpr StepTexts kInspectLendingRecords{u"　　・貸出記録データの検査開始", {}, u"貸出記録データ検査中"};
inline constexpr StepTexts kInspectStatistics{u"　　・貸出統計データの検査開始", {}, u"貸出統計データ検査中"};

// Lmsg texts.
inline constexpr std::u16string_view kMsgIdle = u"---";
inline constexpr std::u16string_view kMsgInspected = u"データの検査を完了しました。";
inline constexpr std::u16string_view kMsgCountStatistics = u"蔵書統計を集計して下さい。";
// Quotes the caption of the button to click. If that caption changes, this text has to change with
// it.
inline constexpr std::u16string_view kMsgContinue = u"＜作業継続＞をクリックして、貸出データの変換を行って下さい。";
inline constexpr std::u16string_view kMsgMakeIndex = u"ｲﾝﾃﾞｯｸｽﾃﾞｰﾀを作成して下さい。";
inline constexpr std::u16string_view kMsgMigrated = u"V4.1へのデータ移行が完了しました。このメニューを終了して下さい。";

// Lkanryou texts.
inline constexpr std::u16string_view kKanryouAtStart =
    u"コンバート手順が全て完了すれば、BibriumV4.1のセットアップは完了です。デスクトップの「BibriumV4.１スタート」アイコンから、Bibriumを起動して下さい。";
inline constexpr std::u16string_view kKanryouAfterInspection =
    u"コンバート手順が全て完了すれば、BibriumV4.1のセットアップは完了です。デスクトップの「BibriumV4１スタート」アイコンから、Bibriumを起動して下さい。";
// For a conversion finished except for the bibliographic index; kKanryouAll is for one finished
// entirely. Both send the user to the button ＜コンバートの準備＞, which kNeedKobetukan also quotes.
inline constexpr std::u16string_view kKanryouAllButIndex =
    u"書誌インデックス作成を除いて、既にコンバート作業は完了しています。再度実行する場合は、＜コンバートの準備＞ボタンをクリックして下さい。";
inline constexpr std::u16string_view kKanryouAll =
    u"既にコンバート作業は完了しています。再度実行する場合は、＜コンバートの準備＞ボタンをクリックして下さい。";
inline constexpr std::u16string_view kKanryouIndexReserved =
    u"インデックス構築が予約されました。このメニューの終了後｛インデックス構築｝が起動します。";

// Messages and questions.
inline constexpr std::u16string_view kMoveCaption = u"貸出データ移動の確認";
// The line breaks split the question into three lines: the state found, why the move is needed,
// and the question itself.
inline constexpr std::u16string_view kMoveQuestion =
    u"BibriumV4の貸出データの移動が完了していません！\nデータコンバートを行うには、貸出データの移動が必要です。\n移動を実行しますか?";
inline constexpr std::u16string_view kMoveFailed = u"貸出データの移動に失敗しました！";
inline constexpr std::u16string_view kMoveFailedCause =
    u"移動に失敗する原因は、BibriumV4のデータフォルダーに問題がある可能性があります。この｛データコンバートメニュー｝が、BibriumV4セットアップドライブから起動されているか確認して下さい。";
inline constexpr std::u16string_view kDeleteCaption = u"変換データ削除の確認";
inline constexpr std::u16string_view kDeleteQuestion =
    u"既にBibriumV4.1の変換データがあります。コンバート再実行前に、変換データを削除することを推奨します。削除してよろしいか？";
// This head and the next end in a colon, for the folders and the number of catalogue records to
// follow.
inline constexpr std::u16string_view kDeleteFoldersHead = u"削除するフォルダー：";
inline constexpr std::u16string_view kDeleteRecordsHead = u"目録の書誌データ数：";
// Stronger than kDeleteQuestion, which recommends deleting. This one is for a catalogue updated
// since the conversion and warns that data in use cannot be brought back.
inline constexpr std::u16string_view kDeleteUsedSince =
    u"目録データはコンバート後に更新されています。運用中のデータを削除すると元に戻せません。本当に削除してよろしいか？";
inline constexpr std::u16string_view kDeleteNotMain =
    u"変換データの削除は、メイン端末（端末番号0）でのみ実行できます。この端末では削除しません。";
inline constexpr std::u16string_view kDeleteFailed = u"変換データの一部を削除できませんでした。作業ログを確認して下さい。";
inline constexpr std::u16string_view kBackupNotCopiedHead = u"次のファイルをバックアップできませんでした：";
inline constexpr std::u16string_view kNeedKobetukan =
    u"書誌データのコンバートには「個別館情報」が必要です。個別館パネルの情報を確認後、パネルを閉じて、もう一度＜コンバートの準備＞をクリックして下さい。";
// Asks for half-width digits because ParseNewArrivalCount accepts just u'0' to u'9'; a full-width
// １００ is rejected.
inline constexpr std::u16string_view kBadNewArrivalCount =
    u"V4.1に移行する新着データ数を半角数字で指定して下さい。";
inline constexpr std::u16string_view kBackupCaption = u"上書きバックアップの確認";
// This and kNotWritten start with a space and a particle, so they make a sentence only behind the
// name of what was saved.
inline constexpr std::u16string_view kSaved = u" に保存しました。";
inline constexpr std::u16string_view kNotWritten = u" に書き込めませんでした。";
inline constexpr std::u16string_view kBackupDone = u"バックアップ完了";
inline constexpr std::u16string_view kBackupFailed = u"バックアップ失敗！";
// Separates a backup that missed some files from kBackupFailed. kBackupNotCopiedHead introduces
// the list of those files.
inline constexpr std::u16string_view kBackupPartly = u"バックアップ一部失敗！";
inline constexpr std::u16string_view kBackupCancelled = u"バックアップ中止";

// What tells the two converters apart in words.
struct ConverterTexts {
  // One object of this type carries the wording for one converter, so shared code can read the
  // same members for either. A member left out of an initialiser becomes an empty view without an
  // error.
  std::u16string_view open, close, conversionStart, ready;
  std::u16string_view kensaHeading, kensaNote;
  std::u16string_view hintKensa, hintConvert, hintKeizoku;
  std::u16string_view backupTitle, backupNote, backupMedia, backupSpace, backupQuestion;
  // Each folder starts with a backslash and has no drive, so it can be put directly behind one.
  // The copied lines below repeat the folder names as plain text and must be changed along with
  // them.
  std::u16string_view dataFolder, operationsFolder, programFolder;  // "\BXDAT", ...
  std::u16string_view dataCopied, operationsCopied, programCopied;
  std::u16string_view version, manual;
};

// Designated initialisers must follow the order in which the members are declared, so moving a
// member in ConverterTexts means moving it here and in kV32Texts.
inline constexpr ConverterTexts kV4Texts{
    .open = u"◇◇V4データコンバートプログラムオープン",
    .close = u"◇◇V4データコンバートプログラムクローズ",
    .conversionStart = u"◇V4データコンバート開始",
    .ready = u"データコンバートの準備ができました。\nコンバート前のV4データに問題がある場合は、この作業を中断終了して、V4メニューで可能な限り修正を行ってから、再度コンバートメニューを起動して下さい。",
    .kensaHeading = u"V4のデータを検査します。",
    .kensaNote = u"データに問題がある場合は、できるだけV4メニューで修正しておいて下さい。",
    .hintKensa = u"BibriumV4のデータを検査し、V4.1ﾃﾞｰﾀ以降の準備を行います。",
    .hintConvert = u"BibriumV4データを V4.1データに変換して記録します。",
    .hintKeizoku = u"貸出関係のﾃﾞｰﾀコンバートを開始します。V4貸出統計に問題がある場合は、変換しないことを推奨します。",
    .backupTitle = u"データコンバート前に、BibriumV4データをバックアップして下さい。",
    .backupNote = u"データコンバート作業で、V4データに変更を加えることはありませんが、念のためにバックアップすることをお勧めします。",
    .backupMedia = u"また、次のチェックボックスにチェックを付けてバックアップを行うと、バックアップに指定したメディア（USBメモリーを推奨）から、これまで通りのBibriumV4を起動して運用できるようになります。",
    .backupSpace = u"V4のバックアップには、約700MBの空き容量が必要です。",
    .backupQuestion = u"指定したドライブには、既にBibriumV4データが存在します。\n上書きバックアップを行いますがよろしいか？",
    .dataFolder = u"\\BXDAT",
    .operationsFolder = u"\\BXGYO",
    .programFolder = u"\\BX4",
    .dataCopied = u"　・BXDATコピー完了",
    .operationsCopied = u"　・BXGYOコピー完了",
    .programCopied = u"　・BX4コピー完了",
    .version = u"Bld.044 2019/08/08 \nBibriumV4.1 bx41syosiconvert.exe",
    .manual = u"/Manual41/bx41dataupdateinfo.pdf",
};

// Besides the version named, the folders differ (BIBDAT, BIBGYO and BX3), and hintKeizoku lacks
// the V4 advice to leave out faulty lending statistics.
inline constexpr ConverterTexts kV32Texts{
    .open = u"◇◇V3.2データコンバートプログラムオープン",
    .close = u"◇◇V3.2データコンバートプログラムクローズ",
    .conversionStart = u"◇V3.2データコンバート開始",
    .ready = u"データコンバートの準備ができました。\nコンバート前のV3.2データに問題がある場合は、この作業を中断終了して、V3.2メニューで可能な限り修正を行ってから、再度コンバートメニューを起動して下さい。",
    .kensaHeading = u"V3.2のデータを検査します。",
    .kensaNote = u"以上のデータに問題がある場合は、できるだけV3.2メニューで修正しておいて下さい。",
    .hintKensa = u"BibriumV3.2のデータを検査し、V4.1ﾃﾞｰﾀ移行の準備を行います。",
    .hintConvert = u"BibriumV3.2データを V4.1データに変換して記録します。",
    .hintKeizoku = u"貸出関係のﾃﾞｰﾀコンバートを開始します。",
    .backupTitle = u"データコンバート前に、BibriumV3.2データをバックアップして下さい。",
    .backupNote = u"データコンバート作業で、V3.2データに変更を加えることはありませんが、念のためにバックアップすることをお勧めします。",
    .backupMedia = u"また、次のチェックボックスにチェックを付けてバックアップを行うと、バックアップに指定したメディア（USBメモリーを推奨）から、これまで通りのBibriumV3.2を起動して運用できるようになります。",
    .backupSpace = u"V3.2のバックアップには、約700MBの空き容量が必要です。",
    .backupQuestion = u"指定したドライブには、既にBibriumV3.2データが存在します。\n上書きバックアップを行いますがよろしいか？",
    .dataFolder = u"\\BIBDAT",
    .operationsFolder = u"\\BIBGYO",
    .programFolder = u"\\BX3",
    .dataCopied = u"　・BIBDATコピー完了",
    .operationsCopied = u"　・BIBGYOコピー完了",
    .programCopied = u"　・BX3コピー完了",
    .version = u"Bld.026 2017/10/26 \nBibriumV4.1 bx41syosiconvert32.exe",
    .manual = u"/Manual32/bx41dataupdateinfo.pdf",
};

}  // namespace convert
