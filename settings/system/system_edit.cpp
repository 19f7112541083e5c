/*
 * Turns barcode kinds into layouts and drawings, reads the school header, saves the system
 * settings with their failure texts, and runs the maintenance commands. A kind number goes through
 * KindRow to a table row; ChooseBarcodeKind copies that row into the text fields of
 * SystemSettings, and DrawBarcode reads those fields back only for a kind without a fixed pattern.
 * The other functions work on ProgramServices, putting failures and maintenance actions in its log
 * and handing result codes or texts back for the form to show.
 */
#include "settings/system/system_edit.h"

#include <span>

#include "platform/fs/files.h"
#include "platform/net/net_result.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "runtime/web/build_check.h"
#include "runtime/web/http_text.h"
#include "runtime/services/lock_file.h"
#include "runtime/files/result.h"
#include "runtime/services/settings_readers.h"
#include "settings/files/school_settings.h"
#include "platform/fs/durability.h"

namespace settings::system {
namespace {

// The letter and the example digit of each segment, in painting order.
struct SegmentMark {
  char16_t letter, digit;
};
// Mark m belongs to the field pair at 1 + 2m (start) and 2 + 2m (length), so this order must
// follow the order of the pairs in the settings.
constexpr SegmentMark kBookMarks[] = {{u'A', u'9'}, {u's', u'3'}, {u'z', u'1'}};
constexpr SegmentMark kUserMarks[] = {{u'A', u'9'}, {u'x', u'8'}, {u's', u'3'}, {u'y', u'8'}, {u'u', u'1'}};

// The layout fields of a barcode: total, then the segment pairs; the
// reserved field and the user-kind values follow them.
std::span<std::u16string> LayoutFields(SystemSettings& s, Barcode barcode) {
  // Total plus three pairs makes 7, so index 7, the reserved field, stays out of reach. For the
  // user barcode five pairs make 11, leaving index 11 reserved and 12 to 15 for the user-kind
  // values.
  if (barcode == Barcode::kBook) return {s.BookBarcodeFields.data(), 7};
  return {s.UserBarcodeFields.data(), 11};
}

std::span<const std::u16string> LayoutFields(const SystemSettings& s, Barcode barcode) {
  if (barcode == Barcode::kBook) return {s.BookBarcodeFields.data(), 7};
  return {s.UserBarcodeFields.data(), 11};
}

std::span<const SegmentMark> MarksOf(Barcode barcode) {
  if (barcode == Barcode::kBook) return kBookMarks;
  return kUserMarks;
}

int32_t KindOf(const SystemSettings& s, Barcode barcode) {
  return barcode == Barcode::kBook ? s.BookBarcodeKind : s.UserBarcodeKind;
}

}  // namespace

// The fixed patterns are not what painting the same segments would give: user kind 1 has A and x
// both at position 1, so painting yields "xyyuuuu" where the row shows "Ayyuuuu". Custom rows have
// empty segments, which count as zeros.
const std::array<BarcodeKindRow, 9> kBarcodeKinds = {{
    {Barcode::kBook, 0, u"RBbkstd10", 10, {1, 1, 2, 3, 5, 6}, u"Assszzzzzz", u"0009123456"},
    {Barcode::kBook, 1, u"RBbkstd7", 7, {1, 1, 0, 0, 2, 6}, u"Azzzzzz", u"0123456"},
    {Barcode::kBook, 2, u"RBbkv310", 10, {5, 1, 1, 4, 6, 5}, u"ssssAzzzzz", u"0045012345"},
    {Barcode::kBook, 3, u"RBbkv36", 6, {1, 1, 0, 0, 2, 5}, u"Azzzzz", u"012345"},
    {Barcode::kBook, 4, u"RBbkcustom", -1, {}, {}, {}},
    {Barcode::kUser, 0, u"RBusstd10", 10, {1, 1, 1, 1, 2, 3, 5, 2, 7, 4}, u"Asssyyuuuu", u"1009001234"},
    {Barcode::kUser, 1, u"RBusstd7", 7, {1, 1, 1, 1, 0, 0, 2, 2, 4, 4}, u"Ayyuuuu", u"1001234"},
    {Barcode::kUser, 2, u"RBusv36", 6, {1, 1, 2, 2, 0, 0, 2, 2, 4, 3}, u"Ayyuuu", u"911123"},
    {Barcode::kUser, 3, u"RBuscustom", 0, {}, {}, {}},
}};

const BarcodeKindRow& KindRow(Barcode barcode, int32_t kind) {
  const int32_t last = barcode == Barcode::kBook ? kBookCustomKind : kUserCustomKind;
  // The limit depends on the barcode: 4 is the book's custom kind, but for a user barcode it falls
  // back to 0.
  if (kind < 1 || kind > last) kind = 0;
  for (const BarcodeKindRow& row : kBarcodeKinds)
    if (row.barcode == barcode && row.kind == kind) return row;
  return kBarcodeKinds[0];  // not reached: every kind has its row
}

// Stores the row's kind, not the argument, so an unknown number such as 9 is saved as 0.
void ChooseBarcodeKind(SystemSettings& s, Barcode barcode, int32_t kind) {
  const BarcodeKindRow& row = KindRow(barcode, kind);
  (barcode == Barcode::kBook ? s.BookBarcodeKind : s.UserBarcodeKind) = row.kind;
  std::span<std::u16string> fields = LayoutFields(s, barcode);
  // The book's custom row has total -1, so a layout of total 7 keeps its "7" while its segments
  // become "0".
  if (row.total >= 0) fields[0] = text::IntToText(row.total);
  // The row holds ten segment values; a book layout takes the first six, as its span ends at index
  // 6.
  for (size_t i = 1; i < fields.size(); ++i) fields[i] = text::IntToText(row.segments[i - 1]);
  if (barcode == Barcode::kUser && row.kind == kUserCustomKind) {
    for (size_t i = 12; i < 16; ++i) s.UserBarcodeFields[i] = u"0";
  }
}

BarcodeDrawing DrawBarcode(const SystemSettings& s, Barcode barcode) {
  const BarcodeKindRow& row = KindRow(barcode, KindOf(s, barcode));
  BarcodeDrawing d;
  // A standard kind ignores the stored fields, even segments that differ from its row, and takes
  // its total from the pattern's length.
  if (!row.pattern.empty()) {
    d = {true, std::u16string(row.pattern), std::u16string(row.example), 0};
    d.total = static_cast<int32_t>(d.pattern.size());
    return d;
  }
  std::span<const std::u16string> fields = LayoutFields(s, barcode);
  const int32_t total = text::ToIntC(fields[0]);
  // Text that holds no number reads as 0 and also ends here, with drawn still false.
  if (total < 5) return d;
  d.pattern.assign(static_cast<size_t>(total), u'*');
  d.example = d.pattern;
  std::span<const SegmentMark> marks = MarksOf(barcode);
  // Traced for "8,1,1,0,0,3,6": A goes to position 1, the s segment has length 0 and is skipped, z
  // fills 3 to 8, and the unused position 2 keeps its star, giving "A*zzzzzz".
  for (size_t m = 0; m < marks.size(); ++m) {
    // 64 bits, so that start + length cannot overflow when both fields hold large 32-bit numbers.
    const int64_t start = text::ToIntC(fields[1 + 2 * m]);
    const int64_t length = text::ToIntC(fields[2 + 2 * m]);
    if (length <= 0) continue;
    // Positions count from 1; only those inside the pattern are painted.
    for (int64_t p = std::max<int64_t>(start, 1); p < start + length && p <= total; ++p) {
      d.pattern[static_cast<size_t>(p - 1)] = marks[m].letter;
      d.example[static_cast<size_t>(p - 1)] = marks[m].digit;
    }
  }
  d.drawn = true;
  d.total = total;
  return d;
}

int LoadSchoolSettingsForSystem(runtime::ProgramServices& program, SchoolHeader& header) {
  // The default has to be written before the load, or a first start would find no file. A negative
  // result skips the load and takes the same failure path.
  const int written = WriteSchoolDefaultBySystem(program);
  header.defaultWritten = written == 1;
  text::StringList lines;
  if (written < 0 || fs::LoadStringList(kSchoolSettingsPath, lines) < 0) {
    program.log.WriteLog({6, u"102", u"605", u"設定ファイル不在", u"school41.csv"});
    return -1;
  }
  const SchoolTable table = ParseSchoolSettings(lines);
  runtime::SettingsValues& v = program.values;
  // The program's values change only after a successful read; on failure they keep what they had.
  v.SchoolNumber = text::ToIntC(table.Value(1));
  v.SchoolNumberText = runtime::ThreeDigitSchoolNumber(v.SchoolNumber);
  v.SchoolName = table.Value(2);
  header.text = v.SchoolNumberText + u"：" + v.SchoolName;
  return 0;
}

void LogSystemSettingsMissing(runtime::ProgramServices& program) {
  program.log.WriteLog({6, u"103", u"605", u"設定ファイル不在エラー", u"初期化失敗"});
}

int32_t BoundedLockWait(std::u16string_view waitText) {
  // Leading digits count: "12秒" gives 12, while an empty text gives 0 and is raised to 1.
  const int32_t wait = text::ToIntC(waitText);
  return wait < 1 ? 1 : wait > 30 ? 30 : wait;
}

SaveOutcome SaveSystemEdits(runtime::ProgramServices& program, const SystemSettings& settings,
                            std::u16string_view failureEvent) {
  // The code is kept for the log record as well as for choosing the message, so both tell of the
  // same failure.
  const int rc = SaveSystemSettings(program, settings);
  if (rc == 0) return {0, std::u16string(kSystemSavedMessage)};
  // The drive's reason, asked before the log's own write.
  const std::u16string refused = fs::WithWriteFailure(kSaveFailedMessage, kSystemSettingsPath);
  program.log.WriteLog({7, std::u16string(failureEvent), u"703", u"システム設定ファイル保存失敗",
                        text::IntToText(rc)});
  // A drive that refuses the lock file is a failed save, told with the
  // drive's reason, not another terminal's lock.
  if (rc == runtime::kLockNotWritable)
    return {rc, std::u16string(kSaveFailedMessage) + u"\n" + runtime::LockRefusalText()};
  // In every mode a refused data write is told with the drive's reason.
  return {rc, rc == -1 ? std::u16string(kSystemLockMessage) : refused};
}

int ReleaseAllLocks(runtime::ProgramServices& program) {
  // Nothing here asks who holds a lock, so one that another terminal is using goes too.
  const int deleted = fs::DeleteFiles(runtime::kLockFolder, u"*.*");
  program.log.WriteLog({5, u"109", u"508", u"排他制御ファイル削除", u"全て削除"});
  return deleted;
}

bool IsCommunicationTestText(std::u16string_view body) {
  // "-1" is the text RunCommunicationTest puts in when there was no session.
  if (body.empty() || body == u"-1") return false;
  // A proxy or a portal answers with a page of its own: markup from the
  // first character on (after blanks and a byte-order mark).
  const size_t first = body.find_first_not_of(u" \t\r\n\uFEFF");
  return first != std::u16string_view::npos && body[first] != u'<';
}

CommunicationTest RunCommunicationTest(runtime::ProgramServices& program) {
  CommunicationTest t;
  const runtime::HttpTextResult r = runtime::HttpGetTextWithStatus(
      runtime::WebServerBase() + std::u16string(kCommunicationTestPath), runtime::HttpTextVariant::kCommunicationTest);
  t.text = r.error == net::kNoSession ? std::u16string(u"-1") : r.text;
  // Status and text are both needed: a 404 with the body "OK" fails by its status, a proxy's page
  // sent with 200 by its first "<".
  t.ok = r.error == net::kOk && r.status >= 200 && r.status < 300 && IsCommunicationTestText(t.text);
  if (!t.ok) {
    program.log.WriteLog({8, u"108", u"807", u"QRVサーバーとの通信テストに失敗しました。", u"初期化実行"});
  }
  return t;
}

void DeleteSystemSettingsFile(runtime::ProgramServices& program) {
  // The record below is written even when there was no file to delete.
  if (fs::FileExists(kSystemSettingsPath)) fs::DeleteFile(kSystemSettingsPath);
  program.log.WriteLog({5, u"111", u"509", u"システム設定ファイル削除", u"－"});
}

std::u16string ManualTarget(bool manualIsLocal) {
  if (manualIsLocal) return std::u16string(kLocalManual);
  return runtime::WebServerBase() + std::u16string(kWebManualPath);
}

text::StringList ChangeNotes() {
  text::StringList notes;
  for (std::u16string_view line : {
           u"（Bld 024） 2019.1.9",
           u"　メニューバー「ヘルプ」から、「このメニューのマニュアルを参照」をクリックした",
           u"時に参照する場所を、「WEB」または「ローカル」に指定可能になります。",
           u"インターネットに接続できない場合は、「ローカル」に設定して下さい。",
           u"",
           u"（Bld 020） 2018.8.11",
           u"　NDL検索のデータ取得範囲の設定を、「可能な限り全データ」に固定し",
           u"ました。",
           u"",
           u"（Bld 018） 2018.2.13",
           u"　ログ記録の設定を再構成しました。",
       }) {
    notes.Add(std::u16string(line));
  }
  return notes;
}

}  // namespace settings::system
