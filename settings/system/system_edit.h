// What bx41system does besides showing its form: the barcode kinds and
// their drawing, the school header, the save with its failure records and
// the maintenance commands (lock release, communication test, file
// deletion, manual). Plain values and the program's services; no form.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/string_list.h"
#include "runtime/services/program_services.h"
#include "settings/files/system_settings.h"

namespace settings::system {

inline constexpr std::u16string_view kSchoolMissingMessage = u"学校設定ファイルが見つかりません。";
inline constexpr std::u16string_view kSystemMissingMessage = u"システム設定ファイル初期化失敗！";
inline constexpr std::u16string_view kSaveFailedMessage = u"保存できませんでした！";
inline constexpr std::u16string_view kCloseQuestion = u"設定が変更されています。\n変更を保存します、よろしいか？";
inline constexpr std::u16string_view kCloseCaption = u"保存の確認";
inline constexpr std::u16string_view kReleaseQuestion = u"全ての排他制御ファイルを削除します?";
inline constexpr std::u16string_view kReleaseCaption = u"排他制御ファイル初期化の確認";
inline constexpr std::u16string_view kTestFailedMessage = u"受信できませんでした!";
inline constexpr std::u16string_view kTestOk = u"通信OK";
inline constexpr std::u16string_view kTestFailed = u"通信失敗";
inline constexpr std::u16string_view kDeletedMessage = u"システム設定ファイルを削除しました。再設定して下さい。";
inline constexpr std::u16string_view kLocalManual = u"\\BX41\\マニュアル\\BibriumV41・システム設定.pdf";
inline constexpr std::u16string_view kWebManualPath = u"/Manual41/bx41system.pdf";
inline constexpr std::u16string_view kCommunicationTestPath = u"/Webdata/qrvwebtest.txt";

// Where a save was asked for: its failure record's event number.
inline constexpr std::u16string_view kSaveFromButton = u"107";
inline constexpr std::u16string_view kSaveFromClose = u"105";

// ---- Barcode number formats ----

enum class Barcode { kBook, kUser };

inline constexpr int32_t kBookCustomKind = 4;
inline constexpr int32_t kUserCustomKind = 3;

// One choice of items 4 and 5: the kind written to the file, its radio
// button, the layout it sets and the fixed pattern of a standard kind.
struct BarcodeKindRow {
  Barcode barcode;
  int32_t kind;
  std::u16string_view radio;
  int32_t total;                      // -1: the total stays (book custom)
  std::array<int32_t, 10> segments;   // (start, length) pairs in field order
  std::u16string_view pattern, example;  // empty: drawn from the layout
};

// Every choice of both barcodes, book rows first.
extern const std::array<BarcodeKindRow, 9> kBarcodeKinds;

// The row a kind number picks: book 1..4, user 1..3, anything else the
// standard 10-digit row.
const BarcodeKindRow& KindRow(Barcode barcode, int32_t kind);

// A choice: the kind and its whole layout (total and segments); the
// reserved field stays, the user custom kind also zeroes the four
// user-kind values.
void ChooseBarcodeKind(SystemSettings& settings, Barcode barcode, int32_t kind);

struct BarcodeDrawing {
  bool drawn = false;  // false: a custom row shorter than 5, the form keeps what it shows
  std::u16string pattern, example;
  int32_t total = 0;   // the pattern's length, for the total box
};

// The pattern and example of the barcode's kind: fixed for a standard kind,
// painted from the layout for the custom kind (later segments win; parts
// outside the pattern are clipped).
BarcodeDrawing DrawBarcode(const SystemSettings& settings, Barcode barcode);

// ---- Start-up ----

struct SchoolHeader {
  bool defaultWritten = false;  // the caller shows kSchoolDefaultBySystemMessage
  std::u16string text;          // "001：学校名未入力"
};

// The school file's default when missing, then keys 1 and 2 into the
// header (and SchoolNumber / SchoolName). 0 read, -1 missing even after the
// default write (its record written here).
int LoadSchoolSettingsForSystem(runtime::ProgramServices& program, SchoolHeader& header);

// The record of a system file missing after its default write.
void LogSystemSettingsMissing(runtime::ProgramServices& program);

// The wait box's number bounded to 1..30, for the program's own locks.
int32_t BoundedLockWait(std::u16string_view waitText);

// ---- Save ----

struct SaveOutcome {
  int rc = 0;                     // 0 written, -1 lock not obtained, other negatives failed
  std::u16string message;         // what the form shows; a drive that
                                  // refuses the lock file adds its reason
};

// SaveSystemSettings and what its result means to the user; a failure
// writes the save's record {7, failureEvent, "703", ..., rc}.
SaveOutcome SaveSystemEdits(runtime::ProgramServices& program, const SystemSettings& settings,
                            std::u16string_view failureEvent);

// ---- Commands ----

// Deletes every file of the lock folder and logs it, whatever was there.
// Returns the count deleted.
int ReleaseAllLocks(runtime::ProgramServices& program);

struct CommunicationTest {
  bool ok = false;
  std::u16string text;  // the body received, for Mdata
};

// Fetches the test file of the maker's web server. Only a whole 2xx answer
// whose body is the test file's text passes; an empty body, "-1", another
// status (a 404) or a web page in its place (a proxy's error page, with
// any status) fails and is logged.
CommunicationTest RunCommunicationTest(runtime::ProgramServices& program);
// The body is the test file's plain text, not empty and no web page.
bool IsCommunicationTestText(std::u16string_view body);

// Deletes the system settings file (no lock, no question) and logs it.
void DeleteSystemSettingsFile(runtime::ProgramServices& program);

// The manual to open: the local file, or the web server's address.
std::u16string ManualTarget(bool manualIsLocal);

// The change notes shown on the panel, newest build first.
text::StringList ChangeNotes();

}  // namespace settings::system
