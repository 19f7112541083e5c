// The libFuzzer entry over the catalogue's field parses and lists (built
// only with BX41_FUZZ under clang; see the CMake file).
#include <cstddef>
#include <cstdint>

#include "catalogue/siryou/tests/fields_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  catalogue::siryou::fuzzing::FuzzCatalogueInput(catalogue::siryou::fuzzing::UnitsOf(data, size));
  return 0;
}
