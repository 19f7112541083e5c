/*
 * Holds one table of start-up and locking rules, keyed by program name, and the two lookups that
 * read it. A profile gathers what a program does with the system settings, the terminal settings,
 * the school labels and the locks, so shared routines can ask the profile instead of testing
 * program names. Lock handling works this way: it reads readOnlyTest, timeoutRecord, timeoutEvent
 * and waitLabel from the profile's lock rules. The table is constant and the lookups hand out
 * references into it, so nothing is copied and no order of calls is needed.
 */
#include "runtime/service_profiles.h"

#include <iterator>

namespace runtime {
namespace {

// The system settings reader that stops once keys 3, 7, 9 and 10 were seen.
constexpr SystemReaderRules kSystemStopping = {
    .present = true, .keys = KeySetOf(3, 7, 9, 10), .stopWhenAllSeen = true};

// The rules are taken by value, so only the copy loses createFolder. The constant passed in stays
// as it is for the other profiles that use it, such as bx41skensaku, which takes
// kTerminalReferenceRules unchanged.
constexpr TerminalReaderRules WithoutFolder(TerminalReaderRules rules) {
  rules.createFolder = false;
  return rules;
}
// Works on a copy like WithoutFolder, so a profile can differ from a shared rule set in a single
// flag and still follow later changes to the rest of that set.
constexpr TerminalReaderRules WithTouchImages(TerminalReaderRules rules) {
  rules.touchImages = true;
  return rules;
}

// Key 1 alone, no presets (data restore, message board).
constexpr TerminalReaderRules kTerminalNumberOnly = {
    .present = true, .keys = KeySetOf(1), .missingChangesNothing = true};

// A member that is not named keeps its default, so an entry lists only what differs; bx41system,
// for example, sets nothing but its menu data and lock rules. Designated initializers must follow
// the order in which the members are declared, or the table does not compile. In the lock rules,
// readOnlyTest lets a terminal whose ReadOnlyTerminal is 1 go on without lock files, and
// timeoutRecord chooses the logged detail: with kNameAndWait, a lock called siryou given up at a
// wait setting of 30 is logged as siryou/30, with kWaitAlone just as 30.
const ServiceProfile kProfiles[] = {
    {.program = u"bx41siryou",
     .menuId = 24,
     .menuTitle = u"蔵書目録資料",
     .system = kSystemStopping,
     .terminal = {.present = true,
                  .keys = KeySetOf(1, 4, 9),
                  .missingChangesNothing = true,
                  .presetKeys = KeySetOf(1, 4, 9),
                  .stopWhenPresetsRead = true},
     .school = {.present = true,
                .stopWhenBothSeen = true,
                .numberCaption = u"Lschoolnum",
                .nameCaption = u"Lschoolname"}},
    {.program = u"bx41system",
     .menuId = 15,
     .menuTitle = u"システム管理",
     .lock = {.timeoutRecord = LockTimeoutRecord::kWaitAlone, .timeoutEvent = u"004"}},
    {.program = u"bx41skensaku",
     .menuId = 23,
     .menuTitle = u"書誌検索",
     .terminal = kTerminalReferenceRules,
     .school = {.present = true,
                .numberCaption = u"Lschlnum",
                .nameCaption = u"Lusername",
                .numberTag = u"Lschlnum",
                .numberValue = true},
     .lock = {.readOnlyTest = true}},
    {.program = u"bx41menuindex",
     .menuId = 5,
     .menuTitle = u"目的からメニューを開く",
     .system = {.present = true,
                .keys = KeySetOf(1, 2, 7, 10),
                .result = SystemResult::kKeys12MinusOne,
                .idhttpWhenEnabled = true},
     .terminal = {.present = true,
                  .keys = KeySetOf(1, 2, 4, 5, 9),
                  .createFolder = true,
                  .missingChangesNothing = true,
                  .presetKeys = KeySetOf(1, 4, 9),
                  .stopWhenPresetsRead = true,
                  .clampKeys = KeySetOf(1, 2, 4, 5, 9),
                  .terminalLabel = true},
     .school = {.present = true,
                .numberCaption = u"Lschnum",
                .nameCaption = u"Lschname",
                .textValues = true,
                .joinedLabel = u"Luser",
                .joinSeparator = u":"},
     .readOnlyLabel = true,
     .lock = {.readOnlyTest = true,
              .timeoutRecord = LockTimeoutRecord::kWaitAlone,
              .timeoutEvent = u"001"},
     .registryReadOnlyTest = true},
    {.program = u"bx41sougo",
     .menuId = 35,
     .menuTitle = u"相互貸借",
     .system = kSystemStopping,
     .terminal = WithoutFolder(kTerminalReferenceRules),
     .school = kSchoolReferenceRules},
    {.program = u"bx41school",
     .menuId = 14,
     .menuTitle = u"学校設定",
     .lock = {.timeoutRecord = LockTimeoutRecord::kWaitAlone,
              .timeoutEvent = u"003",
              .waitLabel = true}},
    {.program = u"bx41tanmatu",
     .menuId = 16,
     .menuTitle = u"端末設定",
     .lock = {.readOnlyTest = true,
              .timeoutRecord = LockTimeoutRecord::kNameAndWait,
              .timeoutEvent = u"003",
              .waitLabel = true}},
    {.program = u"bx41menu",
     .menuId = 39,
     .menuTitle = u"メニュー管理",
     .system = kSystemStopping,
     .terminal = {.present = true,
                  .keys = KeySetOf(1),
                  .createFolder = true,
                  .presetKeys = KeySetOf(1),
                  .stopWhenPresetsRead = true,
                  .clampKeys = KeySetOf(1)}},
    {.program = u"bx41ninsyou",
     .menuId = 59,
     .menuTitle = u"認証設定",
     .system = {.present = true, .keys = KeySetOf(3, 7, 9, 10)},
     .terminal = WithTouchImages(kTerminalReferenceRules)},
    {.program = u"bx41mkindex",
     .menuId = 28,
     .menuTitle = u"インデックス",
     .system = {.present = true,
                .keys = KeySetOf(3, 7, 9, 10),
                .stopWhenAllSeen = true,
                .exclusiveWarning = true,
                .idhttpWhenDisabled = true}},
    {.program = u"bx41restore",
     .menuId = 41,
     .menuTitle = u"データ復帰",
     .system = kSystemReferenceRules,
     .terminal = kTerminalNumberOnly},
    {.program = u"bx41message",
     .menuId = 13,
     .menuTitle = u"メッセージ",
     .system = {.present = true,
                .keys = KeySetOf(3, 4),
                .key4 = Key4Rule::kLeadingZero,
                .userLabel = true},
     .terminal = kTerminalNumberOnly,
     .school = {.present = true,
                .numberCaption = u"Lschnum",
                .nameCaption = u"Lmyname",
                .textValues = true},
     .lock = {.readOnlyTest = true},
     .registryReadOnlyTest = true},
    {.program = u"bx41start",
     .menuId = 0,
     .system = {.present = true,
                .keys = KeySetOf(1, 2, 3, 4, 7),
                .key4 = Key4Rule::kLeadingZero,
                .key7 = Key7Rule::kNonZero,
                .result = SystemResult::kTakenMinusOne,
                .idhttpWhenEnabled = true,
                .startLabels = true},
     .terminal = {.present = true,
                  .keys = KeySetOf(1, 2, 3, 4, 5, 6, 8, 9),
                  .missingChangesNothing = true,
                  .flagKeys = KeySetOf(4, 5, 6),
                  .writeDefaultWhenMissing = true},
     .school = {.present = true,
                .gradeCount = true,
                .textValues = true,
                .joinedLabel = u"Lschool",
                .joinSeparator = u"："}},
};

// Needs static storage because ServiceProfileOf returns a reference to it, which must stay valid
// after the call.
const ServiceProfile kNoProfile = {};

}  // namespace

const ServiceProfile* FindServiceProfile(std::u16string_view program) {
  for (const ServiceProfile& profile : kProfiles) {
    // The whole name must match, including case, so bx41menu cannot pick up bx41menuindex and the
    // order of the entries does not matter for them. Program names must be unique, though: the
    // first match wins and a second entry of the same name would not be reached. The pointer
    // refers to the table itself and stays valid for the whole run.
    if (profile.program == program) return &profile;
  }
  return nullptr;
}

// For callers that need a profile in every case: an unknown name gives the all-default kNoProfile
// instead of a null pointer. A caller that must tell an unknown program from a known one has to
// use FindServiceProfile.
const ServiceProfile& ServiceProfileOf(std::u16string_view program) {
  const ServiceProfile* profile = FindServiceProfile(program);
  return profile ? *profile : kNoProfile;
}

}  // namespace runtime
