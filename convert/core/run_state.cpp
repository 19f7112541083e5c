/*
 * Sets a run's starting values and derives its school-year fields from one date and YearsKept,
 * which must therefore be settled before InitConversionDates.
 */
#include "convert/core/run_state.h"

#include "platform/text/search.h"

namespace convert {

RunState::RunState(Source s) : source(s), YearsKept(s == Source::kV4 ? 6 : 3), lists(s) { LBzfzd.SetSorted(true); }

std::u16string ConversionDateOf(const text::DateTime& day) {
  return text::IntToText(day.year) + u"/" + text::IntToText(day.month) + u"/" + text::IntToText(day.day);
}

void InitConversionDates(RunState& state, const text::DateTime& today) {
  state.ConversionDate = ConversionDateOf(today);
  // The school year turns in April: 2020/3/31 gives 2019, 2020/4/1 gives 2020; with 6 years kept
  // the latter starts at 2015.
  state.SchoolYear = today.month >= 4 ? today.year : today.year - 1;
  state.SchoolYearText = text::IntToText(state.SchoolYear);
  state.LastKeptYear = static_cast<int16_t>(state.SchoolYear);
  state.FirstKeptYear = static_cast<int16_t>(state.SchoolYear - state.YearsKept + 1);
  if (state.source != Source::kV32) return;
  // With 3 years kept from 2020 the table reads 2020, 2019, 2018, then -1 in the nine unused
  // places.
  state.KeptYearTable.fill(-1);
  for (int32_t i = 0; i < state.YearsKept && i < 12; ++i)
    state.KeptYearTable[static_cast<size_t>(i)] = static_cast<int16_t>(state.SchoolYear - i);
  for (int i = 0; i < 100; ++i) state.TwoDigitSuffixes[static_cast<size_t>(i)] = text::ZeroPad(i, 2);
}

}  // namespace convert
