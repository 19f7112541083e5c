// A search program in process on a temporary drive, with record texts,
// record states, loan states and borrower records written in code, for the
// tests of the hit list and the detail dialog.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/shell/open.h"
#include "platform/text/codec.h"
#include "platform/ui/headless.h"
#include "runtime/records/book_loan_state.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/control_record.h"
#include "runtime/records/record_state.h"
#include "search/skensaku/main_form.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {

using testkit::Cp932Lines;

// The arguments, the clock and the open observer belong to the whole process. The constructor sets
// them, and the destructor takes back the clock and the observer, which holds this and must not
// outlive the fixture. A test first writes its records and settings, then calls Start().
class DetailFixture : public ::testing::Test {
 protected:
  DetailFixture() {
    for (std::u16string_view f : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"C:\\BX41LENV",
                                  u"D:\\BXIDX", u"D:\\BXDAT\\BXZFLAG41", u"D:\\BXDAT\\ZBDATA41", u"D:\\BXDAT\\ZLDATA41",
                                  u"D:\\BXGYO\\KASIKIROKU41", u"D:\\BXRUIGO"})  // a synonym tree: no build offered
      std::filesystem::create_directories(drive.Host(f));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Cp932Lines({u"3,0,5", u"7,1", u"9,1"}));
    // Blocks hold 1000 records and are counted from 0, so the last number 9999 falls into block 9.
    runtime::WriteControlRecord({.recordCount = 9999, .lastRegistrationNumber = 9999, .highestBlockIndex = 9});
    const char* argv[] = {"bx41skensaku", "23"};
    proc::SetArguments(2, argv);
    proc::SetClock(clock);
    setenv("BX41_OPENER", "/bin/true", 1);
    shell::SetOpenObserver([this](std::u16string_view target, std::u16string_view verb) {
      opened.emplace_back(std::u16string(target), std::u16string(verb));
    });
  }
  ~DetailFixture() override {
    shell::SetOpenObserver({});
    proc::SetClock(nullptr);
  }

  // Record r in use (state 1) or not, its bibliographic and holdings texts.
  void InUse(int32_t r, int8_t status = 1) {
    const std::u16string path = u"D:" + runtime::RecordStateFilePath(runtime::PlaceOf(r).block);
    std::string bytes = drive.Exists(path) ? drive.ReadBytes(path) : std::string();
    // Grows a new or short file to the full 1000 entries of 40 bytes, so that the slot written
    // below lies inside the buffer. A longer file is left as it is.
    if (bytes.size() < 1000 * 40) bytes.resize(1000 * 40, '\0');
    runtime::RecordStateEntry e;
    e.registrationNumber = r;
    e.status = status;
    e.Encode(std::span<char, 40>(bytes.data() + runtime::PlaceOf(r).slot * 40, 40));
    drive.WriteBytes(path, bytes);
  }
  // Marks the record as in use before writing its text, so tests need no separate call for that.
  void Bib(int32_t r, std::u16string_view text) {
    InUse(r);
    ASSERT_EQ(runtime::WriteBibRecord(r, text), 0);
  }
  // Leaves the record state alone, so the number must come from Bib() or InUse() as well.
  void Holding(int32_t r, std::u16string_view text) { ASSERT_EQ(runtime::WriteHoldingRecord(r, text), 0); }
  // Works on its block like InUse(), with entries of 32 bytes. The entry is built anew each time,
  // so a second call for the same record replaces all its loan values.
  void Loan(int32_t r, int8_t loan, int8_t reserved, int32_t due = 0, int64_t borrower = 0) {
    const std::u16string path = u"D:" + runtime::LoanStateFilePath(runtime::PlaceOf(r).block);
    std::string bytes = drive.Exists(path) ? drive.ReadBytes(path) : std::string();
    if (bytes.size() < 1000 * 32) bytes.resize(1000 * 32, '\0');
    runtime::BookLoanState s;
    s.loanFlag = loan, s.reservationFlag = reserved, s.dueDate = due, s.borrowerId = borrower;
    s.Encode(std::span<char, 32>(bytes.data() + runtime::PlaceOf(r).slot * 32, 32));
    drive.WriteBytes(path, bytes);
  }

  TMainForm& Start() {
    TMainForm& form = app.CreateForm<TMainForm>();
    app.CreateForm<TItiranDialog>();
    app.CreateForm<TSyousaiDialog>();
    form.Show();
    return form;
  }
  // FindForm's result is used without a check, so Start() has to come first; the same holds for
  // HitList().
  TSyousaiDialog& Detail() { return static_cast<TSyousaiDialog&>(*app.FindForm(u"TSyousaiDialog")); }
  TItiranDialog& HitList() { return static_cast<TItiranDialog&>(*app.FindForm(u"TItiranDialog")); }
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> out;
    for (const ui::MessageRecord& m : app.Messages()) out.push_back(m.text);
    return out;
  }
  ui::HeadlessBackend& View() { return *ui::Headless(app); }

  // Fixed at 5 March 2024, which is the 2024/3/5 in the expected output files.
  std::shared_ptr<proc::FakeClock> clock =
      std::make_shared<proc::FakeClock>(text::DateTime{2024, 3, 5, 9, 8, 7, 0, 2});
  testkit::TempDrive drive;
  // Declared after drive and therefore destroyed before it, so the forms go while their files
  // still exist.
  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
  // The target comes first and the verb second, in the order of the opens.
  std::vector<std::pair<std::u16string, std::u16string>> opened;
};

}  // namespace search::skensaku
