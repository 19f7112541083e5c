/*
 * Translates button sets, icons, answers and modal results into names, and words back into
 * answers. Questions about a button set go through SetOf to its row in kButtonSets, while answers
 * and modal results share kAnswerNames, indexed by their numeric value. The tables are constant,
 * so calls may come in any order.
 */
#include "platform/ui/types.h"

#include <string>

namespace ui {
namespace {

struct ButtonSet {
  Buttons buttons;
  const char16_t* name;
  Answer answers[3];
  // Bounds the used part of answers; the slots after it are zero, which is no Answer.
  int count;
};

constexpr ButtonSet kButtonSets[] = {
    {Buttons::kOk, u"OK", {Answer::kOk}, 1},
    {Buttons::kOkCancel, u"OKCancel", {Answer::kOk, Answer::kCancel}, 2},
    {Buttons::kYesNo, u"YesNo", {Answer::kYes, Answer::kNo}, 2},
    {Buttons::kYesNoCancel, u"YesNoCancel", {Answer::kYes, Answer::kNo, Answer::kCancel}, 3},
    {Buttons::kAbortRetryIgnore, u"AbortRetryIgnore", {Answer::kAbort, Answer::kRetry, Answer::kIgnore}, 3},
    {Buttons::kRetryCancel, u"RetryCancel", {Answer::kRetry, Answer::kCancel}, 2},
};

const ButtonSet& SetOf(Buttons b) {
  for (const auto& s : kButtonSets)
    if (s.buttons == b) return s;
  // A value outside the table is treated as the plain OK box, so callers always get a row.
  return kButtonSets[0];
}

// The position is the modal result's number, so the order must follow ModalResult: kMrRetry is 4
// and finds "Retry".
constexpr const char16_t* kAnswerNames[] = {u"", u"OK", u"Cancel", u"Abort", u"Retry",
                                            u"Ignore", u"Yes", u"No", u"Close"};

// Folds A to Z only; other characters must match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameWord(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

std::u16string ModalResultName(int result) {
  if (result == kMrNone) return u"None";
  // 8 gives "Close", while 9 or -1 falls through to its decimal digits.
  if (result > 0 && result <= kMrClose) return kAnswerNames[result];
  std::string digits = std::to_string(result);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string ButtonsName(Buttons b) { return SetOf(b).name; }

std::u16string IconName(Icon i) {
  switch (i) {
    case Icon::kStop: return u"stop";
    case Icon::kQuestion: return u"question";
    case Icon::kWarning: return u"warning";
    case Icon::kInformation: return u"information";
    case Icon::kNone: break;
  }
  return u"none";
}

std::u16string AnswerName(Answer a) { return kAnswerNames[static_cast<int>(a)]; }

bool ParseAnswer(std::u16string_view word, Answer& answer) {
  // Starts at 1 so an empty word cannot match the empty name of 0, and stops at kMrNo because
  // Answer has no value for "Close".
  for (int i = 1; i <= kMrNo; ++i) {
    if (SameWord(word, kAnswerNames[i])) {
      answer = static_cast<Answer>(i);
      return true;
    }
  }
  return false;
}

bool Offers(Buttons b, Answer a) {
  const ButtonSet& s = SetOf(b);
  for (int i = 0; i < s.count; ++i)
    if (s.answers[i] == a) return true;
  return false;
}

Answer NthButton(Buttons b, int index) {
  const ButtonSet& s = SetOf(b);
  // An index outside the set on either side picks the first button: 5 on a YesNo box gives kYes.
  if (index < 0 || index >= s.count) index = 0;
  return s.answers[index];
}

int ButtonCount(Buttons b) { return SetOf(b).count; }

}  // namespace ui
