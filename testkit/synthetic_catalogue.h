// A synthetic catalogue written into the current drive by the runtime's own
// record writers: Japanese titles, authors, publishers and subjects drawn
// from fixed word tables by a seeded generator, so a seed always gives the
// same records. The benchmarks measure on it; the demo drive shows it.
// Details beyond the bench's own fields are opt-in and drawn without the
// generator, so turning them on never changes the records' other texts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct SyntheticCatalogueOptions {
  int records = 2000;
  uint32_t seed = 20200401;
  // Each record's ISBN ($i), a ledger number ($G) and an acceptance date ($u)
  // on its holdings record.
  bool details = false;
  // The holdings catalogue's codes: on the holdings record the ledger number
  // ($G), shop ($M), expense item ($Y), material and acquisition kinds ($q,
  // $y), separate shelving ($B), acceptance date ($u, year/month/day),
  // purchase prices ($c, $d) and book symbol ($f); the list price ($C) on the
  // bibliographic one; the same codes and date in the state entries, and
  // every record in use (status 1, every 101st withdrawn, status 2).
  bool holdings = false;
};

struct SyntheticRecord {
  std::u16string title, author, publisher, subject;
  std::u16string isbn;  // empty without details
};

// The folders of the block files, the state files and the control record.
void CreateCatalogueFolders();

// Records 1..records (bibliographic and holdings), one state file per block
// of 1000 and the control record. The records in number order.
std::vector<SyntheticRecord> WriteSyntheticCatalogue(const SyntheticCatalogueOptions& options);

// The codes of record n under `holdings` (0 for an unset code).
struct SyntheticCodes {
  int expense, material, acquisition, status;
  int32_t date;  // yyyymmdd
};
SyntheticCodes SyntheticCodesOf(int number);

// The 13 digits of a valid ISBN made from a record number.
std::u16string SyntheticIsbn(int number);

}  // namespace testkit
