/*
 * Keeps, as constant data, how the programs of the suite differ in reading settings, locking and
 * using the registry, and hands out a row by program name. The first lookup copies the table into
 * a list and fills in each row's menu number and title from the program table; later lookups
 * search that same list. An unknown name ends in null or in a row of defaults, depending on which
 * lookup is used. The list does not change once built, so a caller may hold on to a row, as
 * ProgramServices does with its profile pointer.
 */
#include "runtime/services/service_profiles.h"

#include <iterator>
#include <vector>

#include "runtime/services/program_profile.h"

namespace runtime {
namespace {

// The system settings reader that stops once keys 3, 7, 9 and 10 were seen.
constexpr SystemReaderRules kSystemStopping = {
    .present = true, .keys = KeySetOf(3, 7, 9, 10), .stopWhenAllSeen = true};

// Takes the rules by value, so the shared reference set stays as it is and only the returned copy
// differs. Being constexpr, it can be used inside the constant table.
constexpr TerminalReaderRules WithoutFolder(TerminalReaderRules rules) {
  rules.createFolder = false;
  return rules;
}
constexpr TerminalReaderRules WithTouchImages(TerminalReaderRules rules) {
  rules.touchImages = true;
  return rules;
}

// Key 1 alone, no presets (data restore, message board).
constexpr TerminalReaderRules kTerminalNumberOnly = {
    .present = true, .keys = KeySetOf(1), .missingChangesNothing = true};

// A family left out of a row keeps present = false, which makes the readers in
// settings_readers.cpp use their reference rules rather than skip the read. The bx41system row,
// for example, names only its lock, so ReadSystemSettings would run with kSystemReferenceRules.
// The initializers must follow the order in which the members are declared.
const ServiceProfile kServiceProfiles[] = {
    {.program = u"bx41siryou",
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
     .lock = {.timeoutRecord = LockTimeoutRecord::kWaitAlone, .timeoutEvent = u"004"}},
    {.program = u"bx41skensaku",
     .terminal = kTerminalReferenceRules,
     .school = {.present = true,
                .numberCaption = u"Lschlnum",
                .nameCaption = u"Lusername",
                .numberTag = u"Lschlnum",
                .numberValue = true},
     .lock = {.readOnlyTest = true}},
    {.program = u"bx41menuindex",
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
     .system = kSystemStopping,
     .terminal = WithoutFolder(kTerminalReferenceRules),
     .school = kSchoolReferenceRules},
    {.program = u"bx41school",
     .lock = {.timeoutRecord = LockTimeoutRecord::kWaitAlone,
              .timeoutEvent = u"003",
              .waitLabel = true}},
    {.program = u"bx41tanmatu",
     .lock = {.readOnlyTest = true,
              .timeoutRecord = LockTimeoutRecord::kNameAndWait,
              .timeoutEvent = u"003",
              .waitLabel = true}},
    {.program = u"bx41menu",
     .system = kSystemStopping,
     .terminal = {.present = true,
                  .keys = KeySetOf(1),
                  .createFolder = true,
                  .presetKeys = KeySetOf(1),
                  .stopWhenPresetsRead = true,
                  .clampKeys = KeySetOf(1)}},
    {.program = u"bx41ninsyou",
     .system = {.present = true, .keys = KeySetOf(3, 7, 9, 10)},
     .terminal = WithTouchImages(kTerminalReferenceRules)},
    {.program = u"bx41mkindex",
     .system = {.present = true,
                .keys = KeySetOf(3, 7, 9, 10),
                .stopWhenAllSeen = true,
                .idhttpWhenDisabled = true}},
    {.program = u"bx41restore",
     .system = kSystemReferenceRules,
     .terminal = kTerminalNumberOnly},
    {.program = u"bx41message",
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

// Must outlive every caller, since ServiceProfileOf returns a reference to it.
const ServiceProfile kNoProfile = {};

// The rows above with their menu number and title from the program table,
// the one place that holds them.
const std::vector<ServiceProfile>& Rows() {
  // Built on the first call and only once, even when threads race for it. No row is added
  // afterwards, so the vector never reallocates and pointers to its elements stay good.
  static const std::vector<ServiceProfile> rows = [] {
    std::vector<ServiceProfile> out;
    // Iterates by value because the table is const; the copy is what gets filled in.
    for (ServiceProfile row : kServiceProfiles) {
      // A row whose name the program table lacks is still kept, with menu number 0 and an empty
      // title.
      if (const ProgramProfile* program = FindProfile(row.program)) {
        row.menuId = program->menuId;
        row.menuTitle = program->menuTitle;
      }
      out.push_back(row);
    }
    return out;
  }();
  return rows;
}

}  // namespace

// Compares the whole name, case included, and returns the first match.
const ServiceProfile* FindServiceProfile(std::u16string_view program) {
  for (const ServiceProfile& profile : Rows()) {
    if (profile.program == program) return &profile;
  }
  return nullptr;
}

// Spares callers the null test. The default row has present = false in all three reader families,
// so a program running on it reads by the reference rules.
const ServiceProfile& ServiceProfileOf(std::u16string_view program) {
  const ServiceProfile* profile = FindServiceProfile(program);
  return profile ? *profile : kNoProfile;
}

}  // namespace runtime
