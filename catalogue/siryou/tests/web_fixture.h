// The small catalogue of the web publication tests: block 0 holds 1 (in
// use, titled, 2018), 2 (deleted, titled) and 3 (in use, no title); block 1
// holds 1001 (in use, every field the viewer's data carries).
#pragma once
#include "catalogue/siryou/tests/catalogue_fixture.h"

namespace catalogue::siryou::testing {

inline void WriteWebCatalogue(const CatalogueFixture& data) {
  data.Control(3, 1001, 1);
  data.States({{1, 1}, {2, 4}, {3, 1}, {1001, 1}});
  data.Holding(1, u"00,000001,$G1,$$");
  data.Bib(1, u"00,000001,$T1古い本,$p2018,$b70.1,$$");
  data.Holding(2, u"00,000002,$G2,$$");
  data.Bib(2, u"00,000002,$T1捨てた本,$p2020,$$");
  data.Holding(3, u"00,000003,$G3,$$");
  data.Bib(3, u"00,000003,$p2020,$$");
  data.Holding(1001, u"00,001001,$u2021/5/20,$b913,$$");
  data.Bib(1001, u"00,001001,$T1潮騒,$t1シオサイ,$A1海野 太郎,$a1ウミノタロウ,$Pみなと社,$p2021.5,$b913.6,$g210p,"
                 u"$z19cm,$i978-4-1,$$");
}

}  // namespace catalogue::siryou::testing
