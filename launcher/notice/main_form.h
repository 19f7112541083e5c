// The main form of bx41notice: the unread notices of \BX41\Notice one after
// another, marking one read (".tx" renamed to ".txt"), the past notices
// shown or deleted, and the hidden composer of a web slot.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "runtime/frame/menu_form.h"

namespace launcher::notice {

inline constexpr std::u16string_view kNoticeFolder = u"\\BX41\\Notice";
inline constexpr std::u16string_view kComposerFolder = u"C:\\Notice41";

// After a notice's name: the file is no regular file or too long to show.
inline constexpr std::u16string_view kNotShownMessage = u" を表示できませんでした。";

// "2019/07/18(1)" from "ntc_201907181.tx"; empty for a shorter name.
std::u16string NoticeDate(std::u16string_view name);
// "未読のお知らせが N 件あります。"
std::u16string UnreadCountText(int32_t count);

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);
  void OwnStartUp() override;

  int32_t ListNotices();
  void ShowNextNotice();
  void ShowNotice(std::u16string_view name);
  void LkidokuClick();
  void LBnoticeClick();
  void LdelSelClick();
  void BmakeNiticeClick();

  ui::Label Lmake{this, u"Lmake"};
  ui::Label Lheading{this, u"Lheading"};
  ui::Label Ldate{this, u"Ldate"};
  ui::Label Ltitle{this, u"Ltitle"};
  ui::Memo Mnotice{this, u"Mnotice"};
  ui::Label Lmidokunum{this, u"Lmidokunum"};
  ui::Label Lkidoku{this, u"Lkidoku"};
  ui::Label Lkidokunote{this, u"Lkidokunote"};
  ui::Button Bnext{this, u"Bnext"};
  ui::Label Lpast{this, u"Lpast"};
  ui::ListBox LBnotice{this, u"LBnotice"};
  ui::Label LdelSel{this, u"LdelSel"};
  ui::Label Lver{this, u"Lver"};
  ui::Button BBclose{this, u"BBclose"};
  ui::Label Lntname{this, u"Lntname"};
  ui::Panel Pmake{this, u"Pmake"};
  ui::Label Lhelp1{&Pmake, u"Lhelp1"};
  ui::Label Lhelp2{&Pmake, u"Lhelp2"};
  ui::Label Lhelp3{&Pmake, u"Lhelp3"};
  ui::Label Lhelp4{&Pmake, u"Lhelp4"};
  ui::Label LinitMemo{&Pmake, u"LinitMemo"};
  ui::RadioButton RBnotice1{&Pmake, u"RBnotice1"};
  ui::RadioButton RBnotice2{&Pmake, u"RBnotice2"};
  ui::RadioButton RBnotice3{&Pmake, u"RBnotice3"};
  ui::Button BmakeNitice{&Pmake, u"BmakeNitice"};
  ui::Button BcloseNotice{&Pmake, u"BcloseNotice"};
  text::StringList LBcurNotice;
  int32_t NextNoticeIndex = 0;

 private:
  // Loads a notice into the labels and the memo; false when it is gone.
  bool Load(std::u16string_view name);
  void Hinted(ui::Control& c, std::u16string_view hint);
};

void CreateForms(ui::Application& app);

}  // namespace launcher::notice
