// The main form's web publication commands: the menu "WEBへの公開", the
// data files of the public pages and the opening of the two dialogs.
#include "catalogue/siryou/main_form.h"
#include "catalogue/siryou/new_arrivals.h"
#include "catalogue/siryou/new_arrivals_dialog.h"
#include "catalogue/siryou/web_data.h"
#include "catalogue/siryou/web_publication.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "runtime/prints/print_output.h"

namespace catalogue::siryou {

// Builds the menu and the year panel that start the web publication work. The new-arrivals and
// index commands both fill LBnbook, and SaveWebPageData then writes that shared list to a file, so
// the list must be filled before the save. An index command only opens the panel; Enter in its
// year box starts the walk. The remaining handlers set up dialogs that already exist and show them
// modally, doing nothing if a dialog is not found.
void TMainForm::BuildWebMenu() {
  ui::MenuItem& web = MainMenu1.Add(u"N30", u"WEBへの公開");
  web.Add(u"WEB5", u"公開用WEB新着ページ作成").OnClick = [this] { WEB5Click(); };
  web.Add(u"WEB8", u"公開用WEB検索ページ作成").OnClick = [this] { WEB8Click(); };
  ui::MenuItem& arrivals = web.Add(u"N48", u"公開用新着データ作成");
  arrivals.Add(u"N31", u"５０冊").OnClick = [this] { N31Click(50); };
  arrivals.Add(u"N32", u"１００冊").OnClick = [this] { N31Click(100); };
  arrivals.Add(u"N33", u"２００冊").OnClick = [this] { N31Click(200); };
  arrivals.Add(u"N34", u"すべて").OnClick = [this] { N31Click(0); };
  ui::MenuItem& index = web.Add(u"N49", u"公開用検索データ作成");
  index.Add(u"N50001", u"最大5000冊").OnClick = [this] { IndexMenuClick(5000); };
  index.Add(u"N100001", u"最大10000冊").OnClick = [this] { IndexMenuClick(10000); };
  index.Add(u"N200001", u"最大20000冊").OnClick = [this] { IndexMenuClick(20000); };
  N40 = &web.Add(u"N40", u"公開手順の説明");
  WEBV42 = &web.Add(u"WEBV42", u"公開データ作成（V4形式）");
  // Hides the whole V4 submenu, so N35, N36 and N39 are out of the menu until something makes it
  // visible.
  WEBV42->SetVisible(false);
  WEBV42->Add(u"N35", u"公開データファイル作成").OnClick = [this] { N35Click(); };
  WEBV42->Add(u"N36", u"公開用WEBページファイル作成").OnClick = [this] { N36Click(); };
  WEBV42->Add(u"N39", u"公開手順の説明").OnClick = [this] { N39Click(); };

  Pindex.SetBounds(300, 200, 400, 150);
  Pindex.SetVisible(false);
  Lmaxindexnum.SetCaption(u"");
  Lmaxindexnum.SetBounds(16, 12, 360, 18);
  EindexPub.SetText(u"2001");
  EindexPub.SetBounds(16, 40, 90, 24);
  LindexPubCaption.SetCaption(u"年以降の出版");
  LindexPubCaption.SetBounds(112, 44, 150, 18);
  Lindexexp.SetCaption(u"");
  Lindexexp.SetBounds(16, 76, 368, 18);
  PBindex.SetBounds(16, 106, 368, 22);
  Ldtcount.SetCaption(u"");
  Ldtcount.SetBounds(270, 44, 114, 18);
  EindexPub.OnKeyPress = [this](char16_t& key) { EindexPubKeyPress(key); };
}

// Writes LBnbook as it stands under a fixed name. Returns 0 when saved, 1 when the user cancels
// and -1 when the write fails; the user has already been told of a failure.
int TMainForm::SaveWebPageData(std::u16string_view fileName) {
  const std::u16string name(fileName);
  SDfile.SetFilter(std::u16string(kSaveFilter));
  SDfile.SetFilterIndex(1);
  SDfile.SetDefaultExt(u"txt");
  SDfile.SetFileName(name);
  App().ShowMessage(u"ファイル名は " + name + u" で固定です。\n変更してはいけません！");
  if (!ExecuteWebSave()) return 1;
  const std::u16string path = SDfile.FileName();
  const bool saved = WriteWebFile(path, WebPageDataBytes(LBnbook)) == 0;
  App().ShowMessage(saved ? path + std::u16string(runtime::kSavedSuffix) : fs::WithWriteFailure(u"保存できませんでした！", path));
  return saved ? 0 : -1;
}

bool TMainForm::ExecuteWebSave() {
  SDfile.SetInitialDir(webFolder_);
  SDfile.SetTitle(std::u16string(kWebSaveTitle));
  const bool chosen = SDfile.Execute();
  // SDfile is a shared member, so the folder and title are cleared even after a cancel and don't
  // carry over to its next use.
  SDfile.SetInitialDir(u"");
  SDfile.SetTitle(u"");
  if (chosen) {
    const std::u16string& path = SDfile.FileName();
    const size_t at = path.find_last_of(u"\\/");
    // The separator stays: "C:\web\index.txt" gives "C:\web\". A cancel keeps the earlier folder.
    if (at != std::u16string::npos) webFolder_ = path.substr(0, at + 1);
  }
  return chosen;
}

// A limit of 0 comes from the すべて item, the others are book counts.
void TMainForm::N31Click(int limit) {
  // The list as the new-arrivals dialog loaded it; the file only when the
  // dialog holds none.
  std::vector<std::u16string> lines;
  if (const auto* dialog = static_cast<const TNbookDialog*>(App().FindForm(u"TNbookDialog")))
    lines = dialog->Loaded().lines;
  if (lines.empty()) {
    ui::BusyCursor busy(App());
    lines = LoadNewArrivals().lines;
  }
  if (BuildWebNewArrivals(lines, limit, LBnbook) != 0) {
    App().ShowMessage(u"新着データが見つかりません！");
    return;
  }
  SaveWebPageData(u"tosyo.txt");
}

void TMainForm::IndexMenuClick(int limit) {
  // The tag carries the limit to EindexPubKeyPress, which runs later and has no other way to know
  // the chosen item.
  EindexPub.SetTag(limit);
  Lmaxindexnum.SetCaption(u"最大" + text::IntToText(limit) + u"冊まで");
  Lindexexp.SetCaption(u"出版年を指定してエンターキーを押してください。");
  Pindex.SetVisible(true);
  EindexPub.SetFocus();
}

void TMainForm::EindexPubKeyPress(char16_t& key) {
  if (key != u'\r') return;
  // Clearing the key consumes the Enter; other keys have returned untouched.
  key = 0;
  // Empty text or a small number such as 12 becomes 1000, the lowest year used.
  const int year = int(std::max<int64_t>(LeadingNumber(EindexPub.Text()), 1000));
  Lindexexp.SetCaption(u"WEB公開用データを作成中です・・・");
  const int blocks = State().LBsyosiDnum.Count();
  PBindex.SetMin(0);
  // Each block counts as 1000 positions, so 3 blocks give 3000; with no blocks the maximum is
  // still 1.
  PBindex.SetMax(std::max(1, blocks * 1000));
  PBindex.SetPosition(0);
  Ldtcount.SetCaption(u"1");
  // The walk's own list: the shared one takes it whole at the end.
  text::StringList built;
  int rc = 0;
  bool stopped = false;
  {
    // The inner scope ends the guard before the code below closes the form or opens the save
    // dialog.
    WebWalkGuard guard(*this, &MainMenu1, Pindex, {&EindexPub}, walk_);
    WebWalk walk;
    walk.stateBlocks = State().LBsyosiDnum.Lines();
    walk.yield = [this](int seen, int lines) {
      PBindex.SetPosition(seen);
      Ldtcount.SetCaption(text::IntToText(lines + 1));
      App().ProcessMessages();
      // Tested after ProcessMessages, since a handler run there can set the flag. The exception
      // unwinds the walk from inside its callback.
      if (walk_.stop) throw WebWalkStopped{};
    };
    try {
      rc = BuildWebSearchData(walk, year, EindexPub.Tag() > 0 ? EindexPub.Tag() : 5000, built);
    } catch (const WebWalkStopped&) {
      stopped = true;
    }
  }
  if (stopped) {
    // The close that asked for the stop.
    Pindex.SetVisible(false);
    Close();
    return;
  }
  // Reached only by a walk that ran to its end; a stopped one leaves the former LBnbook in place.
  LBnbook = built;
  if (rc != 0) {
    App().ShowMessage(u"資料データが見つかりません！");
  } else {
    Lindexexp.SetCaption(u"終了しました。");
    SaveWebPageData(u"index.txt");
  }
  Pindex.SetVisible(false);
}

void TMainForm::OpenWebPage(int tag) {
  auto* editor = static_cast<TMKwebDialog*>(App().FindForm(u"TMKwebDialog"));
  if (!editor) return;
  // The page is chosen first, then the editor reset and the template loaded; without a template
  // the dialog stays closed.
  editor->SetPage(tag);
  editor->ResetPageEditor();
  if (!editor->LoadPage()) {
    App().ShowMessage(u"WEBページのひな形ファイルが見つかりません！");
    return;
  }
  editor->ShowModal();
}

void TMainForm::N35Click() {
  auto* editor = static_cast<TMKwebDialog*>(App().FindForm(u"TMKwebDialog"));
  auto* web4 = static_cast<TWeb4Dialog*>(App().FindForm(u"TWeb4Dialog"));
  if (!editor || !web4) return;
  // N39Click may have left this panel visible on the same dialog, so it is hidden again here.
  web4->Pweb4.SetVisible(false);
  editor->Pv4page.SetVisible(true);
  editor->SetPage(0);
  editor->ResetPageEditor();
  web4->ShowModal();
}

void TMainForm::N36Click() {
  auto* editor = static_cast<TMKwebDialog*>(App().FindForm(u"TMKwebDialog"));
  if (!editor) return;
  editor->SetPage(0);
  editor->ResetPageEditor();
  editor->ShowModal();
}

void TMainForm::N39Click() {
  auto* web4 = static_cast<TWeb4Dialog*>(App().FindForm(u"TWeb4Dialog"));
  if (!web4) return;
  web4->Pweb4.SetVisible(true);
  web4->Pweb4.SetTag(1);
  web4->Pweb3.SetVisible(false);
  web4->ShowModal();
}

}  // namespace catalogue::siryou
