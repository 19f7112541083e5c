// How each program's settings readers, lock and registry differ: one row per
// program, read by the one reader of each family (settings_readers.h), by
// LockExclusive (lock_file.h) and by the registry (start_menu_registry.h).
#pragma once
#include <cstdint>
#include <string_view>

namespace runtime {

// A set of settings-file keys 1..31; KeySet(3, 7) holds keys 3 and 7.
using KeySet = uint32_t;
constexpr KeySet KeySetOf() { return 0; }
template <typename... Keys>
constexpr KeySet KeySetOf(int key, Keys... more) {
  return (KeySet{1} << key) | KeySetOf(more...);
}
constexpr bool HasKey(KeySet set, int key) {
  return key >= 0 && key < 32 && (set & (KeySet{1} << key)) != 0;
}

enum class Key4Rule {
  kNone,
  kBarcodeFields,  // fields 1-8 into BookBarcodeFormat, empty ones kept
  kLeadingZero,    // line of five fields or more: zeros before SchoolNumberText
};
enum class Key7Rule {
  kExactlyOne,  // set when field 1 is exactly "1"
  kNonZero,     // field 1 converted, anything but 0 sets it (start menu)
};
enum class SystemResult {
  kZero,              // 0 when read
  kKeys12MinusOne,    // lines of keys 1 and 2, minus 1 (menu finder)
  kTakenMinusOne,     // lines taken, minus 1 (start menu)
};

struct SystemReaderRules {
  bool present = false;
  KeySet keys = 0;
  bool stopWhenAllSeen = false;     // stop once each key was seen once
  Key4Rule key4 = Key4Rule::kNone;
  Key7Rule key7 = Key7Rule::kExactlyOne;
  SystemResult result = SystemResult::kZero;
  bool idhttpWhenDisabled = false;  // Lidhttp "◇" on a key 7 of "1"
  bool idhttpWhenEnabled = false;   // Lidhttp "◆" after the loop when clear
  bool userLabel = false;           // Luser: number "：" name after the loop
  bool startLabels = false;         // Lschool, Lmenudupri, Lhaita, Lninsyou
};

struct TerminalReaderRules {
  bool present = false;
  KeySet keys = 0;
  bool createFolder = false;            // C:\BX41LENV made when missing
  bool missingChangesNothing = false;   // -1 before any preset when missing
  KeySet presetKeys = 0;                // set to -1 before reading
  bool stopWhenPresetsRead = false;     // stop once every preset key is >= 0
  KeySet clampKeys = 0;                 // negative values become 0 afterwards
  KeySet flagKeys = 0;                  // 1 when the field is "1", else kept
  bool writeDefaultWhenMissing = false; // "1,0".."9,0" written, then read
  bool touchImages = false;             // Image1..Image3 shown for TouchMode 1
  bool terminalLabel = false;           // Ltanmatu "端末番号：n"
};

struct SchoolReaderRules {
  bool present = false;
  bool stopWhenBothSeen = false;        // stop once keys 1 and 2 were seen
  bool gradeCount = false;              // key 3 into GradeCount
  std::u16string_view numberCaption{};    // label showing key 1 as read
  std::u16string_view nameCaption{};      // label showing key 2
  std::u16string_view numberTag{};        // label whose tag gets key 1 converted
  bool numberValue = false;             // SchoolNumber from key 1 as read
  bool textValues = false;              // SchoolNumberText/SchoolName, then
                                        // SchoolNumber and three digits
  std::u16string_view joinedLabel{};      // number, separator, name
  std::u16string_view joinSeparator{};
  bool joinFromCaptions = false;        // joined from the two labels' captions,
                                        // its tag the number converted
};

// The reference reader of each family (data restore, search, inter-library
// loan); a program whose row has no reader of a family reads by these.
inline constexpr SystemReaderRules kSystemReferenceRules = {
    .present = true, .keys = KeySetOf(3, 4, 7, 9, 10), .key4 = Key4Rule::kBarcodeFields};
inline constexpr TerminalReaderRules kTerminalReferenceRules = {
    .present = true,
    .keys = KeySetOf(1, 4, 9),
    .createFolder = true,
    .presetKeys = KeySetOf(1, 4, 9),
    .stopWhenPresetsRead = true,
    .clampKeys = KeySetOf(1, 4, 9)};
inline constexpr SchoolReaderRules kSchoolReferenceRules = {.present = true,
                                                            .stopWhenBothSeen = true,
                                                            .numberCaption = u"Lschlnum",
                                                            .nameCaption = u"Lschlname",
                                                            .joinedLabel = u"Lschool",
                                                            .joinSeparator = u":",
                                                            .joinFromCaptions = true};

enum class LockTimeoutRecord {
  kNone,
  kNameAndWait,  // detail "kidoumenu/5"
  kWaitAlone,    // detail "5"
};

struct LockRules {
  bool readOnlyTest = false;            // a read-only terminal takes no lock
  LockTimeoutRecord timeoutRecord = LockTimeoutRecord::kNone;
  std::u16string_view timeoutEvent{};
  bool waitLabel = false;               // Lhaitawait shown while waiting
};

struct ServiceProfile {
  std::u16string_view program{};          // u"bx41siryou"
  // Taken from the program's row of the program table (program_profile.h),
  // never written in a row here.
  int32_t menuId = 0;
  std::u16string_view menuTitle{};        // the registry's second field
  SystemReaderRules system{};
  TerminalReaderRules terminal{};
  SchoolReaderRules school{};
  bool readOnlyLabel = false;           // Lreadonly shown for a read-only flag
  LockRules lock{};
  bool registryReadOnlyTest = false;    // registry and activity log skip on
                                        // a read-only terminal
};

// The row of a program by its name; null for a program that has none.
const ServiceProfile* FindServiceProfile(std::u16string_view program);
// The row of a program of this suite; an unknown name gives a row with no
// reader, no read-only test and no time-out record.
const ServiceProfile& ServiceProfileOf(std::u16string_view program);

}  // namespace runtime
