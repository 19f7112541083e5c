// The libFuzzer entry over the catalogue's field parses and lists (built
// only with BX41_FUZZ under clang; see the CMake file).
#include <cstddef>
#include <cstdint>

#include "catalogue/siryou/tests/fields_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The second byte chooses the part, so each run stays short.
  catalogue::siryou::fuzzing::FuzzCatalogueInput(catalogue::siryou::fuzzing::UnitsOf(data, size),
                                                 size > 1 ? data[1] % 4 : -1);
  return 0;
}
