// Writes the catalogue files of a test from compact descriptions: the
// control record Ebase41, record state entries and record texts in their
// block files, on the host folder of a data drive (a TempDrive's D: or an
// installed drive's). Texts are stored as given (a blank stays a blank).
#pragma once
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace catalogue::siryou::testing {

// One state entry: its number (also written into the entry), status,
// acceptance date, expense, acquisition and material codes.
struct StateRow {
  int32_t number;
  int8_t status = 1;
  int32_t date = 0;
  int16_t expense = 1;
  int16_t acquisition = 1;
  int8_t material = 1;
};

class CatalogueFixture {
 public:
  explicit CatalogueFixture(std::filesystem::path dataDrive) : root_(std::move(dataDrive)) {}

  void Control(int32_t count, int32_t lastNumber, int32_t highestBlock) const;
  // Entries into their state files; a file is as long as its highest entry.
  void States(std::initializer_list<StateRow> rows) const;
  void State(const StateRow& row) const;
  void Holding(int32_t n, std::u16string_view text) const;
  void Bib(int32_t n, std::u16string_view text) const;
  // A simple titled pair: holdings "$G<ledger>" and bibliographic "$T1<title>".
  void TitledPair(int32_t n, std::u16string_view title) const;

  std::filesystem::path Host(std::string_view rel) const { return root_ / rel; }

 private:
  void Put(const std::filesystem::path& file, size_t offset, const std::string& bytes) const;
  std::filesystem::path root_;
};

// The record texts of the pair 2001 of the catalogue tests.
inline constexpr std::u16string_view kHolding2001 =
    u"00,002001,$G2207,$M5:駅前書店,$Y3:特別予算,$q1:図書,$u2020/7/4,$y2:寄贈,$fホ,$c980,$d1078,$U2,$b480,$$";
inline constexpr std::u16string_view kBib2001 =
    u"00,002001,$T2星の地図／上,$T1別題,$A1北村みどり,$A3南,$Pみなと社?大阪,$p2020.6,$b489.5,$z22cm,$C1200,"
    u"$tホシノチズ,$SなかまBooks,$h2,$g95p,$i978-4-00-000000-0,$$";

}  // namespace catalogue::siryou::testing
